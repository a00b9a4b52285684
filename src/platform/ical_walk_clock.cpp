#include "platform/ical_walk_clock.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>

#include <unicode/basictz.h>
#include <unicode/unistr.h>

namespace {

// libical's own prefix of the zones it builds from the system's database.
constexpr char kLibicalZonePrefix[] = "/freeassociation.sourceforge.net/";

// The name by which libical's walk asks ICU for the clock of a zone: its location, else its TZID without
// libical's prefix. Empty for floating times, which step on UTC's clock.
QByteArray clockZoneName(const icaltimetype& start) {
    auto* zone = const_cast<icaltimezone*>(start.zone);
    if (!zone) {
        return {};
    }
    if (const char* location = icaltimezone_get_location(zone)) {
        return QByteArray(location);
    }
    const QByteArray tzid(icaltimezone_get_tzid(zone));
    return tzid.startsWith(kLibicalZonePrefix) ? tzid.mid(qsizetype(sizeof kLibicalZonePrefix) - 1) : tzid;
}

// ICU's zones by the names asked for, made once for the process (a few dozen at most in practice; past the
// limit, a zone is made again on each use). Whoever uses a zone holds it: one made past the limit lives
// only as long as its holders, however many files name zones of their own.
class ClockZones {
public:
    std::shared_ptr<const icu::BasicTimeZone> zoneNamed(const QByteArray& name) {
        QMutexLocker lock(&m_mutex);
        if (const auto known = m_zones.constFind(name); known != m_zones.constEnd()) {
            return *known;
        }
        const QByteArray asked = name.isEmpty() ? QByteArray("Etc/Unknown") : name;
        std::unique_ptr<icu::TimeZone> made(icu::TimeZone::createTimeZone(
            icu::UnicodeString::fromUTF8(icu::StringPiece(asked.constData(), int32_t(asked.size())))));
        std::shared_ptr<const icu::BasicTimeZone> zone(dynamic_cast<icu::BasicTimeZone*>(made.get()));
        if (!zone) {
            return nullptr;
        }
        made.release();
        if (m_zones.size() < kMostKept) {
            m_zones.insert(name, zone);
        }
        return zone;
    }

private:
    static constexpr qsizetype kMostKept = 256;
    QMutex m_mutex;
    QHash<QByteArray, std::shared_ptr<const icu::BasicTimeZone>> m_zones;
};

ClockZones& clockZones() {
    static auto* zones = new ClockZones();  // never freed: walks on any thread may still ask at exit
    return *zones;
}

}  // namespace

std::shared_ptr<const icu::BasicTimeZone> icalWalkClockZone(const icaltimetype& start) {
    return clockZones().zoneNamed(clockZoneName(start));
}
