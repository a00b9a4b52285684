// The text of a document searched for dated events, as the import does it: every line through the
// sentence parser, with a fixed reference time in Tokyo.
#include "fuzz_target.h"
#include "logic/document_event_extractor.h"
#include "logic/natural_language_event_parser.h"

#include <QTimeZone>

DAYMOSAIC_FUZZ_TARGET(document_events) {
    static const AppCalendar calendar(QTimeZone("Asia/Tokyo"));
    static const QDateTime now(QDate(2025, 6, 11), QTime(14, 30), QTimeZone("Asia/Tokyo"));
    NaturalLanguageEventParser::Environment environment;
    environment.today = now;
    const QList<DocumentEventExtractor::Candidate> candidates = DocumentEventExtractor::extract(
        QString::fromUtf8(input), now, calendar, 300,
        [&environment](const QString& line, const QDateTime& reference, const AppCalendar& lineCalendar,
                       int minutes) {
            return NaturalLanguageEventParser::parse(line, reference, lineCalendar, minutes, environment);
        });
    if (candidates.size() > 300) {
        qFatal("document_events: more candidates than asked for");
    }
    for (const DocumentEventExtractor::Candidate& candidate : candidates) {
        if (!candidate.event.start.isValid() || !candidate.event.end.isValid() ||
            !candidate.event.detectedDate || candidate.event.title.isEmpty() ||
            candidate.sourceLine.isEmpty()) {
            qFatal("document_events: a candidate without a day, valid times or a title");
        }
    }
}
