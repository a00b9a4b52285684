#include "logic/document_event_extractor.h"

#include "foundation/blank_trimming.h"
#include "foundation/user_characters.h"

#include <QSet>

namespace {

constexpr qsizetype kShortestLine = 3;
constexpr qsizetype kLongestLine = 120;
constexpr int kLineDurationMinutes = 60;

}  // namespace

QList<DocumentEventExtractor::Candidate> DocumentEventExtractor::extract(const QString& text,
                                                                         const QDateTime& reference,
                                                                         const AppCalendar& calendar,
                                                                         int maximumCount,
                                                                         const LineParser& parse) {
    QList<Candidate> candidates;
    QSet<QString> seen;
    for (const QString& rawLine : linesOf(text)) {
        const QString line = trimmedOfSpacesAndTabs(rawLine);
        if (line.isEmpty()) {
            continue;
        }
        const qsizetype length = characterCount(line);
        if (length < kShortestLine || length > kLongestLine) {
            continue;
        }
        const ParsedEvent event = parse(line, reference, calendar, kLineDurationMinutes);
        const QString title = trimmedOfSpacesAndTabs(event.title);
        if (!event.detectedDate || title.isEmpty()) {
            continue;
        }
        // Whole seconds, the fraction cut toward zero.
        const QString key = QString::number(event.start.toMSecsSinceEpoch() / 1000) + u'|' + title;
        if (seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        candidates.append(Candidate{QUuid::createUuid(), event, line, true});
        if (candidates.size() >= maximumCount) {
            break;
        }
    }
    return candidates;
}
