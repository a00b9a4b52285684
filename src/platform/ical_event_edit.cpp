/*
 * Edits calendar components in place: finds the components of an item, writes a draft's fields and
 * times, and makes, splits, moves and updates recurring series with their overrides. Times pass
 * through an IcalTimeForm (a date, UTC, a named zone or floating), taken from DTSTART or the
 * application's zone; icalTimeInForm puts an instant into it and newIcalTimeProperty writes the
 * line. Series edits read the old rules and times into values before they overwrite the properties
 * these came from. Properties taken out are freed at once, so a pointer to one must not be kept
 * across these calls, while the component pointers that callers hold stay usable.
 */
#include "platform/ical_event_edit.h"

#include "logic/occurrence_own_fields.h"
#include "logic/series_rule_move.h"
#include "logic/series_walk.h"
#include "platform/ical_event_alarms.h"
#include "platform/ical_event_guests_and_rules.h"
#include "platform/ical_text_lines.h"
#include "platform/ical_versions.h"
#include "platform/ical_walkable_rule.h"
#include "platform/ical_zone_lookup.h"

#include <QDate>

namespace {

// Each round starts again from the first property, so the search never continues from one that was
// just freed.
void removeProperties(icalcomponent* component, icalproperty_kind kind) {
    while (icalproperty* property = icalcomponent_get_first_property(component, kind)) {
        icalcomponent_remove_property(component, property);
        icalproperty_free(property);
    }
}

// A list taken beforehand lets callers remove and free properties while they go through it, which
// libical's own iteration inside the component would not allow for.
std::vector<icalproperty*> propertiesOf(icalcomponent* component, icalproperty_kind kind) {
    std::vector<icalproperty*> found;
    for (icalproperty* property = icalcomponent_get_first_property(component, kind); property;
         property = icalcomponent_get_next_property(component, kind)) {
        found.push_back(property);
    }
    return found;
}

// Only a line that already holds text is written into again. One of another value kind, such as a
// URI, is replaced, so that a parameter naming that kind cannot end up beside plain text.
bool holdsText(icalproperty* property) {
    icalvalue* value = icalproperty_get_value(property);
    return value && icalvalue_isa(value) == ICAL_TEXT_VALUE;
}

// A text the store reads unchanged keeps its line, every parameter with it. A changed one is written into
// the line that was there, whose parameters still hold (its language, for one), except the alternate
// representation, which showed the text that is gone.
void setText(icalcomponent* component, icalproperty_kind kind, const std::optional<QString>& text) {
    std::vector<icalproperty*> lines = propertiesOf(component, kind);
    // Only the first line is compared, as firstText reads only the first; when it matches, any
    // further lines stay too.
    if (text && !lines.empty() && icalPropertyText(lines.front()) == *text) {
        return;
    }
    icalproperty* kept = text && !lines.empty() && holdsText(lines.front()) ? lines.front() : nullptr;
    // A component is left with at most one line of this kind once its text changes; without a
    // text, `kept` is null and every line goes.
    for (icalproperty* line : lines) {
        if (line != kept) {
            icalcomponent_remove_property(component, line);
            icalproperty_free(line);
        }
    }
    if (!text) {
        return;
    }
    if (!kept) {
        kept = icalproperty_new(kind);
        icalcomponent_add_property(component, kept);
    }
    icalproperty_remove_parameter_by_kind(kept, ICAL_ALTREP_PARAMETER);
    // Setting the value frees the old one and leaves the line's parameters alone.
    icalproperty_set_value(kept, icalvalue_new_text(text->toUtf8().constData()));
}

icaltimetype utcTime(qint64 seconds) {
    return icaltime_from_timet_with_zone(seconds, 0, icaltimezone_get_utc_timezone());
}

// The null date already has is_date set, which is what makes newIcalTimeProperty write the result
// as a date.
icaltimetype icalDate(const QDate& day) {
    icaltimetype date = icaltime_null_date();
    date.year = day.year();
    date.month = day.month();
    date.day = day.day();
    return date;
}

// The time of a property as an instant, read with the file's zones.
qint64 propertyUtc(icalproperty* property, const IcalZoneLookup& zoneOf, const IcalTimeContext& context) {
    // A date has no zone of its own, so it is converted with none, whatever the time structure
    // carries.
    const icaltimetype time = icalPropertyTime(property, zoneOf);
    return icalToUtcSeconds(time, time.is_date ? nullptr : const_cast<icaltimezone*>(time.zone), context);
}

}  // namespace

IcalComponentPtr parseIcalCalendar(const QByteArray& text) {
    IcalComponentPtr calendar(parseIcalText(text));
    // Text whose root is another component gives null, just as text that gives no component at
    // all.
    if (calendar && icalcomponent_isa(calendar.get()) != ICAL_VCALENDAR_COMPONENT) {
        calendar.reset();
    }
    return calendar;
}

QByteArray icalCalendarText(icalcomponent* calendar) {
    // This changes the calendar itself: the error properties that libical adds while parsing are
    // taken out, so that they are not written to the text.
    icalcomponent_strip_errors(calendar);
    char* text = icalcomponent_as_ical_string_r(calendar);
    // The text is copied first, since the buffer from the _r function belongs to the caller and
    // has to be freed.
    QByteArray result(text);
    icalmemory_free_buffer(text);
    return result;
}

IcalComponentPtr newIcalCalendar() {
    IcalComponentPtr calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    // iCalendar requires both VERSION and PRODID in a calendar object.
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Daymosaic//Local store//EN"));
    return calendar;
}

std::optional<QString> icalPropertyText(icalproperty* property) {
    icalvalue* value = icalproperty_get_value(property);
    if (!value) {
        return std::nullopt;
    }
    // Text values come unescaped; other kinds (a URI) as they are written.
    const char* text = icalvalue_isa(value) == ICAL_TEXT_VALUE ? icalvalue_get_text(value)
                                                               : icalproperty_get_value_as_string(property);
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// For a.ics the first component without a UID has the key file:a.ics and the second file:a.ics#2.
QString icalKeyWithoutUid(const QString& fileName, int ordinal) {
    const QString key = QStringLiteral("file:") + fileName;
    return ordinal <= 1 ? key : key + QLatin1Char('#') + QString::number(ordinal);
}

// With a UID, the master and all its overrides are found together; without one, a key stands for a
// single component, named by its place among those of its kind that have no UID. Such a key
// therefore holds only while their order in the calendar stays the same.
std::vector<icalcomponent*> icalItemComponents(icalcomponent* calendar, icalcomponent_kind kind,
                                               const QString& key, const QString& fileName) {
    std::vector<icalcomponent*> found;
    const QByteArray uid = key.toUtf8();
    int withoutUid = 0;
    for (icalcomponent* component = icalcomponent_get_first_component(calendar, kind); component;
         component = icalcomponent_get_next_component(calendar, kind)) {
        const char* own = icalcomponent_get_uid(component);
        const bool hasUid = own && *own;
        // The counter goes up only in the branch for a missing or empty UID, so components with a
        // UID do not shift the ordinals.
        if (hasUid ? uid == own : key == icalKeyWithoutUid(fileName, ++withoutUid)) {
            found.push_back(component);
        }
    }
    return found;
}

// A master is a component without RECURRENCE-ID. There can be several versions of it, and
// icalShownVersion picks one among them.
icalcomponent* icalMasterOf(const std::vector<icalcomponent*>& components) {
    std::vector<icalcomponent*> masters;
    for (icalcomponent* component : components) {
        if (!icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY)) {
            masters.push_back(component);
        }
    }
    return icalShownVersion(masters);
}

IcalTimeForm icalTimeFormOf(icalcomponent* event, const IcalZoneLookup& zoneOf) {
    IcalTimeForm form;
    icalproperty* dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (!dtstart) {
        return form;
    }
    const icaltimetype start = icalPropertyTime(dtstart, zoneOf);
    form.isDate = start.is_date != 0;
    form.utc = icaltime_is_utc(start);
    // A time that is neither a date nor UTC and has no TZID leaves the form with an empty tzid:
    // that is how a floating time is told apart from here on. The TZID is kept by name, so that
    // new times are written under the name the file uses.
    if (!form.isDate && !form.utc) {
        if (icalparameter* tzid = icalproperty_get_first_parameter(dtstart, ICAL_TZID_PARAMETER)) {
            form.tzid = icalparameter_get_tzid(tzid);
            form.zone = const_cast<icaltimezone*>(start.zone);
        }
    }
    return form;
}

IcalTimeForm icalAppTimeForm(const IcalTimeContext& context, bool isDate) {
    IcalTimeForm form;
    form.isDate = isDate;
    if (isDate) {
        return form;
    }
    const QByteArray id = context.appZone.id();
    // Without a libical zone for the application's zone the time is written in UTC, which keeps
    // the instant although the zone's name is lost.
    if (!context.appIcalZone || context.appIcalZone == icaltimezone_get_utc_timezone() || id == "UTC") {
        form.utc = true;
    } else {
        form.tzid = id;
        form.zone = context.appIcalZone;
    }
    return form;
}

// A floating form has a null zone, and this null is handed on as it is, in the same way as
// untilBefore does for a floating UNTIL.
icaltimetype icalTimeInForm(qint64 utcSeconds, const IcalTimeForm& form, const IcalTimeContext& context) {
    if (form.isDate) {
        return icalDateOf(utcSecondsToDateTime(utcSeconds), context);
    }
    if (form.utc) {
        return utcTime(utcSeconds);
    }
    return utcSecondsToIcal(utcSeconds, form.zone, context);
}

// The time decides between date and date-time, not the form: a date is written as VALUE=DATE even
// with a timed form, which setRuleLines uses for excluded or added days. The caller owns the
// property until it is added to a component.
icalproperty* newIcalTimeProperty(icalproperty_kind kind, icaltimetype time, const IcalTimeForm& form) {
    icalproperty* property = icalproperty_new(kind);
    if (time.is_date) {
        icalproperty_set_value(property, icalvalue_new_date(time));
        // DTSTART, DTEND and the other time properties are date-times by default, so a date has to
        // name its type.
        icalproperty_add_parameter(property, icalparameter_new_value(ICAL_VALUE_DATE));
        return property;
    }
    if (form.utc) {
        // The UTC zone makes libical write the closing Z. A floating time gets neither this nor a
        // TZID.
        time.zone = icaltimezone_get_utc_timezone();
    } else {
        time.zone = nullptr;  // the TZID parameter says the zone
    }
    icalproperty_set_value(property, icalvalue_new_datetime(time));
    if (!form.utc && !form.tzid.isEmpty()) {
        icalproperty_add_parameter(property, icalparameter_new_tzid(form.tzid.constData()));
    }
    return property;
}

void setIcalTime(icalcomponent* component, icalproperty_kind kind, icaltimetype time,
                 const IcalTimeForm& form) {
    removeProperties(component, kind);
    icalcomponent_add_property(component, newIcalTimeProperty(kind, time, form));
}

// Dates, UTC and floating times come with an empty tzid and need no definition. A definition
// already present under the same name is left as it is, and nothing is added when newVTimezone
// gives none.
void ensureIcalVTimezone(icalcomponent* calendar, const QByteArray& tzid) {
    if (tzid.isEmpty()) {
        return;
    }
    for (icalcomponent* vtimezone = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT);
         vtimezone; vtimezone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
        icalproperty* own = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
        if (own && tzid == icalproperty_get_tzid(own)) {
            return;
        }
    }
    if (icalcomponent* vtimezone = newVTimezone(tzid)) {
        // VTIMEZONEs go before the components that use them.
        icalcomponent* first = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT);
        icalcomponent_add_component(calendar, vtimezone);
        // In an empty calendar the new definition is already in front, so there is nothing to
        // move.
        if (first) {
            icalcomponent_remove_component(calendar, vtimezone);
            // libical has no insert-before; move the others behind it instead.
            std::vector<icalcomponent*> others;
            for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
                 c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
                others.push_back(c);
            }
            // Taking a component out does not free it, and the list keeps the order. The same
            // objects go back in, so pointers that a caller holds to an event or its overrides
            // stay valid.
            for (icalcomponent* c : others) {
                icalcomponent_remove_component(calendar, c);
            }
            icalcomponent_add_component(calendar, vtimezone);
            for (icalcomponent* c : others) {
                icalcomponent_add_component(calendar, c);
            }
        }
    }
}

void applyIcalDraftFields(icalcomponent* event, const StoreEventFields& fields, const IcalZoneLookup& zoneOf,
                          const IcalTimeContext& context) {
    if (!fields.keepsTitle) {
        // The title is always present as a text, so an empty one writes an empty SUMMARY, whereas
        // absent notes or an absent place take their line away.
        setText(event, ICAL_SUMMARY_PROPERTY, fields.title);
    }
    setText(event, ICAL_DESCRIPTION_PROPERTY, fields.notes);
    setText(event, ICAL_LOCATION_PROPERTY, fields.location);
    applyIcalGuests(event, fields.attendees);
    // Without an alarm list the event's alarms stay as they are, except for the mark where its
    // removal is asked for. With one, alarms related to the end are measured with the times the
    // event holds at this moment, so it matters whether new times were written before.
    if (fields.alarmOffsetsSeconds) {
        applyIcalAlarms(event, *fields.alarmOffsetsSeconds, fields.title, zoneOf, context);
    } else if (fields.removesNoAlertsMark) {
        removeIcalNoAlertsMarks(event);
    }
}

void applyIcalDraftTimes(icalcomponent* calendar, icalcomponent* event, const StoreEventDraft& draft,
                         const IcalTimeContext& context) {
    // An event may have DTEND or DURATION but not both, and DTEND is written below.
    removeProperties(event, ICAL_DURATION_PROPERTY);
    const IcalTimeForm form = icalAppTimeForm(context, draft.isAllDay);
    if (draft.isAllDay) {
        const QDate first = draft.start.toTimeZone(context.appZone).date();
        // An end before the start is raised to the start, so the event covers at least one day.
        const QDate last = std::max(first, draft.end.toTimeZone(context.appZone).date());
        setIcalTime(event, ICAL_DTSTART_PROPERTY, icalDate(first), form);
        // DTEND is the first day after the event: an event on 3 and 4 May is written with DTEND 5
        // May.
        setIcalTime(event, ICAL_DTEND_PROPERTY, icalDate(last.addDays(1)), form);
        return;
    }
    ensureIcalVTimezone(calendar, form.tzid);
    const qint64 start = draft.start.toSecsSinceEpoch();
    const qint64 end = std::max(start, draft.end.toSecsSinceEpoch());
    setIcalTime(event, ICAL_DTSTART_PROPERTY, icalTimeInForm(start, form, context), form);
    setIcalTime(event, ICAL_DTEND_PROPERTY, icalTimeInForm(end, form, context), form);
}

// Compares instants, so the zone that the times are written in does not matter: 09:00 at an offset
// of two hours matches a draft at 07:00 UTC. An all-day draft or event never matches here.
bool icalTimesMatchDraft(icalcomponent* event, const StoreEventDraft& draft, const IcalZoneLookup& zoneOf,
                         const IcalTimeContext& context) {
    if (draft.isAllDay) {
        return false;
    }
    const IcalSeries times = makeIcalSeries(event, zoneOf, context);
    // Without a start there is nothing to compare with.
    if (icaltime_is_null_time(times.start) || times.isAllDay()) {
        return false;
    }
    const qint64 start = icalToUtcSeconds(times.start, times.zone, context);
    return start == draft.start.toSecsSinceEpoch() &&
           icalOccurrenceEnd(times, times.start, start, context) == draft.end.toSecsSinceEpoch();
}

void touchIcalComponent(icalcomponent* component, const QDateTime& now) {
    const icaltimetype stamp = utcTime(now.toSecsSinceEpoch());
    removeProperties(component, ICAL_DTSTAMP_PROPERTY);
    icalcomponent_add_property(component, icalproperty_new_dtstamp(stamp));
    removeProperties(component, ICAL_LASTMODIFIED_PROPERTY);
    icalcomponent_add_property(component, icalproperty_new_lastmodified(stamp));
    int sequence = 0;
    // The number is read before its line goes. A component without SEQUENCE ends up with 1, one
    // with SEQUENCE:3 with 4.
    if (icalproperty* property = icalcomponent_get_first_property(component, ICAL_SEQUENCE_PROPERTY)) {
        sequence = icalproperty_get_sequence(property);
    }
    removeProperties(component, ICAL_SEQUENCE_PROPERTY);
    icalcomponent_add_property(component, icalproperty_new_sequence(sequence + 1));
}

// Makes an override that still has the occurrence's plain times. It starts as a copy of the
// master, so fields, alarms and unknown properties come along, and what would make it recur is
// removed. The caller owns the result, which is not yet in any calendar.
icalcomponent* newIcalOverride(icalcomponent* master, const IcalSeries& series,
                               const IcalOccurrence& occurrence, const IcalTimeForm& form,
                               const IcalTimeContext& context) {
    icalcomponent* detached = icalcomponent_new_clone(master);
    for (const icalproperty_kind kind : {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY,
                                         ICAL_EXRULE_PROPERTY, ICAL_DURATION_PROPERTY}) {
        removeProperties(detached, kind);
    }
    // RECURRENCE-ID names the place in the series and keeps naming it when DTSTART is changed
    // later; here both are the occurrence's start.
    icalcomponent_add_property(detached,
                               newIcalTimeProperty(ICAL_RECURRENCEID_PROPERTY, occurrence.start, form));
    setIcalTime(detached, ICAL_DTSTART_PROPERTY, occurrence.start, form);
    // All-day lengths are counted in days, not seconds, since a day is not always 24 hours long. A
    // start on 3 May with a durationDays of 3 gives DTEND 6 May.
    const icaltimetype end = series.isAllDay()
                                 ? icalDate(icalDateOf(occurrence.start).addDays(series.durationDays))
                                 : icalTimeInForm(occurrence.endUtc, form, context);
    setIcalTime(detached, ICAL_DTEND_PROPERTY, end, form);
    return detached;
}

void addIcalExdate(icalcomponent* master, const IcalOccurrence& occurrence, const IcalTimeForm& form) {
    icalcomponent_add_property(master, newIcalTimeProperty(ICAL_EXDATE_PROPERTY, occurrence.start, form));
}

namespace {

// UNTIL is a date for dates, a floating time for floating times and UTC otherwise.
icaltimetype untilBefore(const IcalOccurrence& occurrence, const IcalTimeForm& form,
                         const IcalTimeContext& context) {
    // UNTIL is inclusive, so it has to lie before the occurrence: the day before for dates, else
    // one second before. An occurrence at 09:00:00 UTC gives 08:59:59Z.
    if (form.isDate) {
        return icalDate(icalDateOf(occurrence.start).addDays(-1));
    }
    if (!form.utc && form.tzid.isEmpty()) {
        return utcSecondsToIcal(occurrence.startUtc - 1, nullptr, context);
    }
    return utcTime(occurrence.startUtc - 1);
}

void removeTimesWhere(icalcomponent* master, icalproperty_kind kind, const IcalZoneLookup& zoneOf,
                      const IcalTimeContext& context, const std::function<bool(qint64)>& drop) {
    // libical splits a comma-separated list into one property per value while parsing, so removing
    // a property here drops a single time.
    for (icalproperty* property : propertiesOf(master, kind)) {
        if (drop(propertyUtc(property, zoneOf, context))) {
            icalcomponent_remove_property(master, property);
            icalproperty_free(property);
        }
    }
}

// Stands in for the file's lookup where only the series is at hand: the form's TZID gives the zone
// the series was read with, and other names are looked up in the system. The captures are copies,
// so the lookup does not depend on its arguments staying alive.
IcalZoneLookup seriesLookup(const IcalSeries& series, const IcalTimeForm& form) {
    return [zone = series.zone, tzid = form.tzid](const QByteArray& name) -> icaltimezone* {
        if (!tzid.isEmpty() && name == tzid) {
            return zone;
        }
        return systemIcalZone(name);
    };
}

}  // namespace

// Keeps the part of the series before the occurrence. Together with startIcalSeriesAt on a copy of
// the master it splits a series: the two tests on RDATE and EXDATE are exact opposites, so each of
// those times ends up in one part only.
void endIcalSeriesBefore(icalcomponent* master, const IcalSeries& series, const IcalOccurrence& occurrence,
                         const IcalTimeForm& form, const IcalTimeContext& context) {
    const icaltimetype until = untilBefore(occurrence, form, context);
    for (icalproperty* property : propertiesOf(master, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype rule = icalproperty_get_rrule(property);
        // A rule may have COUNT or UNTIL but not both; a count of 0 means no COUNT to libical.
        rule.count = 0;
        rule.until = until;
        icalproperty_set_rrule(property, rule);
    }
    const IcalZoneLookup zoneOf = seriesLookup(series, form);
    // The occurrence itself counts as part of the later series, so a time equal to its start goes
    // too.
    const auto fromOccurrence = [&](qint64 utc) { return utc >= occurrence.startUtc; };
    removeTimesWhere(master, ICAL_RDATE_PROPERTY, zoneOf, context, fromOccurrence);
    removeTimesWhere(master, ICAL_EXDATE_PROPERTY, zoneOf, context, fromOccurrence);
}

void startIcalSeriesAt(icalcomponent* master, const IcalSeries& series, const IcalOccurrence& occurrence,
                       const IcalTimeForm& form, const IcalTimeContext& context) {
    for (icalproperty* property : propertiesOf(master, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype rule = icalproperty_get_rrule(property);
        // Rules without COUNT need no change, since an UNTIL names the same end wherever the
        // series starts.
        if (rule.count > 0) {
            // COUNT counts the rule's own instances: take off those before the split. A rule none of
            // whose days can come has none.
            int before = 0;
            const std::optional<icalrecurrencetype> possibleRule = icalWalkableRule(rule, series.start);
            icalrecur_iterator* iterator =
                possibleRule ? icalrecur_iterator_new(*possibleRule, series.start) : nullptr;
            // The walk starts from the old start in `series` and knows nothing of EXDATE. Excluded
            // instances are counted as well, as COUNT itself counts them. A null iterator leaves
            // `before` at 0.
            while (iterator) {
                icaltimetype next = icalrecur_iterator_next(iterator);
                if (icaltime_is_null_time(next)) {
                    break;
                }
                // The time is given the zone of the series' start before it is converted to an
                // instant.
                next.zone = series.start.zone;
                const qint64 utc = icalToUtcSeconds(next, next.is_date ? nullptr : series.zone, context);
                // Instances come in ascending order, so the first one at or after the occurrence
                // ends the count.
                if (utc >= occurrence.startUtc) {
                    break;
                }
                ++before;
            }
            if (iterator) {
                icalrecur_iterator_free(iterator);
            }
            // With COUNT=10 and a split at the fourth instance, three are taken off and 7 remain.
            // The floor of 1 matters because 0 would mean no COUNT, and the rule would run on
            // without end.
            rule.count = std::max(1, rule.count - before);
            icalproperty_set_rrule(property, rule);
        }
    }
    const IcalZoneLookup zoneOf = seriesLookup(series, form);
    const auto beforeOccurrence = [&](qint64 utc) { return utc < occurrence.startUtc; };
    removeTimesWhere(master, ICAL_RDATE_PROPERTY, zoneOf, context, beforeOccurrence);
    removeTimesWhere(master, ICAL_EXDATE_PROPERTY, zoneOf, context, beforeOccurrence);
    removeProperties(master, ICAL_DURATION_PROPERTY);
    setIcalTime(master, ICAL_DTSTART_PROPERTY, occurrence.start, form);
    const icaltimetype end = series.isAllDay()
                                 ? icalDate(icalDateOf(occurrence.start).addDays(series.durationDays))
                                 : icalTimeInForm(occurrence.endUtc, form, context);
    setIcalTime(master, ICAL_DTEND_PROPERTY, end, form);
}

namespace {

// The zone the rules of a series in `form` run in, as the rules of both stores read it: DTSTART's zone
// (a zone of the system's, else the offset its file gives DTSTART), UTC, or the application's for dates
// and floating times.
QTimeZone rulesZoneOf(const IcalTimeForm& form, const IcalSeries& series, const IcalTimeContext& context) {
    if (form.isDate || (!form.utc && form.tzid.isEmpty())) {
        return context.appZone;
    }
    if (form.utc) {
        return QTimeZone::utc();
    }
    // The name is looked up without the file's definitions, so only a zone that the system knows
    // is taken here.
    if (const std::optional<IcalNamedZone> named = lookupIcalZone(QString::fromUtf8(form.tzid), nullptr);
        named && named->system.isValid()) {
        return named->system;
    }
    // The offset is the start's wall time read as if it were UTC, less its real instant: 09:00 on
    // the wall at 07:00 UTC gives 7200 seconds. The resulting zone has this one offset all year.
    const qint64 startUtc = icalToUtcSeconds(series.start, series.zone, context);
    const QDateTime wall(icalDateOf(series.start),
                         QTime(series.start.hour, series.start.minute, series.start.second),
                         QTimeZone::utc());
    return QTimeZone(int(wall.toSecsSinceEpoch() - startUtc));
}

QString utcText(qint64 utc) {
    return utcSecondsToDateTime(utc).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// A time property as a rule line's value: a day, or the instant in UTC.
QString ruleLineValue(icalproperty* property, const IcalZoneLookup& zoneOf, const IcalTimeContext& context) {
    const icaltimetype time = icalPropertyTime(property, zoneOf);
    if (time.is_date) {
        return icalDateOf(time).toString(QStringLiteral("yyyyMMdd"));
    }
    return utcText(propertyUtc(property, zoneOf, context));
}

// An RDATE may give a period instead of a single time. Rule lines have no place for its length, so
// both reading and writing pass over it.
bool isPeriod(icalproperty* property) {
    icalvalue* value = icalproperty_get_value(property);
    return value && icalvalue_isa(value) == ICAL_PERIOD_VALUE;
}

// The rule lines of a master as the shared rules read them: its RRULEs as libical writes them, and one
// line per EXDATE and RDATE (periods left aside: they stay as written).
QStringList icalRuleLinesOf(icalcomponent* master, const IcalZoneLookup& zoneOf,
                            const IcalTimeContext& context) {
    QStringList lines;
    for (icalproperty* property : propertiesOf(master, ICAL_RRULE_PROPERTY)) {
        lines.append(QStringLiteral("RRULE:") +
                     QString::fromUtf8(icalproperty_get_value_as_string(property)));
    }
    for (const auto& [kind, name] :
         {std::pair{ICAL_EXDATE_PROPERTY, "EXDATE"}, std::pair{ICAL_RDATE_PROPERTY, "RDATE"}}) {
        for (icalproperty* property : propertiesOf(master, kind)) {
            if (isPeriod(property)) {
                continue;
            }
            const QString value = ruleLineValue(property, zoneOf, context);
            // A day has eight characters (20240503) and an instant sixteen (20240503T070000Z), so
            // the length tells which of them needs VALUE=DATE.
            lines.append(QLatin1String(name) +
                         (value.size() == 8 ? QStringLiteral(";VALUE=DATE:") : QStringLiteral(":")) + value);
        }
    }
    return lines;
}

// Replaces a master's RRULEs, EXDATEs and RDATEs (but periods) with those of the rule lines, its times in
// `form`.
void setRuleLines(icalcomponent* master, const QStringList& lines, const IcalTimeForm& form,
                  const IcalTimeContext& context) {
    // The lines have to be read before this call, because the properties they come from are
    // removed here.
    removeProperties(master, ICAL_RRULE_PROPERTY);
    removeProperties(master, ICAL_EXDATE_PROPERTY);
    for (icalproperty* property : propertiesOf(master, ICAL_RDATE_PROPERTY)) {
        if (!isPeriod(property)) {
            icalcomponent_remove_property(master, property);
            icalproperty_free(property);
        }
    }
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("RRULE:"))) {
            icalcomponent_add_property(
                master,
                icalproperty_new_rrule(icalrecurrencetype_from_string(line.mid(6).toUtf8().constData())));
            continue;
        }
        const bool excludes = SeriesRules::startsWithName(line, QLatin1StringView("EXDATE"));
        if (!excludes && !SeriesRules::startsWithName(line, QLatin1StringView("RDATE"))) {
            continue;
        }
        // UTC is passed as the zone for the line, in keeping with the instants that
        // icalRuleLinesOf writes.
        const std::optional<SeriesRules::DateLine> read = SeriesRules::readDateLine(line, QTimeZone::utc());
        // A line that cannot be read gives an empty list, and a value that cannot be read is
        // skipped on its own; the others are still written.
        for (const QString& text : read ? read->values : QStringList()) {
            const std::optional<SeriesRules::RuleTime> value = SeriesRules::readRuleTime(text, read->zone);
            if (!value) {
                continue;
            }
            const icalproperty_kind kind = excludes ? ICAL_EXDATE_PROPERTY : ICAL_RDATE_PROPERTY;
            const bool date = value->form == SeriesRules::RuleTime::Form::date;
            // A day stays a day even in a timed form, while an instant takes the form's shape and
            // becomes a date in a date form.
            const icaltimetype time = date ? icalDate(value->date)
                                           : icalTimeInForm(value->instant.toSecsSinceEpoch(), form, context);
            icalcomponent_add_property(master, newIcalTimeProperty(kind, time, form));
        }
    }
}

// The times of an occurrence in a form: its start, and its end after `span`.
void setOccurrenceTimes(icalcomponent* component, const QDateTime& start, const SeriesMove::Span& span,
                        const IcalTimeForm& form, const IcalTimeContext& context) {
    // The unit of span.length depends on the form: days for dates, seconds otherwise. The span
    // must therefore come from times that are all-day exactly when the form is a date.
    removeProperties(component, ICAL_DURATION_PROPERTY);
    const icaltimetype first = icalTimeInForm(start.toSecsSinceEpoch(), form, context);
    setIcalTime(component, ICAL_DTSTART_PROPERTY, first, form);
    const icaltimetype end = form.isDate
                                 ? icalDate(icalDateOf(first).addDays(span.length))
                                 : icalTimeInForm(start.toSecsSinceEpoch() + span.length, form, context);
    setIcalTime(component, ICAL_DTEND_PROPERTY, end, form);
}

}  // namespace

// Moves a whole series so that the occurrence at `slotUtc` gets the times in `moved`, and takes
// its overrides along. It first reads the old series, then rewrites the master, then each override
// against both the old and the new series. Every override needs a RECURRENCE-ID, since that is the
// place it is matched by.
void moveIcalSeries(icalcomponent* calendar, icalcomponent* master,
                    const std::vector<icalcomponent*>& overrides, qint64 slotUtc,
                    const SeriesMove::Times& moved, const IcalZoneLookup& zoneOf,
                    const IcalTimeContext& context) {
    const IcalTimeForm oldForm = icalTimeFormOf(master, zoneOf);
    // The series keeps its own zone and form as long as it stays timed or stays all-day. Only a
    // switch between the two takes the application's form.
    const IcalTimeForm newForm =
        oldForm.isDate != moved.isAllDay ? icalAppTimeForm(context, moved.isAllDay) : oldForm;
    const IcalSeries series = makeIcalSeries(master, zoneOf, context);
    // A copy of the old rules and start as values; it is still needed for the overrides after the
    // master has been rewritten.
    const SeriesRules::Series before{
        icalRuleLinesOf(master, zoneOf, context),
        utcSecondsToDateTime(icalToUtcSeconds(series.start, series.zone, context)), series.isAllDay(),
        rulesZoneOf(oldForm, series, context)};
    const QTimeZone newZone = newForm.utc ? QTimeZone::utc() : context.appZone;
    const SeriesRules::Series after = SeriesRules::movedOrRefused(before, utcSecondsToDateTime(slotUtc),
                                                                  moved.start, moved.isAllDay, newZone);
    const SeriesMove::Span span = SeriesMove::spanOf(moved, context.appZone);

    // Everything above only reads. The calendar is changed from this line on, with the zone's
    // definition going in before the times that name it.
    ensureIcalVTimezone(calendar, newForm.tzid);
    setOccurrenceTimes(master, after.start, span, newForm, context);
    setRuleLines(master, after.lines, newForm, context);

    // Each occurrence of its own at its place in the moved series; one still at the series' times of its
    // place takes those of the new one, one with times of its own moves them as its place moved.
    QList<QDateTime> originals;
    // Old places are gathered for all overrides at once, in the same order, so that one index
    // serves `overrides`, `originals` and `placed`.
    for (icalcomponent* detached : overrides) {
        originals.append(utcSecondsToDateTime(propertyUtc(
            icalcomponent_get_first_property(detached, ICAL_RECURRENCEID_PROPERTY), zoneOf, context)));
    }
    const QList<std::optional<QDateTime>> placed = SeriesRules::startsInMovedSeries(before, after, originals);
    // If the occurrence moves from 09:00 to 11:00 this is 7200 seconds, which an override with no
    // place in the new series is shifted by.
    const qint64 slotMove = utcSecondsToDateTime(slotUtc).secsTo(moved.start);
    for (size_t i = 0; i < overrides.size(); ++i) {
        icalcomponent* detached = overrides[i];
        const qint64 original = originals[qsizetype(i)].toSecsSinceEpoch();
        // One that stands for no occurrence of the series moves as the moved one did.
        const QDateTime now = placed[qsizetype(i)].value_or(originals[qsizetype(i)].addSecs(slotMove));
        // The override's own times are read before anything in it is rewritten below.
        const IcalSeries own = makeIcalSeries(detached, zoneOf, context);
        const qint64 ownStart = icalToUtcSeconds(own.start, own.zone, context);
        const SeriesMove::Times ownTimes{
            utcSecondsToDateTime(ownStart),
            utcSecondsToDateTime(icalOccurrenceEnd(own, own.start, ownStart, context)), own.isAllDay()};
        // These are the times the old series gives this place. `series` was read before the master
        // changed, so it still holds the old length.
        const SeriesMove::Times plainTimes{
            utcSecondsToDateTime(original),
            utcSecondsToDateTime(icalOccurrenceEnd(series, own.start, original, context)), series.isAllDay()};
        // The place is rewritten for every override, with times of its own or not; otherwise it
        // would still name a start of the old series.
        removeProperties(detached, ICAL_RECURRENCEID_PROPERTY);
        icalcomponent_add_property(
            detached, newIcalTimeProperty(ICAL_RECURRENCEID_PROPERTY,
                                          icalTimeInForm(now.toSecsSinceEpoch(), newForm, context), newForm));
        if (!OccurrenceOwnFields::hasOwnTimes(ownTimes, plainTimes)) {
            // The new length reaches these overrides too, since `span` comes from the moved times.
            setOccurrenceTimes(detached, now, span, newForm, context);
            continue;
        }
        const SeriesMove::Times ownMoved =
            SeriesMove::movedOwnTimes(ownTimes, originals[qsizetype(i)], now,
                                      oldForm.isDate != newForm.isDate, after.zone, context.appZone);
        // The form is read from the override's DTSTART, which is still the old one at this point,
        // so an override written in another zone than its series keeps that zone.
        setOccurrenceTimes(detached, ownMoved.start, SeriesMove::spanOf(ownMoved, context.appZone),
                           icalTimeFormOf(detached, zoneOf), context);
    }
}

namespace {

std::optional<QString> firstText(icalcomponent* component, icalproperty_kind kind) {
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    return property ? icalPropertyText(property) : std::nullopt;
}

void copyProperties(icalcomponent* from, icalcomponent* to, icalproperty_kind kind) {
    // The target's lines go first, so a property that the source lacks is also missing from the
    // target afterwards. Both must be different components, or the lines would be lost before they
    // are copied.
    removeProperties(to, kind);
    for (icalproperty* property : propertiesOf(from, kind)) {
        // Clones bring the parameters along and leave the source its own properties.
        icalcomponent_add_property(to, icalproperty_new_clone(property));
    }
}

}  // namespace

namespace {

// The values of an event component that an occurrence may hold apart from its series, as the store reads
// them (its times aside).
EventDraft icalOwnableValues(icalcomponent* event, const IcalZoneLookup& zoneOf,
                             const IcalTimeContext& context) {
    EventDraft values;
    // A missing SUMMARY counts as an empty title, while missing notes and a missing place stay
    // absent and so differ from empty ones.
    values.summary = firstText(event, ICAL_SUMMARY_PROPERTY).value_or(QString());
    values.description = firstText(event, ICAL_DESCRIPTION_PROPERTY);
    values.location = firstText(event, ICAL_LOCATION_PROPERTY);
    values.reminderMinutes = icalAlertMinutes(event, zoneOf, context);
    // Guests are compared by address alone; no other detail of a guest is filled in.
    for (const QString& address : icalGuestAddresses(event)) {
        Attendee guest;
        guest.email = address;
        values.attendees.append(guest);
    }
    return values;
}

}  // namespace

// Passes a change of the series on to its overrides, field by field. `before` has to be a
// component that still holds the old values, apart from the edited `after`, because the difference
// between them shows what changed. Times are not handled here; moveIcalSeries does that.
void followIcalSeriesFields(icalcomponent* before, icalcomponent* after,
                            const std::vector<icalcomponent*>& overrides, const IcalZoneLookup& zoneOf,
                            const IcalTimeContext& context) {
    const EventDraft was = icalOwnableValues(before, zoneOf, context);
    const EventDraft now = icalOwnableValues(after, zoneOf, context);
    // The old and new values of the series are read once, and each override's own values are
    // weighed against them to decide which fields it takes over.
    for (icalcomponent* detached : overrides) {
        const OccurrenceOwnFields::OwnFields given = OccurrenceOwnFields::fieldsFromSeriesChange(
            icalOwnableValues(detached, zoneOf, context), was, now);
        if (given.title) {
            // The property is copied rather than the text that was compared, so its parameters,
            // such as the language, come with it.
            copyProperties(after, detached, ICAL_SUMMARY_PROPERTY);
        }
        if (given.notes) {
            copyProperties(after, detached, ICAL_DESCRIPTION_PROPERTY);
        }
        if (given.place) {
            copyProperties(after, detached, ICAL_LOCATION_PROPERTY);
        }
        if (given.guests) {
            // The target comes first here and in followIcalAlerts, the reverse of copyProperties.
            followIcalGuests(detached, after);
        }
        if (given.alerts) {
            followIcalAlerts(detached, after, zoneOf, context);
        }
    }
}
