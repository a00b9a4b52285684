#pragma once

#include "platform/calendar_store.h"
#include "platform/ical_series.h"
#include "platform/ical_zones.h"

#include <QList>
#include <QString>

#include <libical/ical.h>

#include <optional>

// The alarms (VALARM) of an event component: how the store reads one, and how a draft's alarm list is
// written over those another program wrote.

// The alarm as the store reads it, for an event whose occurrence lasts `lengthSeconds`: a fixed instant,
// or an offset from the start (an alarm related to the end counts from the end). None without a trigger;
// an alarm of action NONE is the mark of no alerts, whatever its trigger.
[[nodiscard]] std::optional<StoreAlarm> icalStoreAlarm(icalcomponent* alarm, qint64 lengthSeconds,
                                                       const IcalTimeContext& context);

// The alerts an alarm list gives, as the application shows them: the whole minutes before the start of
// each alarm at or before it, ascending and each once; an empty list for an event marked as having none;
// absent (the calendar's default) for no list, or one with no alarm the application can show.
[[nodiscard]] std::optional<QList<qint64>> storeAlertMinutes(const std::optional<QList<StoreAlarm>>& alarms);
// The alerts of an event component, read as the store reads its alarms.
[[nodiscard]] std::optional<QList<qint64>> icalAlertMinutes(icalcomponent* event,
                                                            const IcalZoneLookup& zoneOf,
                                                            const IcalTimeContext& context);
// Makes the alerts of `event` those of `series` where the alarm lists differ as alerts: each alarm of the
// event whose minute (or mark of no alerts) the series holds stays as written, the others among its
// alerts go, and each of the series' that the event lacks is copied. Alarms that are no alerts stay.
void followIcalAlerts(icalcomponent* event, icalcomponent* series, const IcalZoneLookup& zoneOf,
                      const IcalTimeContext& context);

// Makes the event's alarms at or before its start the draft's list (`offsetsSeconds`, relative to the
// start), matched by whole minutes, as the store's alarms are read: each such alarm whose minute the list
// holds stays exactly as written (its action, sound, description and unknown properties included), the
// others go, and each entry that no alarm stands for gets a display alarm that reads `title`. Alarms at
// a fixed time, after the start or without a trigger are none of the list's and stay. An empty list
// marks the event as having no alerts (one alarm of action NONE, kept where there is one); a list with
// entries takes the mark away.
void applyIcalAlarms(icalcomponent* event, const QList<qint64>& offsetsSeconds, const QString& title,
                     const IcalZoneLookup& zoneOf, const IcalTimeContext& context);
// Takes away the event's mark of no alerts; every other alarm stays.
void removeIcalNoAlertsMarks(icalcomponent* event);
