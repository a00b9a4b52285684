/*
 * Resolves the TZIDs of one feed to zones and turns wall-clock times into instants. Definitions
 * taken in are kept by name, zoneNamed weighs them against the system's zones through
 * lookupIcalZone, and instantOf, namesSystemZone and icalLookup all ask zoneNamed, so single
 * events and series get the same answer.
 */
#include "logic/ics_time_zones.h"

ICSTimeZones::ICSTimeZones(const QTimeZone& appZone)
    : m_appZone(appZone), m_context{appZone, systemIcalZone(appZone.id())} {}

void ICSTimeZones::addDefinition(icalcomponent* vtimezone, QByteArrayView text) {
    icalproperty* tzid = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
    if (!tzid || !icalproperty_get_tzid(tzid)) {
        return;
    }
    const QString name = QString::fromUtf8(icalproperty_get_tzid(tzid));
    if (m_defined.contains(name)) {
        return;
    }
    if (icaltimezone* zone = m_definitions.zoneFor(vtimezone, text)) {
        define(name, zone);
    }
}

std::optional<QString> ICSTimeZones::addKnownDefinition(const QByteArray& text) {
    const std::optional<std::pair<icaltimezone*, QByteArray>> known = m_definitions.zoneOfKnownText(text);
    if (!known) {
        return std::nullopt;
    }
    // The name is returned even when an earlier definition of it stands, so the caller knows that
    // this text needs no parsing.
    const QString name = QString::fromUtf8(known->second);
    if (!m_defined.contains(name)) {
        define(name, known->first);
    }
    return name;
}

void ICSTimeZones::define(const QString& name, icaltimezone* zone) {
    m_defined.insert(name, zone);
    // An answer remembered before this definition came in may say that the name has no zone;
    // dropping it makes the next lookup see the definition.
    m_found.remove(name);
}

std::optional<ICSTimeZones::Zone> ICSTimeZones::zoneNamed(const QString& tzid) const {
    const auto known = m_found.constFind(tzid);
    if (known != m_found.constEnd()) {
        return *known;
    }
    std::optional<Zone> zone;
    if (const std::optional<IcalNamedZone> named = lookupIcalZone(tzid, m_defined.value(tzid))) {
        zone = Zone{named->system, named->ical};
    }
    // Misses are remembered too, as an empty optional, so an unknown TZID is looked up once until
    // define clears it.
    m_found.insert(tzid, zone);
    return zone;
}

bool ICSTimeZones::namesSystemZone(const QString& tzid) const {
    const std::optional<Zone> zone = zoneNamed(tzid);
    return zone && zone->system.isValid() && zone->ical;
}

QDateTime ICSTimeZones::instantOf(const QDate& date, const QTime& time, const QString* tzid) const {
    const std::optional<Zone> zone = tzid ? zoneNamed(*tzid) : std::nullopt;
    // Only a zone without a system counterpart is computed by libical; a missing or unknown TZID
    // falls through to the application zone.
    if (zone && !zone->system.isValid() && zone->ical) {
        return utcSecondsToDateTime(icalToUtcSeconds(icalWallTime(date, time), zone->ical, m_context));
    }
    return wallClockInstant(date, time, zone ? zone->system : m_appZone);
}

IcalZoneLookup ICSTimeZones::icalLookup() const {
    return [this](const QByteArray& tzid) -> icaltimezone* {
        const std::optional<Zone> zone = zoneNamed(QString::fromUtf8(tzid));
        return zone ? zone->ical : nullptr;
    };
}
