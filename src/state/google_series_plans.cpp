#include "state/google_series_plans.h"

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

// The draft of the later half of a split: it keeps the series' private properties (mirror tags
// among them) but for its Zoom mark, which stays with the earlier half the meeting was made for.
EventDraft withSeriesProperties(EventDraft draft, const QJsonObject& series) {
    return withStoredProperties(std::move(draft), series, {GoogleCalendarAPI::kZoomMeetingIdKey});
}

// The body of the later half with the series' colour, free/busy and guest permissions, which a draft
// does not hold: the two halves look and behave alike.
QJsonObject withSeriesLook(QJsonObject body, const QJsonObject& series) {
    for (const QString& key :
         {QStringLiteral("colorId"), QStringLiteral("transparency"), QStringLiteral("guestsCanModify"),
          QStringLiteral("guestsCanInviteOthers"), QStringLiteral("guestsCanSeeOtherGuests")}) {
        if (!body.contains(key) && series.contains(key)) {
            body.insert(key, series.value(key));
        }
    }
    return body;
}

}  // namespace

AllEventsPlan planAllEvents(const SeriesEdit& edit, const std::optional<SeriesMove::Times>& movedSlot,
                            const QList<Exception>& exceptions,
                            const QList<GoogleCalendarAPI::GEvent>& instances) {
    AllEventsPlan plan;
    // The rules say where the series went in their own form; the deleted occurrences go with them as
    // exclusions, which the move takes to their places.
    SeriesRules::Series& rulesBefore = plan.rulesBefore;
    rulesBefore = SeriesRules::Series{edit.raw.recurrence, edit.raw.start, edit.raw.isAllDay, edit.zone};
    rulesBefore.lines.append(
        exclusionLines(deletedOccurrences(exceptions, rulesBefore), edit.raw.isAllDay, edit.zone));
    if (movedSlot) {
        plan.rulesAfter = SeriesRules::movedOrRefused(rulesBefore, edit.slot, movedSlot->start,
                                                      movedSlot->isAllDay, appTimeZone());
    } else {
        plan.rulesAfter = rulesBefore;
    }
    const SeriesMove::Span span =
        movedSlot ? SeriesMove::spanOf(*movedSlot, edit.moveZone) : edit.before.span;
    plan.forSeries = movedSlot ? withTimes(edit.changed, SeriesMove::occurrenceAt(plan.rulesAfter.start, span,
                                                                                  plan.rulesAfter.zone))
                               : edit.changed;
    plan.after = SeriesShape{plan.forSeries, span, plan.rulesAfter.zone};
    const MovedPlaces places(rulesBefore, plan.rulesAfter, originalsOf(exceptions, false) << edit.slot);

    plan.body = edit.timesOnly ? QJsonObject() : changedFields(edit.before.own, plan.forSeries);
    plan.body.remove(kRecurrence);
    if (movedSlot) {
        const QJsonObject times = MirrorPlanner::googleEventTimes(plan.forSeries, plan.after.zone);
        plan.body.insert(QStringLiteral("start"), times.value(QStringLiteral("start")));
        plan.body.insert(QStringLiteral("end"), times.value(QStringLiteral("end")));
    }
    if (plan.rulesAfter.lines != edit.raw.recurrence) {
        plan.body.insert(kRecurrence, QJsonArray::fromStringList(plan.rulesAfter.lines));
    }
    plan.body = withStoredReminderMethods(plan.body, edit.reminders);

    // The occurrence itself, at its new place: what the user made it, where that is not simply the
    // changed series (or where it had values of its own that the change did not reach).
    const QDateTime occurrencePlace = movedSlot ? places.of(edit.slot).value_or(movedSlot->start) : edit.slot;
    const Wanted edited = editedOccurrence(edit.sent, occurrencePlace, instances, edit.slot, edit.reminders);
    const bool editedOwn =
        !changedFields(userFields(occurrenceOf(plan.after, occurrencePlace)), edited.draft).isEmpty();
    if (editedOwn || edit.occurrenceHadOwn) {
        plan.carrying.append({edited, true, editedRecord(edit, instances)});
    }
    placeExceptions(exceptions, places, plan.rulesAfter, edit.before, plan.after, plan.carrying,
                    plan.notKept);
    if (movedSlot) {
        plan.restorable = deletedRecords(exceptions);
    }
    return plan;
}

LaterHalfPlan planLaterHalf(const SeriesEdit& edit, const QList<Exception>& exceptions,
                            const QList<GoogleCalendarAPI::GEvent>& instances) {
    LaterHalfPlan plan;
    // The later half begins with the series' own values and the user's change, moved as far as the
    // occurrence was.
    const SeriesMove::Times laterTimes =
        edit.movedSlot().value_or(SeriesMove::occurrenceAt(edit.slot, edit.before.span, edit.zone));
    SeriesRules::Split& split = plan.split;
    split.lines = edit.raw.recurrence;
    split.seriesStart = edit.raw.start;
    split.seriesAllDay = edit.raw.isAllDay;
    split.zone = edit.zone;
    split.splitStart = edit.slot;
    split.newStart = laterTimes.start;
    split.newAllDay = laterTimes.isAllDay;
    plan.cutLines = QJsonArray::fromStringList(SeriesRules::earlierSeriesRules(split));
    // The later half says in its rules' own form where it went; the deleted occurrences go with them as
    // exclusions, which the move takes to their places, and every occurrence with values of its own goes
    // to its place in the later half.
    SeriesRules::Split laterSplit = split;
    const SeriesRules::Series asRead{edit.raw.recurrence, edit.raw.start, edit.raw.isAllDay, edit.zone};
    laterSplit.lines.append(
        exclusionLines(deletedOccurrences(exceptions, asRead), edit.raw.isAllDay, edit.zone));
    const SeriesRules::Series laterBefore = SeriesRules::laterHalf(laterSplit);
    const SeriesRules::Series laterAfter = SeriesRules::movedLaterHalf(laterSplit);
    const MovedPlaces places(laterBefore, laterAfter, originalsOf(exceptions, false));
    plan.rules = laterAfter;
    plan.rulesBefore = laterBefore;
    const EventDraft laterDraft = withTimes(edit.changed, laterTimes);
    plan.shape = SeriesShape{laterDraft, SeriesMove::spanOf(laterTimes, edit.moveZone), laterAfter.zone};
    const EventDraft later = withSeriesProperties(laterDraft, edit.series);
    plan.body =
        withSeriesLook(jsonObject(GoogleCalendarAPI::makeEventBody(later, laterAfter.lines)), edit.series);
    if (!later.isAllDay) {
        const QJsonObject times = MirrorPlanner::googleEventTimes(later, plan.shape.zone);
        plan.body.insert(QStringLiteral("start"), times.value(QStringLiteral("start")));
        plan.body.insert(QStringLiteral("end"), times.value(QStringLiteral("end")));
    }
    plan.body = withStoredReminderMethods(plan.body, edit.reminders);
    // The later half's identifier is chosen here, so that a series Google made although its answer was
    // lost is found again (a second one would double every later occurrence).
    plan.body.insert(QStringLiteral("id"), GoogleCalendarAPI::newEventId());
    // What the later half's occurrences are to be beside it: its first as the user made it, where that is
    // not simply the later half, and every later occurrence with values of its own at its new place.
    const Wanted first = editedOccurrence(edit.sent, split.newStart, instances, edit.slot, edit.reminders);
    const bool firstOwn = !changedFields(userFields(laterDraft), first.draft).isEmpty();
    const std::optional<OldRecord> firstRecord = editedRecord(edit, instances);
    if (firstOwn || firstRecord) {
        plan.carrying.append({first, firstOwn, firstRecord});
    }
    placeExceptions(exceptions, places, laterAfter, edit.before, plan.shape, plan.carrying, plan.notKept);
    return plan;
}

}  // namespace GoogleSeriesChange
