// The paste sheet's reading of a multi-line message: what the parser is given, which line is the
// subject, and which title wins.
#include "logic/pasted_event_text.h"
#include "support/qstring_printer.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace pasted_event_text_test {

namespace {

TEST(PastedEventText, SubjectLines) {
    struct Case {
        QStringList lines;
        std::optional<QString> subject;
    };
    const Case cases[] = {
        {{u"件名: 週次定例のご案内"_qs, u"明日 15:00"_qs}, u"件名: 週次定例のご案内"_qs},
        {{u"hello"_qs, u"  題名 : x"_qs}, u"  題名 : x"_qs},
        {{u"TITLE：x"_qs}, u"TITLE：x"_qs},
        {{u"\x3000タイトル:予定"_qs}, u"\x3000タイトル:予定"_qs},
        {{u"Subject:"_qs, u"Subject: second"_qs}, u"Subject:"_qs},  // the first, even when empty
        {{u"Subtitle: x"_qs, u"Titles: x"_qs, u"Re: x"_qs, u"x Subject: y"_qs}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(u'|').toStdString());
        EXPECT_EQ(PastedEventText::subjectLine(c.lines), c.subject);
    }
}

TEST(PastedEventText, TheParserReadsTheJoinedLinesAndTheGuessNamesTheEvent) {
    struct Case {
        QString text;
        QString joined;       // what the parser is given
        QString parserTitle;  // what it leaves
        QString title;        // the result
    };
    const Case cases[] = {
        {u"件名: 週次定例のご案内\n明日 15:00〜16:00\n場所: 会議室A"_qs,
         u"件名: 週次定例のご案内 明日 15:00〜16:00 場所: 会議室A"_qs, u"件名: 週次定例のご案内"_qs,
         u"週次定例のご案内"_qs},
        {u"ab\r\ncd"_qs, u"ab  cd"_qs, u"ab cd"_qs, u"ab"_qs},  // CR LF: an empty line between, two spaces
        {u"\n\n会議 明日10時 \n"_qs, u"  会議 明日10時  "_qs, u"会議"_qs, u"会議 明日10時"_qs},
        // Nothing for the guess: the parser's title stays, even empty.
        {u"https://example.com/x\n---"_qs, u"https://example.com/x ---"_qs, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QStringList given;
        const auto parser = [&](const QString& text, const QDateTime&, const AppCalendar&, int minutes) {
            given.append(text);
            EXPECT_EQ(minutes, 45);
            ParsedEvent event;
            event.title = c.parserTitle;
            event.detectedDate = true;
            return event;
        };
        const ParsedEvent event = PastedEventText::parse(c.text, QDateTime::currentDateTimeUtc(),
                                                         AppCalendar(QTimeZone("Asia/Tokyo")), 45, parser);
        EXPECT_EQ(given, QStringList{c.joined});
        EXPECT_EQ(event.title, c.title);
        EXPECT_TRUE(event.detectedDate) << "only the title comes from the lines";
    }
}

// A meeting link on a line the guessed title leaves out is the event's meeting: it stays as the place, where
// the text names none.
TEST(PastedEventText, AMeetingLinkTheTitleLeavesOutBecomesThePlace) {
    struct Case {
        QString text;
        std::optional<QString> parserPlace;
        QString title;
        std::optional<QString> place;
    };
    const QString link = u"https://us02web.zoom.us/j/85512345678?pwd=abc"_qs;
    const Case cases[] = {
        {u"件名: 週次定例\n明日 15:00\nZoom: "_qs + link, std::nullopt, u"週次定例"_qs, link},
        {u"件名: 週次定例\n場所: 会議室A\n"_qs + link, u"会議室A"_qs, u"週次定例"_qs, u"会議室A"_qs},
        {u"週次定例 "_qs + link + u"\n明日 15:00"_qs, std::nullopt, u"週次定例 "_qs + link, std::nullopt},
        {u"件名: 週次定例\nhttps://example.com/agenda"_qs, std::nullopt, u"週次定例"_qs, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto parser = [&](const QString& text, const QDateTime&, const AppCalendar&, int) {
            ParsedEvent event;
            event.title = text;  // as the parser leaves a link: whole, in the title
            event.location = c.parserPlace;
            return event;
        };
        const ParsedEvent event = PastedEventText::parse(c.text, QDateTime::currentDateTimeUtc(),
                                                         AppCalendar(QTimeZone("Asia/Tokyo")), 60, parser);
        EXPECT_EQ(event.title, c.title);
        EXPECT_EQ(event.location, c.place);
    }
}

}  // namespace

}  // namespace pasted_event_text_test
