#pragma once

#include "platform/calendar_store.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <libical/ical.h>

#include <memory>
#include <vector>

// The guests and the repeat rules of a draft, written into an event component of a store file.

struct IcalPropertyDeleter {
    void operator()(icalproperty* property) const { icalproperty_free(property); }
};
using IcalPropertyPtr = std::unique_ptr<icalproperty, IcalPropertyDeleter>;

// The rule lines as RRULE properties, every line read before any is used: throws
// CalendarStoreError(invalidRecurrence) for a line that is no readable RRULE.
[[nodiscard]] std::vector<IcalPropertyPtr> icalRuleProperties(const QStringList& lines);
// Hands the properties to the event.
void addIcalProperties(icalcomponent* event, std::vector<IcalPropertyPtr> properties);

// Makes the event's ATTENDEE lines the guests': a line whose address (without "mailto:", ignoring case)
// is a guest's stays exactly as written, the other mail addresses' lines go, and each guest without a
// line gets one (CN, PARTSTAT and ROLE as the store reads them back). Lines without a mail address stay.
void applyIcalGuests(icalcomponent* event, const QList<StoreParticipant>& guests);

// The mail addresses of the event's ATTENDEE lines, lower-cased, each once.
[[nodiscard]] QSet<QString> icalGuestAddresses(icalcomponent* event);
// Makes the guests of `event` those of `series`: a line whose address the series lists stays as written,
// the other mail addresses' lines go, and each of the series' lines whose address the event lacks is
// copied. Lines without a mail address stay.
void followIcalGuests(icalcomponent* event, icalcomponent* series);
