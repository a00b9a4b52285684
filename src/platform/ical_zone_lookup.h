#pragma once

#include "platform/ical_zones.h"

#include <QString>
#include <QTimeZone>

#include <libical/ical.h>

#include <optional>

// The one rule by which feeds and the local store read a TZID:
// 1. A zone of the system's database of that name (aliases such as US/Eastern too), or of the IANA zone
//    a Windows name ("Tokyo Standard Time") stands for, is used when the file has no VTIMEZONE of that
//    TZID, when its VTIMEZONE gives the same UTC offsets over the years it covers (1970 to 2037), or when
//    it covers none of those years: the system's zone then knows the same times, and later rule changes.
//    So too when the VTIMEZONE gives the offsets of libical's own definition of that zone, as this store
//    and other libical-based programs write it: its rules miss some past years of the database (Israel
//    2013-2016), and the file's times are meant as the zone's wall-clock times.
//    libical's own prefixed names ("/freeassociation.sourceforge.net/Asia/Tokyo") are libical's zone of
//    that name, read by the system zone of its place, under the same condition.
// 2. Otherwise the file's own VTIMEZONE: the file says what its times mean.
// 3. A TZID that names neither is no zone (the caller reads such times in the application time zone).
struct IcalNamedZone {
    QTimeZone system;              // invalid when the file's own definition was chosen
    icaltimezone* ical = nullptr;  // the zone for libical; nullptr when libical lacks the system zone
};

// `own` is the file's VTIMEZONE of that TZID, nullptr when it has none; `registry` owns it and remembers
// what the comparison found.
[[nodiscard]] std::optional<IcalNamedZone> lookupIcalZone(const QString& tzid, icaltimezone* own,
                                                          IcalZoneRegistry& registry);

// A zone of the system's time-zone database by its name, or an invalid zone. Never a zone made up from a
// POSIX rule, which is what the name of no zone would otherwise become.
[[nodiscard]] QTimeZone systemTimeZoneNamed(const QString& name);

// Whether a VTIMEZONE's zone gives the system zone's UTC offsets wherever it has rules from 1970 to 2037
// (true too when it has none there).
[[nodiscard]] bool icalZoneAgreesWithSystem(icaltimezone* own, const QTimeZone& system);
