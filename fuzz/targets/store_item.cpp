// One file of the local calendar store, read as the store reads it: libical parses it, every item is
// digested once, and its occurrences are placed over two years as the views ask for them.
#include "fuzz_target.h"
#include "platform/ical_item_digest.h"
#include "platform/ical_zones.h"

#include <QDateTime>

DAYMOSAIC_FUZZ_TARGET(store_item) {
    static const IcalTimeContext context = IcalTimeContext::current();
    static const qint64 fromUtc = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    static const qint64 toUtc = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    IcalZoneRegistry zones;
    const std::optional<std::vector<DigestedItem>> items =
        digestCalendarFile(input, QStringLiteral("home"), QStringLiteral("item.ics"), zones, context);
    if (!items) {
        return;
    }
    QList<StoreEvent> occurrences;
    for (const DigestedItem& item : *items) {
        appendItemOccurrences(item, fromUtc, toUtc, context, occurrences);
    }
    for (const StoreEvent& event : occurrences) {
        if (!event.start.isValid() || !event.end.isValid()) {
            qFatal("store_item: an occurrence without valid times");
        }
    }
}
