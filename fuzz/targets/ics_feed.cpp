// A subscription feed body, read as the feed fetcher reads it: decoded as a calendar text (UTF-8, or a
// guess among older encodings), then every VEVENT, and the series placed over two years as the views ask
// for them.
#include "foundation/text_decoding.h"
#include "fuzz_target.h"
#include "logic/ics_parser.h"

#include <QDateTime>
#include <QTimeZone>

DAYMOSAIC_FUZZ_TARGET(ics_feed) {
    const QString text = decodeCalendarText(input);
    static const ICSEventContext context{QStringLiteral("feed@example.com"), QStringLiteral("feed-1"),
                                         QStringLiteral("#3366CC"), AppCalendar(QTimeZone("Asia/Tokyo")),
                                         QStringLiteral("(No title)")};
    static const QDateTime from(QDate(2024, 1, 1), QTime(0, 0), QTimeZone("Asia/Tokyo"));
    static const QDateTime to(QDate(2026, 1, 1), QTime(0, 0), QTimeZone("Asia/Tokyo"));
    const ICSFeed feed = ICSParser::parseFeed(text, context);
    const QList<CalendarEvent> events = feed.eventsIn(from, to);
    for (const CalendarEvent& event : events) {
        // Every event the parser hands on has a start; the views rely on it.
        if (!event.start.isValid()) {
            qFatal("ics_feed: an event without a valid start");
        }
    }
}
