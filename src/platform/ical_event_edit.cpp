#include "platform/ical_event_edit.h"

#include "platform/ical_event_alarms.h"
#include "platform/ical_event_guests_and_rules.h"
#include "platform/ical_text_lines.h"
#include "platform/ical_versions.h"

#include <QDate>

namespace {

void removeProperties(icalcomponent* component, icalproperty_kind kind) {
    while (icalproperty* property = icalcomponent_get_first_property(component, kind)) {
        icalcomponent_remove_property(component, property);
        icalproperty_free(property);
    }
}

std::vector<icalproperty*> propertiesOf(icalcomponent* component, icalproperty_kind kind) {
    std::vector<icalproperty*> found;
    for (icalproperty* property = icalcomponent_get_first_property(component, kind); property;
         property = icalcomponent_get_next_property(component, kind)) {
        found.push_back(property);
    }
    return found;
}

bool holdsText(icalproperty* property) {
    icalvalue* value = icalproperty_get_value(property);
    return value && icalvalue_isa(value) == ICAL_TEXT_VALUE;
}

// A text the store reads unchanged keeps its line, every parameter with it. A changed one is written into
// the line that was there, whose parameters still hold (its language, for one), except the alternate
// representation, which showed the text that is gone.
void setText(icalcomponent* component, icalproperty_kind kind, const std::optional<QString>& text) {
    std::vector<icalproperty*> lines = propertiesOf(component, kind);
    if (text && !lines.empty() && icalPropertyText(lines.front()) == *text) {
        return;
    }
    icalproperty* kept = text && !lines.empty() && holdsText(lines.front()) ? lines.front() : nullptr;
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
    icalproperty_set_value(kept, icalvalue_new_text(text->toUtf8().constData()));
}

icaltimetype utcTime(qint64 seconds) {
    return icaltime_from_timet_with_zone(seconds, 0, icaltimezone_get_utc_timezone());
}

icaltimetype icalDate(const QDate& day) {
    icaltimetype date = icaltime_null_date();
    date.year = day.year();
    date.month = day.month();
    date.day = day.day();
    return date;
}

// The time of a property as an instant, read with the file's zones.
qint64 propertyUtc(icalproperty* property, const IcalZoneLookup& zoneOf, const IcalTimeContext& context) {
    const icaltimetype time = icalPropertyTime(property, zoneOf);
    return icalToUtcSeconds(time, time.is_date ? nullptr : const_cast<icaltimezone*>(time.zone), context);
}

}  // namespace

IcalComponentPtr parseIcalCalendar(const QByteArray& text) {
    IcalComponentPtr calendar(parseIcalText(text));
    if (calendar && icalcomponent_isa(calendar.get()) != ICAL_VCALENDAR_COMPONENT) {
        calendar.reset();
    }
    return calendar;
}

QByteArray icalCalendarText(icalcomponent* calendar) {
    icalcomponent_strip_errors(calendar);
    char* text = icalcomponent_as_ical_string_r(calendar);
    QByteArray result(text);
    icalmemory_free_buffer(text);
    return result;
}

IcalComponentPtr newIcalCalendar() {
    IcalComponentPtr calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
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

QString icalKeyWithoutUid(const QString& fileName, int ordinal) {
    const QString key = QStringLiteral("file:") + fileName;
    return ordinal <= 1 ? key : key + QLatin1Char('#') + QString::number(ordinal);
}

std::vector<icalcomponent*> icalItemComponents(icalcomponent* calendar, icalcomponent_kind kind,
                                               const QString& key, const QString& fileName) {
    std::vector<icalcomponent*> found;
    const QByteArray uid = key.toUtf8();
    int withoutUid = 0;
    for (icalcomponent* component = icalcomponent_get_first_component(calendar, kind); component;
         component = icalcomponent_get_next_component(calendar, kind)) {
        const char* own = icalcomponent_get_uid(component);
        const bool hasUid = own && *own;
        if (hasUid ? uid == own : key == icalKeyWithoutUid(fileName, ++withoutUid)) {
            found.push_back(component);
        }
    }
    return found;
}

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
    if (!context.appIcalZone || context.appIcalZone == icaltimezone_get_utc_timezone() || id == "UTC") {
        form.utc = true;
    } else {
        form.tzid = id;
        form.zone = context.appIcalZone;
    }
    return form;
}

icaltimetype icalTimeInForm(qint64 utcSeconds, const IcalTimeForm& form, const IcalTimeContext& context) {
    if (form.isDate) {
        return icalDateOf(utcSecondsToDateTime(utcSeconds), context);
    }
    if (form.utc) {
        return utcTime(utcSeconds);
    }
    return utcSecondsToIcal(utcSeconds, form.zone, context);
}

icalproperty* newIcalTimeProperty(icalproperty_kind kind, icaltimetype time, const IcalTimeForm& form) {
    icalproperty* property = icalproperty_new(kind);
    if (time.is_date) {
        icalproperty_set_value(property, icalvalue_new_date(time));
        icalproperty_add_parameter(property, icalparameter_new_value(ICAL_VALUE_DATE));
        return property;
    }
    if (form.utc) {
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
        if (first) {
            icalcomponent_remove_component(calendar, vtimezone);
            // libical has no insert-before; move the others behind it instead.
            std::vector<icalcomponent*> others;
            for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
                 c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
                others.push_back(c);
            }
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
        setText(event, ICAL_SUMMARY_PROPERTY, fields.title);
    }
    setText(event, ICAL_DESCRIPTION_PROPERTY, fields.notes);
    setText(event, ICAL_LOCATION_PROPERTY, fields.location);
    applyIcalGuests(event, fields.attendees);
    if (fields.alarmOffsetsSeconds) {
        applyIcalAlarms(event, *fields.alarmOffsetsSeconds, fields.title, zoneOf, context);
    } else if (fields.removesNoAlertsMark) {
        removeIcalNoAlertsMarks(event);
    }
}

void applyIcalDraftTimes(icalcomponent* calendar, icalcomponent* event, const StoreEventDraft& draft,
                         const IcalTimeContext& context) {
    removeProperties(event, ICAL_DURATION_PROPERTY);
    const IcalTimeForm form = icalAppTimeForm(context, draft.isAllDay);
    if (draft.isAllDay) {
        const QDate first = draft.start.toTimeZone(context.appZone).date();
        const QDate last = std::max(first, draft.end.toTimeZone(context.appZone).date());
        setIcalTime(event, ICAL_DTSTART_PROPERTY, icalDate(first), form);
        setIcalTime(event, ICAL_DTEND_PROPERTY, icalDate(last.addDays(1)), form);
        return;
    }
    ensureIcalVTimezone(calendar, form.tzid);
    const qint64 start = draft.start.toSecsSinceEpoch();
    const qint64 end = std::max(start, draft.end.toSecsSinceEpoch());
    setIcalTime(event, ICAL_DTSTART_PROPERTY, icalTimeInForm(start, form, context), form);
    setIcalTime(event, ICAL_DTEND_PROPERTY, icalTimeInForm(end, form, context), form);
}

bool icalTimesMatchDraft(icalcomponent* event, const StoreEventDraft& draft, const IcalZoneLookup& zoneOf,
                         const IcalTimeContext& context) {
    if (draft.isAllDay) {
        return false;
    }
    const IcalSeries times = makeIcalSeries(event, zoneOf, context);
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
    if (icalproperty* property = icalcomponent_get_first_property(component, ICAL_SEQUENCE_PROPERTY)) {
        sequence = icalproperty_get_sequence(property);
    }
    removeProperties(component, ICAL_SEQUENCE_PROPERTY);
    icalcomponent_add_property(component, icalproperty_new_sequence(sequence + 1));
}

icalcomponent* newIcalOverride(icalcomponent* master, const IcalSeries& series,
                               const IcalOccurrence& occurrence, const IcalTimeForm& form,
                               const IcalTimeContext& context) {
    icalcomponent* detached = icalcomponent_new_clone(master);
    for (const icalproperty_kind kind : {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY,
                                         ICAL_EXRULE_PROPERTY, ICAL_DURATION_PROPERTY}) {
        removeProperties(detached, kind);
    }
    icalcomponent_add_property(detached,
                               newIcalTimeProperty(ICAL_RECURRENCEID_PROPERTY, occurrence.start, form));
    setIcalTime(detached, ICAL_DTSTART_PROPERTY, occurrence.start, form);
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
    for (icalproperty* property : propertiesOf(master, kind)) {
        if (drop(propertyUtc(property, zoneOf, context))) {
            icalcomponent_remove_property(master, property);
            icalproperty_free(property);
        }
    }
}

IcalZoneLookup seriesLookup(const IcalSeries& series, const IcalTimeForm& form) {
    return [zone = series.zone, tzid = form.tzid](const QByteArray& name) -> icaltimezone* {
        if (!tzid.isEmpty() && name == tzid) {
            return zone;
        }
        return systemIcalZone(name);
    };
}

}  // namespace

void endIcalSeriesBefore(icalcomponent* master, const IcalSeries& series, const IcalOccurrence& occurrence,
                         const IcalTimeForm& form, const IcalTimeContext& context) {
    const icaltimetype until = untilBefore(occurrence, form, context);
    for (icalproperty* property : propertiesOf(master, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype rule = icalproperty_get_rrule(property);
        rule.count = 0;
        rule.until = until;
        icalproperty_set_rrule(property, rule);
    }
    const IcalZoneLookup zoneOf = seriesLookup(series, form);
    const auto fromOccurrence = [&](qint64 utc) { return utc >= occurrence.startUtc; };
    removeTimesWhere(master, ICAL_RDATE_PROPERTY, zoneOf, context, fromOccurrence);
    removeTimesWhere(master, ICAL_EXDATE_PROPERTY, zoneOf, context, fromOccurrence);
}

void startIcalSeriesAt(icalcomponent* master, const IcalSeries& series, const IcalOccurrence& occurrence,
                       const IcalTimeForm& form, const IcalTimeContext& context) {
    for (icalproperty* property : propertiesOf(master, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype rule = icalproperty_get_rrule(property);
        if (rule.count > 0) {
            // COUNT counts the rule's own instances: take off those before the split. A rule none of
            // whose days can come has none.
            int before = 0;
            const std::optional<icalrecurrencetype> possibleRule = icalRuleWithoutImpossibleDays(rule);
            icalrecur_iterator* iterator =
                possibleRule ? icalrecur_iterator_new(*possibleRule, series.start) : nullptr;
            while (iterator) {
                icaltimetype next = icalrecur_iterator_next(iterator);
                if (icaltime_is_null_time(next)) {
                    break;
                }
                next.zone = series.start.zone;
                const qint64 utc = icalToUtcSeconds(next, next.is_date ? nullptr : series.zone, context);
                if (utc >= occurrence.startUtc) {
                    break;
                }
                ++before;
            }
            if (iterator) {
                icalrecur_iterator_free(iterator);
            }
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

struct Shift {
    int days = 0;
    int seconds = 0;
    bool toDate = false;
    bool fromDate = false;
    QTime newClock;  // a date series that becomes timed starts at this time of day
};

// The local view of an instant in which whole days are counted: the series' own zone, else the
// application's.
QDateTime localView(qint64 utc, const IcalTimeForm& form, const IcalTimeContext& context) {
    if (!form.isDate && !form.utc && form.zone) {
        const icaltimetype local = utcSecondsToIcal(utc, form.zone, context);
        return QDateTime(QDate(local.year, local.month, local.day),
                         QTime(local.hour, local.minute, local.second),
                         Qt::UTC);  // a wall time: UTC here only keeps the fields apart
    }
    const QDateTime local = utcSecondsToDateTime(utc).toTimeZone(context.appZone);
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

icaltimetype shifted(icaltimetype time, const Shift& shift, const IcalTimeForm& oldForm,
                     const IcalTimeForm& newForm, const IcalTimeContext& context) {
    if (time.is_date && !shift.toDate && shift.fromDate) {
        const QDate day = icalDateOf(time).addDays(shift.days);
        const QDateTime local(day, shift.newClock, context.appZone);
        return icalTimeInForm(local.toSecsSinceEpoch(), newForm, context);
    }
    if (time.is_date || (shift.toDate && !time.is_date)) {
        QDate day = icalDateOf(time);
        if (!time.is_date) {
            const qint64 utc =
                icalToUtcSeconds(time, icaltime_is_utc(time) ? nullptr : oldForm.zone, context);
            day = localView(utc, oldForm, context).date();
        }
        return icalDate(day.addDays(shift.days));
    }
    icaltime_adjust(&time, shift.days, 0, 0, shift.seconds);
    return time;
}

void shiftProperties(icalcomponent* component, icalproperty_kind kind, const Shift& shift,
                     const IcalTimeForm& oldForm, const IcalTimeForm& newForm, const IcalZoneLookup& zoneOf,
                     const IcalTimeContext& context) {
    for (icalproperty* property : propertiesOf(component, kind)) {
        icaltimetype time = icalPropertyTime(property, zoneOf);
        if (icaltime_is_null_time(time)) {
            continue;
        }
        // Values written in another zone than DTSTART's are brought into its form first.
        if (!time.is_date && !oldForm.isDate) {
            const qint64 utc = icalToUtcSeconds(
                time, icaltime_is_utc(time) ? nullptr : const_cast<icaltimezone*>(time.zone), context);
            time = icalTimeInForm(utc, oldForm, context);
        }
        const icaltimetype moved = shifted(time, shift, oldForm, newForm, context);
        icalcomponent_remove_property(component, property);
        icalproperty_free(property);
        icalcomponent_add_property(component, newIcalTimeProperty(kind, moved, newForm));
    }
}

void shiftWeekdays(icalrecurrencetype& rule, int days) {
    const int shift = ((days % 7) + 7) % 7;
    if (shift == 0) {
        return;
    }
    if (rule.freq == ICAL_WEEKLY_RECURRENCE) {
        for (short& day : rule.by_day) {
            if (day == ICAL_RECURRENCE_ARRAY_MAX) {
                break;
            }
            if (icalrecurrencetype_day_position(day) == 0) {
                const int weekday = static_cast<int>(icalrecurrencetype_day_day_of_week(day));  // 1 = Sunday
                day = static_cast<short>((weekday - 1 + shift) % 7 + 1);
            }
        }
    }
    if (rule.freq == ICAL_MONTHLY_RECURRENCE) {
        for (short& monthDay : rule.by_month_day) {
            if (monthDay == ICAL_RECURRENCE_ARRAY_MAX) {
                break;
            }
            if (monthDay > 0 && monthDay + days >= 1 && monthDay + days <= 28) {
                monthDay = static_cast<short>(monthDay + days);
            }
        }
    }
}

}  // namespace

void shiftIcalSeries(icalcomponent* calendar, icalcomponent* master,
                     const std::vector<icalcomponent*>& overrides, const IcalOccurrence& occurrence,
                     const StoreEventDraft& draft, const IcalZoneLookup& zoneOf,
                     const IcalTimeContext& context) {
    const IcalTimeForm oldForm = icalTimeFormOf(master, zoneOf);
    const bool typeChanges = oldForm.isDate != draft.isAllDay;
    const IcalTimeForm newForm = typeChanges ? icalAppTimeForm(context, draft.isAllDay) : oldForm;

    Shift shift;
    shift.toDate = typeChanges && draft.isAllDay;
    shift.fromDate = typeChanges && !draft.isAllDay;
    const QDateTime before = localView(occurrence.startUtc, oldForm, context);
    const QDateTime after =
        localView(draft.start.toSecsSinceEpoch(), newForm.isDate ? oldForm : newForm, context);
    shift.days = static_cast<int>(before.date().daysTo(after.date()));
    shift.seconds = (oldForm.isDate || newForm.isDate) ? 0 : before.time().secsTo(after.time());
    shift.newClock = draft.start.toTimeZone(context.appZone).time();

    icalproperty* dtstart = icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY);
    const icaltimetype newStart =
        shifted(icalPropertyTime(dtstart, zoneOf), shift, oldForm, newForm, context);
    ensureIcalVTimezone(calendar, newForm.tzid);
    setIcalTime(master, ICAL_DTSTART_PROPERTY, newStart, newForm);
    removeProperties(master, ICAL_DURATION_PROPERTY);
    if (newForm.isDate) {
        const QDate first = draft.start.toTimeZone(context.appZone).date();
        const QDate last = std::max(first, draft.end.toTimeZone(context.appZone).date());
        setIcalTime(master, ICAL_DTEND_PROPERTY,
                    icalDate(icalDateOf(newStart).addDays(first.daysTo(last) + 1)), newForm);
    } else {
        const qint64 length =
            std::max<qint64>(0, draft.end.toSecsSinceEpoch() - draft.start.toSecsSinceEpoch());
        const qint64 startUtc = icalToUtcSeconds(newStart, newForm.utc ? nullptr : newForm.zone, context);
        setIcalTime(master, ICAL_DTEND_PROPERTY, icalTimeInForm(startUtc + length, newForm, context),
                    newForm);
    }

    for (icalproperty* property : propertiesOf(master, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype rule = icalproperty_get_rrule(property);
        shiftWeekdays(rule, shift.days);
        if (!icaltime_is_null_time(rule.until)) {
            icaltimetype until = rule.until;
            const IcalTimeForm untilForm{until.is_date != 0, icaltime_is_utc(until) != 0, {}, nullptr};
            until = shifted(until, shift, untilForm.isDate ? oldForm : untilForm, newForm, context);
            if (!until.is_date && !newForm.utc && !newForm.tzid.isEmpty() && !icaltime_is_utc(until)) {
                until =
                    utcTime(icalToUtcSeconds(until, newForm.zone, context));  // UNTIL of zoned times is UTC
            }
            rule.until = until;
        }
        icalproperty_set_rrule(property, rule);
    }
    shiftProperties(master, ICAL_EXDATE_PROPERTY, shift, oldForm, newForm, zoneOf, context);
    shiftProperties(master, ICAL_RDATE_PROPERTY, shift, oldForm, newForm, zoneOf, context);
    for (icalcomponent* detached : overrides) {
        shiftProperties(detached, ICAL_RECURRENCEID_PROPERTY, shift, oldForm, newForm, zoneOf, context);
    }
}
