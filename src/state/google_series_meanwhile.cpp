#include "state/google_series_meanwhile.h"

#include "foundation/app_time_zone.h"
#include "foundation/clock.h"
#include "logic/mirror_planner.h"
#include "logic/stored_event_changes.h"
#include "services/calendar_api_error.h"
#include "services/google_calendar_json.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"
#include "state/event_write_support.h"

#include <QJsonArray>

#include <algorithm>

using namespace EventWrites;
using namespace GoogleSeriesCarrying;
using namespace GoogleSeriesExceptions;

namespace GoogleSeriesChange {

namespace {

// How far on the changes made elsewhere during a series change are looked for, and how far this device's
// clock may be off Google's.
constexpr int kChangesReachYears = 20;

constexpr int kClockSkewSeconds = 300;

// Google may list no record under a start the changed series no longer makes. Its listing of changes still
// names such a record changed since the read, as removed: read on its own, it shows what it holds.
QCoro::Task<QList<GoogleCalendarAPI::GEvent>> unlistedChangesSince(
    GoogleCalendarAPI& api, const SeriesEdit& edit, const ReadBefore& read,
    const QList<GoogleCalendarAPI::GEvent>& listed) {
    QList<GoogleCalendarAPI::GEvent> found;
    if (!read.readAt.isValid()) {
        co_return found;
    }
    QSet<QString> known = read.records;
    for (const GoogleCalendarAPI::GEvent& instance : listed) {
        known.insert(instance.id);
    }
    CalendarInfo calendar;
    calendar.id = edit.calendarId();
    calendar.accountEmail = edit.account();
    const QDateTime until = read.from.addYears(kChangesReachYears);
    const std::optional<QDateTime> since = read.readAt.addSecs(-kClockSkewSeconds);
    QList<GoogleCalendarAPI::GEvent> changes;
    try {
        changes = co_await api.listEvents(edit.account(), calendar, read.from, until, since, true);
    } catch (...) {
        co_return found;  // not known: nothing to go on
    }
    for (const GoogleCalendarAPI::GEvent& change : std::as_const(changes)) {
        if (change.recurringEventId != read.seriesId || known.contains(change.id) ||
            change.status != QLatin1String("cancelled")) {
            continue;
        }
        known.insert(change.id);
        try {
            const QJsonObject stored =
                co_await api.getEventJson(edit.account(), edit.calendarId(), change.id);
            found.append(GoogleCalendarJson::decodeEvent(compactJson(stored)));
        } catch (...) {
            // Gone, or not known: nothing of its own to carry.
        }
    }
    co_return found;
}

}  // namespace

QSet<QString> recordsAmong(const QList<Exception>& exceptions) {
    QSet<QString> records;
    for (const Exception& exception : exceptions) {
        records.insert(exception.id);
    }
    return records;
}

QCoro::Task<ChangedMeanwhile> changedMeanwhile(GoogleCalendarAPI& api, const SeriesEdit& edit,
                                               ReadBefore read, QList<Carrying> carried) {
    ChangedMeanwhile found;
    QList<GoogleCalendarAPI::GEvent> listed;
    try {
        listed =
            co_await api.listInstances(edit.account(), edit.calendarId(), read.seriesId, read.from, true);
    } catch (...) {
        co_return found;  // not known: nothing to go on
    }
    listed.append(co_await unlistedChangesSince(api, edit, read, listed));
    QList<GoogleCalendarAPI::GEvent> appeared;
    QList<QDateTime> originals;
    for (const GoogleCalendarAPI::GEvent& instance : std::as_const(listed)) {
        const QDateTime original = originalStartOf(instance);
        if (original.isValid() && !read.records.contains(instance.id)) {
            appeared.append(instance);
            originals.append(original);
        }
    }
    if (appeared.isEmpty()) {
        co_return found;
    }
    const QList<bool> made = makesRecordStarts(read.rulesOfOld, appeared);
    const QList<std::optional<QDateTime>> places =
        SeriesRules::startsInMovedSeries(read.before, read.after, originals);
    for (qsizetype i = 0; i < appeared.size(); ++i) {
        const GoogleCalendarAPI::GEvent& record = appeared[i];
        const QDateTime& original = originals[i];
        const bool deleted = record.status == QLatin1String("cancelled");
        if (made[i]) {
            continue;  // the changed series makes that start: the change shows on its occurrence there
        }
        if (!places[i]) {
            if (!deleted) {
                found.keptElsewhere.append(titledDayText(record.summary, original));
            }
            continue;
        }
        Wanted wanted;
        wanted.place = *places[i];
        wanted.draft = userFields(occurrenceOf(read.shapeAfter, *places[i]));
        wanted.reminders = edit.reminders;
        wanted.named = titledDayText(wanted.draft.summary, wanted.draft.start);
        for (const Carrying& one : std::as_const(carried)) {
            if (one.old ? one.old->original == original : one.wanted.place == *places[i]) {
                wanted = one.wanted;  // the occurrence the user changed, or one carried already
            }
        }
        found.carrying.append(
            {wanted, false,
             OldRecord{record.id, record.etag, original, userFields(occurrenceOf(read.shapeBefore, original)),
                       edit.reminders}});
    }
    co_return found;
}

}  // namespace GoogleSeriesChange
