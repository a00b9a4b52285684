#include "logic/pasted_event_text.h"

#include "foundation/blank_trimming.h"
#include "foundation/regular_expression.h"
#include "logic/natural_language_event_parser.h"
#include "models/meeting_link.h"

namespace PastedEventText {

std::optional<QString> subjectLine(const QStringList& lines) {
    QRegularExpression label;
    try {
        label = makeRegularExpression(QStringLiteral(R"(^\s*(件名|題名|タイトル|subject|title)\s*[:：])"),
                                      QRegularExpression::CaseInsensitiveOption);
    } catch (const RegularExpressionError&) {
        return std::nullopt;
    }
    for (const QString& line : lines) {
        if (label.match(withoutUnpairedSurrogates(line)).hasMatch()) {
            return line;
        }
    }
    return std::nullopt;
}

QString joinedText(const QStringList& lines) {
    return lines.join(QLatin1Char(' '));
}

ParsedEvent parse(const QString& text, const QDateTime& now, const AppCalendar& calendar,
                  int defaultDurationMinutes, const DocumentEventExtractor::LineParser& parseSentence) {
    const QStringList lines = linesOf(text);
    ParsedEvent event = parseSentence(joinedText(lines), now, calendar, defaultDurationMinutes);
    const QString guess = NaturalLanguageEventParser::guessTitle(lines, subjectLine(lines));
    if (guess.isEmpty()) {
        return event;
    }
    // A meeting link pasted on a line the title leaves out is the event's meeting: it stays, as its place
    // where the text names none, instead of being lost with the parser's title.
    if (!event.location) {
        if (const std::optional<MeetingLink> link =
                MeetingLink::detect(event.title, std::nullopt, std::nullopt);
            link && !guess.contains(link->url.toString())) {
            event.location = link->url.toString();
        }
    }
    event.title = guess;
    return event;
}

}  // namespace PastedEventText
