#include "platform/system_zone_clock.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// The years whose changes are listed: every real calendar file's, at a tenth of a millisecond per zone.
constexpr int kFirstYearListed = 1800;
constexpr int kYearAfterListed = 2200;
// No offset of the database reaches a day: a wall-clock time's instant lies within a day of it.
constexpr qint64 kDay = 86400;

qint64 startOfYearUtc(int year) {
    return QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
}

}  // namespace

SystemZoneClock::SystemZoneClock(const QTimeZone& zone)
    : m_zone(zone),
      m_listedFrom(startOfYearUtc(kFirstYearListed)),
      m_listedTo(startOfYearUtc(kYearAfterListed)) {
    m_offsets.push_back(m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(m_listedFrom, Qt::UTC)));
    for (const QTimeZone::OffsetData& change :
         m_zone.transitions(QDateTime::fromSecsSinceEpoch(m_listedFrom, Qt::UTC),
                            QDateTime::fromSecsSinceEpoch(m_listedTo - 1, Qt::UTC))) {
        const qint64 at = change.atUtc.toSecsSinceEpoch();
        if (at <= m_listedFrom || at >= m_listedTo || change.offsetFromUtc == m_offsets.back()) {
            continue;  // a change of name or of daylight-saving flag alone keeps the clock
        }
        m_changes.push_back(at);
        m_offsets.push_back(change.offsetFromUtc);
    }
}

size_t SystemZoneClock::spanAt(qint64 utc) const {
    return size_t(std::upper_bound(m_changes.begin(), m_changes.end(), utc) - m_changes.begin());
}

int SystemZoneClock::offsetAt(qint64 utc) const {
    if (utc < m_listedFrom || utc >= m_listedTo) {
        return m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utc, Qt::UTC));
    }
    return m_offsets[spanAt(utc)];
}

qint64 SystemZoneClock::instantOfWallClock(qint64 wall) const {
    if (wall - kDay < m_listedFrom || wall + kDay >= m_listedTo) {
        return instantOfWallClockFromQt(wall);
    }
    // Span i holds the instants from the change before it (i - 1) up to change i. The instant of the wall
    // time lies in a span where it reads with that span's offset.
    const size_t first = spanAt(wall - kDay);
    const size_t last = spanAt(wall + kDay);
    std::optional<qint64> found;
    std::optional<qint64> inGap;
    for (size_t span = first; span <= last; ++span) {
        const qint64 reading = wall - m_offsets[span];
        const qint64 from = span == 0 ? std::numeric_limits<qint64>::min() : m_changes[span - 1];
        const qint64 to = span == m_changes.size() ? std::numeric_limits<qint64>::max() : m_changes[span];
        if (reading >= from && reading < to) {
            if (found) {
                // A time that comes twice: QTimeZone chooses by the daylight-saving flags, as the views do
                // (its reading of a time near a change by other than whole hours may be neither: the later).
                return instantOfWallClockFromQt(wall) == *found ? *found : reading;
            }
            found = reading;
        } else if (reading >= to && span + 1 < m_offsets.size() && wall - m_offsets[span + 1] < to) {
            inGap = reading;  // the clocks skip from before change `span` to after it
        }
    }
    if (found) {
        return *found;
    }
    return inGap ? *inGap : instantOfWallClockFromQt(wall);
}

qint64 SystemZoneClock::instantOfWallClockFromQt(qint64 wall) const {
    const QDateTime asUtc = QDateTime::fromSecsSinceEpoch(wall, Qt::UTC);
    const QDateTime local(asUtc.date(), asUtc.time(), m_zone);
    if (local.isValid()) {
        return local.toSecsSinceEpoch();
    }
    return asUtc.date().startOfDay(m_zone).toSecsSinceEpoch() + asUtc.time().msecsSinceStartOfDay() / 1000;
}

const SystemZoneClock* systemZoneClock(const QTimeZone& zone) {
    // Zones by identifier, never freed: readers on any thread keep what they were given.
    static QMutex mutex;
    static auto* clocks = new QHash<QByteArray, const SystemZoneClock*>();
    constexpr qsizetype kMostKept = 2048;
    if (!zone.isValid()) {
        return nullptr;
    }
    const QByteArray id = zone.id();
    QMutexLocker lock(&mutex);
    if (const SystemZoneClock* known = clocks->value(id)) {
        return known;
    }
    if (clocks->size() >= kMostKept) {
        return nullptr;
    }
    const auto* made = new SystemZoneClock(zone);
    clocks->insert(id, made);
    return made;
}
