/*
 * Turns stored repeating series into dated events for a requested period. appendOccurrences works
 * in two passes: it first places the times of each series as plain seconds, then makes one event
 * per shown occurrence from the master or from its override. occurrences starts it on an empty
 * list and eventsIn on a copy of the feed's single events. The placing uses the zones this object
 * owns, so they must live as long as the series.
 */
#include "logic/ics_feed.h"

#include <cstdio>

namespace {

// "<prefix>#<seconds>", made in one allocation: this runs for every occurrence of every merge.
QString occurrenceId(const QString& prefix, qint64 seconds) {
    // Room for a sign, the 19 digits of the largest 64-bit number and the closing zero, 21
    // characters in all, so the text is not cut.
    char digits[24];
    const int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(seconds));
    QString id;
    id.reserve(prefix.size() + 1 + length);
    id.append(prefix);
    id.append(u'#');
    id.append(QLatin1String(digits, length));
    return id;
}

}  // namespace

ICSFeedSeries::ICSFeedSeries(std::unique_ptr<ICSTimeZones> zones, std::vector<Series> series)
    : m_zones(std::move(zones)), m_series(std::move(series)) {}

ICSFeedSeries::Occurrences ICSFeedSeries::occurrences(const QDateTime& from, const QDateTime& to) const {
    Occurrences found;
    found.cut = appendOccurrences(from, to, found.events);
    return found;
}

QList<ICSFeedSeries::Cut> ICSFeedSeries::appendOccurrences(const QDateTime& from, const QDateTime& to,
                                                           QList<CalendarEvent>& events) const {
    QList<Cut> cut;
    const qint64 fromUtc = from.toSecsSinceEpoch();
    const qint64 toUtc = to.toSecsSinceEpoch();
    // Placed first and counted, so that the events (large records) are made once, in their place.
    std::vector<IcalPlacement> placements;
    placements.reserve(m_series.size());
    qsizetype count = 0;
    for (const Series& series : m_series) {
        IcalPlacement& placement = placements.emplace_back(
            placeIcalSeries(series.times, series.overrideTimes, fromUtc, toUtc, m_zones->timeContext()));
        if (placement.cut != IcalCut::none) {
            cut.append(Cut{series.master.summary, placement.cut});
        }
        count += qsizetype(placement.occurrences.size());
    }
    events.reserve(events.size() + count);
    // The first pass walked m_series in the same order, so placements[index] belongs to
    // m_series[index]. The reserved count may be too high, since cancelled occurrences are skipped
    // only here.
    for (size_t index = 0; index < m_series.size(); ++index) {
        const Series& series = m_series[index];
        for (const IcalPlacedOccurrence& occurrence : placements[index].occurrences) {
            const Override* detached =
                occurrence.overrideIndex >= 0 ? &series.overrides[size_t(occurrence.overrideIndex)] : nullptr;
            // An override's own flag decides where there is one: in a cancelled series, an
            // occurrence whose override is not cancelled is still shown.
            if (detached ? detached->cancelled : series.cancelled) {
                continue;
            }
            CalendarEvent& event = events.emplaceBack(detached ? detached->event : series.master);
            event.id = occurrenceId(series.idPrefix, occurrence.originalStartUtc);
            event.start = utcSecondsToDateTime(occurrence.startUtc);
            event.end = utcSecondsToDateTime(occurrence.endUtc);
        }
    }
    return cut;
}

QString ICSFeedSeries::cutText(const QList<Cut>& cut) {
    QStringList parts;
    for (const Cut& series : cut) {
        parts.append(QStringLiteral("「") + series.title + QStringLiteral("」は") +
                     icalCutReason(series.why));
    }
    return parts.join(QStringLiteral("、"));
}

QList<CalendarEvent> ICSFeed::eventsIn(const QDateTime& from, const QDateTime& to) const {
    QList<CalendarEvent> all = events;
    if (series) {
        (void)series->appendOccurrences(from, to, all);
    }
    return all;
}
