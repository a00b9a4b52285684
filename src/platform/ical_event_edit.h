#pragma once

#include "logic/series_move.h"
#include "platform/calendar_store.h"
#include "platform/ical_series.h"
#include "platform/ical_zones.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <libical/ical.h>

#include <memory>
#include <vector>

// Changes to the components of one item of a parsed store file. Everything that is not changed stays
// as it was written, unknown properties and parameters included.

struct IcalComponentDeleter {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using IcalComponentPtr = std::unique_ptr<icalcomponent, IcalComponentDeleter>;

// The parsed file, or null when the text is no VCALENDAR.
[[nodiscard]] IcalComponentPtr parseIcalCalendar(const QByteArray& text);
// The file's text, without the error notes the parser may have added.
[[nodiscard]] QByteArray icalCalendarText(icalcomponent* calendar);
// An empty VCALENDAR of ours.
[[nodiscard]] IcalComponentPtr newIcalCalendar();

// The text of a property as the store reads it: a text value unescaped, any other as it is written.
[[nodiscard]] std::optional<QString> icalPropertyText(icalproperty* property);

// The key of the `ordinal`-th (from 1) component of a kind without UID in the file `fileName`:
// "file:<name>", then "file:<name>#2" and on. Each such component is an item of its own.
[[nodiscard]] QString icalKeyWithoutUid(const QString& fileName, int ordinal);

// The components of `kind` that belong to the item `key`, in file order: those of its UID (every version),
// or the one component without UID that the key names.
[[nodiscard]] std::vector<icalcomponent*> icalItemComponents(icalcomponent* calendar, icalcomponent_kind kind,
                                                             const QString& key, const QString& fileName);
// The master among them that is shown (IcalVersion); nullptr when there is none.
[[nodiscard]] icalcomponent* icalMasterOf(const std::vector<icalcomponent*>& components);

// How the times of a series are written: as DTSTART is.
struct IcalTimeForm {
    bool isDate = false;
    bool utc = false;
    QByteArray tzid;  // empty: floating (or UTC, or a date)
    icaltimezone* zone = nullptr;
};
[[nodiscard]] IcalTimeForm icalTimeFormOf(icalcomponent* event, const IcalZoneLookup& zoneOf);
// The application's form for new times: its zone, or UTC when libical does not know it.
[[nodiscard]] IcalTimeForm icalAppTimeForm(const IcalTimeContext& context, bool isDate);
// An instant (for dates: the day in the application time zone) in a form.
[[nodiscard]] icaltimetype icalTimeInForm(qint64 utcSeconds, const IcalTimeForm& form,
                                          const IcalTimeContext& context);
// Replaces every property of `kind` with one of `time` written in `form`.
void setIcalTime(icalcomponent* component, icalproperty_kind kind, icaltimetype time,
                 const IcalTimeForm& form);
[[nodiscard]] icalproperty* newIcalTimeProperty(icalproperty_kind kind, icaltimetype time,
                                                const IcalTimeForm& form);
// Adds the VTIMEZONE a TZID needs when the file has none for it.
void ensureIcalVTimezone(icalcomponent* calendar, const QByteArray& tzid);

// Title, notes, location, guests and alarms of a draft (applyIcalAlarms), each left as it is written
// where the draft gives what the store reads already.
void applyIcalDraftFields(icalcomponent* event, const StoreEventFields& fields, const IcalZoneLookup& zoneOf,
                          const IcalTimeContext& context);
// Start and end of a draft, in the application's form (all-day: the draft's days, DTEND exclusive).
void applyIcalDraftTimes(icalcomponent* calendar, icalcomponent* event, const StoreEventDraft& draft,
                         const IcalTimeContext& context);
// Whether a timed draft keeps the instants a timed event starts and ends at: a change that keeps them
// keeps the event's own zone too.
[[nodiscard]] bool icalTimesMatchDraft(icalcomponent* event, const StoreEventDraft& draft,
                                       const IcalZoneLookup& zoneOf, const IcalTimeContext& context);
// DTSTAMP and LAST-MODIFIED now, SEQUENCE one more.
void touchIcalComponent(icalcomponent* component, const QDateTime& now);

// A copy of a series' master that stands for one occurrence (no rules, RECURRENCE-ID set).
[[nodiscard]] icalcomponent* newIcalOverride(icalcomponent* master, const IcalSeries& series,
                                             const IcalOccurrence& occurrence, const IcalTimeForm& form,
                                             const IcalTimeContext& context);
// Adds an EXDATE for the occurrence.
void addIcalExdate(icalcomponent* master, const IcalOccurrence& occurrence, const IcalTimeForm& form);

// Ends the series before `occurrence`: UNTIL on every rule (COUNT dropped), later RDATEs and EXDATEs
// removed. The overrides are the caller's.
void endIcalSeriesBefore(icalcomponent* master, const IcalSeries& series, const IcalOccurrence& occurrence,
                         const IcalTimeForm& form, const IcalTimeContext& context);
// Makes `master` (a copy of the series' master) the rest of the series from `occurrence` on: DTSTART
// there, COUNT lowered by the occurrences before it, earlier RDATEs and EXDATEs removed.
void startIcalSeriesAt(icalcomponent* master, const IcalSeries& series, const IcalOccurrence& occurrence,
                       const IcalTimeForm& form, const IcalTimeContext& context);

// Moves a whole series as its occurrence that starts at `slotUtc` goes to `moved` (SeriesMove's times for
// it): the rules are re-expressed from there (SeriesRules::movedSeries), DTSTART and DTEND become the
// moved series' first occurrence in `moved`'s length and kind, and each EXDATE and, in `overrides`, each
// RECURRENCE-ID goes to its place in the moved series (SeriesRules::startsInMovedSeries). An override at the
// series' times of its place takes those of its new place; one with times of its own moves them as its place
// moved (SeriesMove). A change of kind writes every time of the series in the new form. Throws
// SeriesRules::SeriesMoveRefusal, with nothing changed, where no rule says the move.
void moveIcalSeries(icalcomponent* calendar, icalcomponent* master,
                    const std::vector<icalcomponent*>& overrides, qint64 slotUtc,
                    const SeriesMove::Times& moved, const IcalZoneLookup& zoneOf,
                    const IcalTimeContext& context);

// A change made for a whole series reaches what its overrides share with it (OccurrenceOwnFields): each of
// their titles, notes, places, guests and alerts that is still the series' as it was (`before`) becomes
// the series' as it is now (`after`), the lines that say it already staying as written; what an override
// has of its own stays.
void followIcalSeriesFields(icalcomponent* before, icalcomponent* after,
                            const std::vector<icalcomponent*>& overrides, const IcalZoneLookup& zoneOf,
                            const IcalTimeContext& context);
