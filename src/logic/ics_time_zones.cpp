#include "logic/ics_time_zones.h"

#include <QFile>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {

// A wall-clock time of `zone` as an instant; a skipped time moves forward by the gap.
QDateTime wallClockInstant(const QDate& date, const QTime& time, const QTimeZone& zone) {
    const QDateTime local(date, time, zone);
    if (local.isValid()) {
        return local.toUTC();
    }
    return date.startOfDay(zone).toUTC().addMSecs(time.msecsSinceStartOfDay());
}

// Whether a name can be a file below the zone database's folder: no absolute path, no "." or "..".
bool isZoneFileName(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'/') || name.endsWith(u'/')) {
        return false;
    }
    for (const QChar c : name) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                             (c >= u'0' && c <= u'9') || c == u'/' || c == u'_' || c == u'-' || c == u'+';
        if (!allowed) {
            return false;
        }
    }
    return !name.contains(QStringLiteral("//"));
}

// The folders Qt reads zone files from, in its order.
bool hasZoneFile(const QString& name) {
    for (const char* folder : {"/usr/share/zoneinfo/", "/usr/lib/zoneinfo/"}) {
        QFile file(QLatin1String(folder) + name);
        if (file.open(QIODevice::ReadOnly)) {
            return file.read(4) == "TZif";
        }
    }
    return false;
}

// The IANA zone of a Windows zone name ("Pacific Standard Time"), or empty.
QString ianaIdOfWindowsName(const QString& name) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString ianaId;
    icu::TimeZone::getIDForWindowsID(
        icu::UnicodeString(reinterpret_cast<const UChar*>(name.utf16()), static_cast<int32_t>(name.size())),
        nullptr, ianaId, status);
    if (U_FAILURE(status) || ianaId.isEmpty()) {
        return {};
    }
    return QString(reinterpret_cast<const QChar*>(ianaId.getBuffer()), ianaId.length());
}

}  // namespace

ICSTimeZones::ICSTimeZones(const QTimeZone& appZone)
    : m_appZone(appZone), m_context{appZone, systemIcalZone(appZone.id())} {}

QTimeZone ICSTimeZones::systemZoneNamed(const QString& name) {
    const QByteArray id = name.toUtf8();
    if (QTimeZone::isTimeZoneIdAvailable(id)) {
        return QTimeZone(id);
    }
    // Aliases (US/Eastern, Japan) are files of the database that its list of zones leaves out.
    if (!isZoneFileName(name) || !hasZoneFile(name)) {
        return {};
    }
    return QTimeZone(id);
}

void ICSTimeZones::addDefinition(icalcomponent* vtimezone) {
    icalproperty* tzid = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
    if (!tzid || !icalproperty_get_tzid(tzid)) {
        return;
    }
    const QString name = QString::fromUtf8(icalproperty_get_tzid(tzid));
    if (m_defined.contains(name)) {
        return;
    }
    if (icaltimezone* zone = m_definitions.zoneFor(vtimezone)) {
        m_defined.insert(name, zone);
        m_found.remove(name);
    }
}

std::optional<ICSTimeZones::Zone> ICSTimeZones::zoneNamed(const QString& tzid) const {
    const auto known = m_found.constFind(tzid);
    if (known != m_found.constEnd()) {
        return *known;
    }
    std::optional<Zone> zone;
    QString ianaId = tzid;
    QTimeZone system = systemZoneNamed(ianaId);
    if (!system.isValid()) {
        // Exchange and Outlook write Windows zone names.
        ianaId = ianaIdOfWindowsName(tzid);
        if (!ianaId.isEmpty()) {
            system = systemZoneNamed(ianaId);
        }
    }
    if (system.isValid()) {
        zone = Zone{system, systemIcalZone(ianaId.toUtf8())};
    } else if (icaltimezone* own = m_defined.value(tzid)) {
        zone = Zone{QTimeZone(), own};
    }
    m_found.insert(tzid, zone);
    return zone;
}

QDateTime ICSTimeZones::instantOf(const QDate& date, const QTime& time, const QString* tzid) const {
    const std::optional<Zone> zone = tzid ? zoneNamed(*tzid) : std::nullopt;
    if (zone && !zone->system.isValid() && zone->ical) {
        icaltimetype wallClock = icaltime_null_time();
        wallClock.year = date.year();
        wallClock.month = date.month();
        wallClock.day = date.day();
        wallClock.hour = time.hour();
        wallClock.minute = time.minute();
        wallClock.second = time.second();
        return utcSecondsToDateTime(icalToUtcSeconds(wallClock, zone->ical, m_context));
    }
    return wallClockInstant(date, time, zone ? zone->system : m_appZone);
}

IcalZoneLookup ICSTimeZones::icalLookup() const {
    return [this](const QByteArray& tzid) -> icaltimezone* {
        const std::optional<Zone> zone = zoneNamed(QString::fromUtf8(tzid));
        return zone ? zone->ical : nullptr;
    };
}
