/*
 * Reads an event's VALARMs as alarms and as whole minutes before the start, and edits them to
 * match a wanted list while the matched ones stay as written. Reading goes from icalStoreAlarm,
 * which needs the occurrence's length for alarms related to the end, through minutesBeforeStart,
 * which decides what an alert list can show, to storeAlertMinutes. applyIcalAlarms works from a
 * draft's offsets and followIcalAlerts from a series' alarms; both count entries per minute in a
 * hash, so that repeated entries are matched by number. An alarm that is taken out is freed here,
 * and one that is added belongs to the event.
 */
#include "platform/ical_event_alarms.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// An alarm of action NONE (RFC 9074), however its value is cased: libical reads it as an unknown action.
bool isNoAlertsMark(icalcomponent* alarm) {
    icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
    const char* value = action ? icalproperty_get_value_as_string(action) : nullptr;
    return value && QByteArray(value).trimmed().compare("NONE", Qt::CaseInsensitive) == 0;
}

}  // namespace

std::optional<StoreAlarm> icalStoreAlarm(icalcomponent* alarm, qint64 lengthSeconds,
                                         const IcalTimeContext& context) {
    // The mark is looked for before the trigger, because the one newNoAlertsMark writes has a
    // fixed date-time and would otherwise be read as an alarm at that instant.
    if (isNoAlertsMark(alarm)) {
        StoreAlarm mark;
        mark.marksNoAlerts = true;
        return mark;
    }
    icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (!trigger) {
        return std::nullopt;
    }
    const icaltriggertype value = icalproperty_get_trigger(trigger);
    StoreAlarm storeAlarm;
    // A trigger holds either a time or a duration; a null time says that the duration counts.
    if (!icaltime_is_null_time(value.time)) {
        storeAlarm.absoluteDate = utcSecondsToDateTime(icalToUtcSeconds(value.time, nullptr, context));
        return storeAlarm;
    }
    storeAlarm.relativeOffsetSeconds = icaldurationtype_as_int(value.duration);
    icalparameter* related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
    // Without RELATED the offset counts from the start. With RELATED=END, fifteen minutes before
    // the end of an hour-long event is -900 + 3600 = 2700, which lies after the start, so
    // minutesBeforeStart gives nothing for it.
    if (related && icalparameter_get_related(related) == ICAL_RELATED_END) {
        storeAlarm.relativeOffsetSeconds += lengthSeconds;
    }
    return storeAlarm;
}

namespace {

// The whole minutes before the start that an alarm list speaks of; none for an alarm it cannot show.
std::optional<qint64> minutesBeforeStart(const std::optional<StoreAlarm>& alarm) {
    // An offset of 0 passes and gives minute 0, so a result is zero or more; kNoAlertsKey relies
    // on that to stay apart from real minutes.
    if (!alarm || alarm->marksNoAlerts || alarm->absoluteDate || alarm->relativeOffsetSeconds > 0) {
        return std::nullopt;
    }
    // An offset of -90 gives 1, and one of -30 gives 0.
    return -alarm->relativeOffsetSeconds / 60;  // truncated toward zero
}

// The length is the difference between two instants, taken at the component's own start.
qint64 occurrenceLength(icalcomponent* event, const IcalZoneLookup& zoneOf, const IcalTimeContext& context) {
    const IcalSeries times = makeIcalSeries(event, zoneOf, context);
    const qint64 startUtc = icalToUtcSeconds(times.start, times.zone, context);
    return icalOccurrenceEnd(times, times.start, startUtc, context) - startUtc;
}

// The mark of an event without alerts as RFC 9074 writes it: at a time long past, so that a program
// that does not know the action and takes it for a reminder never shows it either.
icalcomponent* newNoAlertsMark() {
    icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_from_string("ACTION:NONE"));
    icalcomponent_add_property(alarm,
                               icalproperty_new_from_string("TRIGGER;VALUE=DATE-TIME:19760401T005545Z"));
    return alarm;
}

// The alarms are listed before anything changes, so that callers can remove and free them in their
// loops without disturbing the iterator that libical keeps inside the component.
std::vector<icalcomponent*> valarmsOf(icalcomponent* event) {
    std::vector<icalcomponent*> alarms;
    for (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
        alarms.push_back(alarm);
    }
    return alarms;
}

icalcomponent* newDisplayAlarm(qint64 offsetSeconds, const QString& title) {
    icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(
        alarm, icalproperty_new_description(title.isEmpty() ? "Reminder" : title.toUtf8().constData()));
    // The null time makes this a trigger by duration, the case icalStoreAlarm tests for. No
    // RELATED parameter is added, so the offset counts from the start.
    icaltriggertype trigger;
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_from_int(static_cast<int>(offsetSeconds));
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    return alarm;
}

}  // namespace

void applyIcalAlarms(icalcomponent* event, const QList<qint64>& offsetsSeconds, const QString& title,
                     const IcalZoneLookup& zoneOf, const IcalTimeContext& context) {
    const std::vector<icalcomponent*> alarms = valarmsOf(event);
    QHash<qint64, int> wanted;  // entries per minute
    for (const qint64 offset : offsetsSeconds) {
        // The same division as in minutesBeforeStart, so that both sides agree: an entry of -930
        // falls on minute 15 and keeps an alarm written as -900.
        ++wanted[-offset / 60];
    }
    QHash<qint64, int> standing;  // alarms kept per minute
    const qint64 length = alarms.empty() ? 0 : occurrenceLength(event, zoneOf, context);
    bool marked = false;
    for (icalcomponent* alarm : alarms) {
        if (isNoAlertsMark(alarm)) {
            if (offsetsSeconds.isEmpty() && !marked) {
                marked = true;  // one mark says it; another program's copies of it go
            } else {
                icalcomponent_remove_component(event, alarm);
                icalcomponent_free(alarm);
            }
            continue;
        }
        const std::optional<qint64> minutes = minutesBeforeStart(icalStoreAlarm(alarm, length, context));
        // Alarms without a minute (a fixed time, after the start, no trigger) are not the list's
        // to change, so they are neither removed nor counted.
        if (!minutes) {
            continue;
        }
        // Every alarm on a wanted minute stays, even when there are more of them than entries; the
        // count only spares new ones below.
        if (wanted.contains(*minutes)) {
            ++standing[*minutes];
        } else {
            icalcomponent_remove_component(event, alarm);
            icalcomponent_free(alarm);
        }
    }
    // Repeated entries make as many alarms as they are, counting those that stay.
    for (const qint64 offset : offsetsSeconds) {
        const qint64 minutes = -offset / 60;
        // With two entries of -600 and one alarm at ten minutes, the first entry uses up that
        // alarm and the second gets a new one.
        if (standing.value(minutes) > 0) {
            --standing[minutes];
        } else {
            icalcomponent_add_component(event, newDisplayAlarm(offset, title));
        }
    }
    if (offsetsSeconds.isEmpty() && !marked) {
        icalcomponent_add_component(event, newNoAlertsMark());
    }
}

void removeIcalNoAlertsMarks(icalcomponent* event) {
    for (icalcomponent* alarm : valarmsOf(event)) {
        if (isNoAlertsMark(alarm)) {
            icalcomponent_remove_component(event, alarm);
            icalcomponent_free(alarm);
        }
    }
}

std::optional<QList<qint64>> storeAlertMinutes(const std::optional<QList<StoreAlarm>>& alarms) {
    if (!alarms) {
        return std::nullopt;
    }
    QList<qint64> minutes;
    bool marksNoAlerts = false;
    for (const StoreAlarm& alarm : *alarms) {
        if (alarm.marksNoAlerts) {
            marksNoAlerts = true;  // never goes off
            continue;
        }
        if (const std::optional<qint64> before = minutesBeforeStart(alarm)) {
            minutes.append(*before);
        }
    }
    // Minutes win over the mark: an event that has both gives its minutes.
    if (minutes.isEmpty()) {
        // Turned off, or no alarm the application can show: the calendar's default.
        return marksNoAlerts ? std::optional<QList<qint64>>(QList<qint64>()) : std::nullopt;
    }
    // std::unique drops only neighbouring duplicates, so the sort has to come first: 30, 10, 10
    // becomes 10, 30.
    std::sort(minutes.begin(), minutes.end());
    minutes.erase(std::unique(minutes.begin(), minutes.end()), minutes.end());
    return minutes;
}

std::optional<QList<qint64>> icalAlertMinutes(icalcomponent* event, const IcalZoneLookup& zoneOf,
                                              const IcalTimeContext& context) {
    const std::vector<icalcomponent*> alarms = valarmsOf(event);
    if (alarms.empty()) {
        return std::nullopt;
    }
    const qint64 length = occurrenceLength(event, zoneOf, context);
    QList<StoreAlarm> read;
    for (icalcomponent* alarm : alarms) {
        if (const std::optional<StoreAlarm> one = icalStoreAlarm(alarm, length, context)) {
            read.append(*one);
        }
    }
    return storeAlertMinutes(read);
}

namespace {

// What an alarm stands for among an event's alerts: its minute before the start, or the mark of no
// alerts; none for an alarm that is no alert.
constexpr qint64 kNoAlertsKey = std::numeric_limits<qint64>::min();

// The mark's key is the lowest qint64, which no minute can equal, so marks and minutes share one
// hash.
std::optional<qint64> alertKeyOf(icalcomponent* alarm, qint64 length, const IcalTimeContext& context) {
    if (isNoAlertsMark(alarm)) {
        return kNoAlertsKey;
    }
    return minutesBeforeStart(icalStoreAlarm(alarm, length, context));
}

}  // namespace

// Each side's keys are measured with its own length, which matters for alarms related to the end.
// With 10 and 10 in the series and 10 and 30 in the event, the event's 10 stays, its 30 goes and
// one 10 is copied.
void followIcalAlerts(icalcomponent* event, icalcomponent* series, const IcalZoneLookup& zoneOf,
                      const IcalTimeContext& context) {
    const std::vector<icalcomponent*> seriesAlarms = valarmsOf(series);
    const qint64 seriesLength = seriesAlarms.empty() ? 0 : occurrenceLength(series, zoneOf, context);
    QHash<qint64, int> wanted;  // the series' alarms per key
    std::vector<std::pair<icalcomponent*, qint64>> offered;
    for (icalcomponent* alarm : seriesAlarms) {
        if (const std::optional<qint64> key = alertKeyOf(alarm, seriesLength, context)) {
            ++wanted[*key];
            offered.emplace_back(alarm, *key);
        }
    }
    const std::vector<icalcomponent*> alarms = valarmsOf(event);
    const qint64 length = alarms.empty() ? 0 : occurrenceLength(event, zoneOf, context);
    for (icalcomponent* alarm : alarms) {
        const std::optional<qint64> key = alertKeyOf(alarm, length, context);
        if (!key) {
            continue;
        }
        if (wanted.value(*key) > 0) {
            --wanted[*key];  // stays as written
        } else {
            icalcomponent_remove_component(event, alarm);
            icalcomponent_free(alarm);
        }
    }
    for (const auto& [alarm, key] : offered) {
        // What is left in the count is what the event lacks, so a key is copied only as often as
        // that.
        if (wanted.value(key) > 0) {
            --wanted[key];
            icalcomponent_add_component(event, icalcomponent_new_clone(alarm));
        }
    }
}
