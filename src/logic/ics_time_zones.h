#pragma once

#include "platform/ical_series.h"
#include "platform/ical_zone_lookup.h"
#include "platform/ical_zones.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <libical/ical.h>

#include <optional>

// The zones that the TZIDs of one feed name, by the rule the local store follows too (lookupIcalZone):
// the system's zone of that name (or of a Windows name), whatever VTIMEZONE the feed carries for it; the
// feed's own VTIMEZONE for a TZID the system does not know. A TZID that names no zone is read in the
// application time zone. Single events and series use the same lookup. One feed's read on one thread at a
// time; it owns the zones of the feed's VTIMEZONEs.
class ICSTimeZones {
public:
    explicit ICSTimeZones(const QTimeZone& appZone);
    ICSTimeZones(const ICSTimeZones&) = delete;
    ICSTimeZones& operator=(const ICSTimeZones&) = delete;

    struct Zone {
        QTimeZone system;              // invalid for a zone that only the feed defines
        icaltimezone* ical = nullptr;  // the zone for libical; nullptr when libical lacks a system zone
    };

    // Takes in a VTIMEZONE component (libical's, not kept) and, when given, the text it was parsed from;
    // the first definition of a TZID stands.
    void addDefinition(icalcomponent* vtimezone, QByteArrayView text = {});

    // Takes in a VTIMEZONE by its text alone when some feed's read met that text before, and gives its
    // TZID; nothing when the text is new (the caller parses it and calls addDefinition).
    std::optional<QString> addKnownDefinition(const QByteArray& text);

    // None when the TZID names no zone.
    [[nodiscard]] std::optional<Zone> zoneNamed(const QString& tzid) const;
    // Whether the TZID names a zone of the system's database, with libical's zone for its series: no
    // VTIMEZONE of that TZID is read then, and none need be taken in.
    [[nodiscard]] bool namesSystemZone(const QString& tzid) const;

    // The instant of a wall-clock time in the zone `tzid` names (none or unknown: the application zone).
    // A time that the clocks skip is counted from the day's first instant, which moves it forward by the
    // length of the gap.
    [[nodiscard]] QDateTime instantOf(const QDate& date, const QTime& time, const QString* tzid) const;

    [[nodiscard]] const QTimeZone& appZone() const { return m_appZone; }
    [[nodiscard]] const IcalTimeContext& timeContext() const { return m_context; }
    // The same lookup for libical's reading of a series. Valid while this object lives.
    [[nodiscard]] IcalZoneLookup icalLookup() const;

private:
    void define(const QString& name, icaltimezone* zone);

    QTimeZone m_appZone;
    IcalTimeContext m_context;
    mutable IcalZoneRegistry m_definitions{IcalZoneRegistry::Sharing::process};
    QHash<QString, icaltimezone*> m_defined;
    mutable QHash<QString, std::optional<Zone>> m_found;
};
