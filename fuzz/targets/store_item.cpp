// One file of the local calendar store, read as the store reads it: libical parses it a piece at a time,
// every item is digested once, and its occurrences are placed over two years as the views ask for them.
// The file parsed as one tree must give the same items and occurrences.
#include "fuzz_target.h"
#include "platform/ical_item_digest.h"
#include "platform/ical_zones.h"

#include <QDateTime>

namespace {

struct Reads {
    QStringList keys;
    QList<StoreEvent> occurrences;
    bool operator==(const Reads&) const = default;
};

std::optional<Reads> readsOf(IcalCalendarParts parts, IcalZoneRegistry& zones,
                             const IcalTimeContext& context) {
    static const qint64 fromUtc = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    static const qint64 toUtc = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const std::optional<std::vector<DigestedItem>> items =
        digestCalendarParts(parts, QStringLiteral("home"), QStringLiteral("item.ics"), zones, context);
    if (!items) {
        return std::nullopt;
    }
    Reads reads;
    for (const DigestedItem& item : *items) {
        reads.keys.append(item.key);
        appendItemOccurrences(item, fromUtc, toUtc, context, reads.occurrences);
    }
    return reads;
}

}  // namespace

DAYMOSAIC_FUZZ_TARGET(store_item) {
    static const IcalTimeContext context = IcalTimeContext::current();
    IcalZoneRegistry zones;
    const std::optional<Reads> reads = readsOf(IcalCalendarParts(input), zones, context);
    if (reads != readsOf(IcalCalendarParts::whole(input), zones, context)) {
        qFatal("store_item: the file read a piece at a time differs from the file read whole");
    }
    if (!reads) {
        return;
    }
    for (const StoreEvent& event : reads->occurrences) {
        if (!event.start.isValid() || !event.end.isValid()) {
            qFatal("store_item: an occurrence without valid times");
        }
    }
}
