#pragma once

#include "platform/ical_zones.h"

#include <QString>
#include <QTimeZone>

#include <libical/ical.h>

#include <optional>

// The one rule by which feeds and the local store read a TZID, decided by its name alone:
// 1. A zone of the system's database of that name (aliases such as US/Eastern too), or of the IANA zone
//    a Windows name ("Tokyo Standard Time") stands for: its times are placed by the system's database in
//    every year, whatever VTIMEZONE the file carries for it (exporters write today's rules from 1970, or
//    one offset the zone has had only lately). libical walks rules in libical's zone of that name, read on
//    the system's clock (systemIcalZone).
//    libical's own prefixed names ("/freeassociation.sourceforge.net/Asia/Tokyo") are libical's zone of
//    that name, read on the system's clock of its place.
// 2. Otherwise the file's own VTIMEZONE of that TZID: the file says what its times mean.
// 3. A TZID that names neither is no zone (the caller reads such times in the application time zone).
struct IcalNamedZone {
    QTimeZone system;              // invalid when the file's own definition was chosen
    icaltimezone* ical = nullptr;  // the zone for libical; nullptr when libical lacks the system zone
};

// `own` is the file's VTIMEZONE of that TZID, nullptr when it has none; it is read only for a TZID that
// names no zone of the system.
[[nodiscard]] std::optional<IcalNamedZone> lookupIcalZone(const QString& tzid, icaltimezone* own);

// Whether a TZID names a zone of the system (rule 1) that libical has a zone of for its series: no
// VTIMEZONE of that TZID is read, and the caller need not make a zone of it.
[[nodiscard]] bool icalTzidNamesSystemZone(const QString& tzid);

// A zone of the system's time-zone database by its name, or an invalid zone. Never a zone made up from a
// POSIX rule, which is what the name of no zone would otherwise become.
[[nodiscard]] QTimeZone systemTimeZoneNamed(const QString& name);
