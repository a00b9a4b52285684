// A typed, pasted or dictated sentence of quick entry, read with a fixed "now" in Tokyo.
#include "fuzz_target.h"
#include "logic/natural_language_event_parser.h"

#include <QTimeZone>

DAYMOSAIC_FUZZ_TARGET(natural_language) {
    static const AppCalendar calendar(QTimeZone("Asia/Tokyo"));
    static const QDateTime now(QDate(2025, 6, 11), QTime(14, 30), QTimeZone("Asia/Tokyo"));
    NaturalLanguageEventParser::Environment environment;
    environment.weekStartsMonday = !input.startsWith('#');
    environment.today = now;
    const ParsedEvent event =
        NaturalLanguageEventParser::parse(QString::fromUtf8(input), now, calendar, 60, environment);
    // The parser never fails: whatever it could not read stays in the title, the times stay valid.
    if (!event.start.isValid() || !event.end.isValid()) {
        qFatal("natural_language: a parse without valid times");
    }
}
