#pragma once

#include <libical/ical.h>

#include <unicode/uversion.h>

#include <memory>

U_NAMESPACE_BEGIN
class BasicTimeZone;
U_NAMESPACE_END

// The zone on whose clock libical (built with ICU) walks a rule from `start`: ICU's zone of the start
// zone's location, else of its TZID without libical's prefix; a name ICU does not know, and floating
// times, walk on UTC's clock. Null only when ICU cannot make a zone at all. The caller holds it for as
// long as it reads it.
[[nodiscard]] std::shared_ptr<const icu::BasicTimeZone> icalWalkClockZone(const icaltimetype& start);
