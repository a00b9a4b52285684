// Changing a Google series from one of its occurrences: every occurrence ("All events"), or the
// occurrence and the later ones ("This and following", which splits the series in two). The occurrences
// that Google keeps apart from the rules (deleted ones, and those with values of their own) go with the
// change to the occurrences of the same rank. Nothing here throws: failures end in `errorMessage`.
#include "foundation/app_time_zone.h"
#include "foundation/clock.h"
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "logic/mirror_planner.h"
#include "logic/series_move.h"
#include "logic/series_rules.h"
#include "logic/stored_event_changes.h"
#include "services/calendar_api_error.h"
#include "services/google_calendar_api.h"
#include "services/google_calendar_json.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"
#include "state/event_write_support.h"
#include "state/google_event_deletion.h"
#include "state/google_series_exceptions.h"
#include "state/google_series_placing.h"
#include "state/google_write_results.h"
#include "state/pending_google_writes.h"

#include <QJsonArray>

#include <algorithm>

using namespace EventWrites;
using namespace GoogleSeriesExceptions;

namespace {

const QString kRecurrence = QStringLiteral("recurrence");
// How far before a split the series' occurrences are read for exceptions moved there from after it.
constexpr int kExceptionReach = 366;
// How often a write of the series is sent while no answer comes.
constexpr int kAnswerAttempts = 3;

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

// EXDATE lines of the series' own form for these original starts.
QStringList exclusionLines(const QList<QDateTime>& originals, bool allDay, const QTimeZone& zone) {
    QStringList lines;
    for (const QDateTime& original : originals) {
        lines.append(allDay
                         ? QStringLiteral("EXDATE;VALUE=DATE:") +
                               original.toTimeZone(zone).toString(QStringLiteral("yyyyMMdd"))
                         : QStringLiteral("EXDATE;TZID=") + QString::fromUtf8(zone.id()) + QLatin1Char(':') +
                               original.toTimeZone(zone).toString(QStringLiteral("yyyyMMdd'T'HHmmss")));
    }
    return lines;
}

// The original starts of the exceptions that were deleted (`cancelled`), or of those that were not.
QList<QDateTime> originalsOf(const QList<Exception>& exceptions, bool cancelled) {
    QList<QDateTime> originals;
    for (const Exception& exception : exceptions) {
        if (exception.cancelled == cancelled) {
            originals.append(exception.original);
        }
    }
    return originals;
}

// Where the occurrences of a series go when it changes: each to the changed series' occurrence of the
// same rank.
class RankPlaces {
public:
    RankPlaces(const SeriesRules::Series& before, const SeriesRules::Series& after,
               const QList<QDateTime>& originals)
        : m_originals(originals), m_places(SeriesRules::sameRankStarts(before, after, originals)) {}

    // Nothing where the changed series has no occurrence of that rank.
    [[nodiscard]] std::optional<QDateTime> of(const QDateTime& original) const {
        const qsizetype index = m_originals.indexOf(original);
        return index >= 0 ? m_places.value(index) : std::nullopt;
    }

private:
    QList<QDateTime> m_originals;
    QList<std::optional<QDateTime>> m_places;
};

// What each exception with values of its own is to be at its place in the changed series `after`; one
// that the changed series has no occurrence for cannot keep them.
void placeExceptions(const QList<Exception>& exceptions, const RankPlaces& places, const SeriesShape& before,
                     const SeriesShape& after, QList<Wanted>& wanted, QList<NamedFailure>& notKept) {
    for (const Exception& exception : exceptions) {
        if (exception.cancelled) {
            continue;  // the rules exclude it
        }
        if (const std::optional<QDateTime> place = places.of(exception.original)) {
            wanted.append(wantedAt(exception, *place, before, after));
        } else {
            notKept.append({titledDayText(exception.shown.summary, exception.shown.start),
                            std::make_exception_ptr(CalendarAPIError::http(404, QString()))});
        }
    }
}

// The occurrence the user changed, as the user made it, at `place` in the changed series; its alerts
// keep the methods its record (the instance at `slot`), else the series, holds.
Wanted editedOccurrence(const EventDraft& sent, const QDateTime& place,
                        const QList<GoogleCalendarAPI::GEvent>& instances, const QDateTime& slot,
                        const std::optional<GoogleCalendarAPI::GReminders>& seriesReminders) {
    Wanted edited;
    edited.place = place;
    edited.draft = userFields(sent);
    edited.named = titledDayText(sent.summary, sent.start);
    edited.reminders = seriesReminders;
    for (const GoogleCalendarAPI::GEvent& instance : instances) {
        if (originalStartOf(instance) == slot && instance.reminders) {
            edited.reminders = instance.reminders;
        }
    }
    return edited;
}

// Deletes an exception record of the old series, so that it does not show beside the later half;
// one already gone is fine.
QCoro::Task<> deleteOldException(GoogleCalendarAPI& api, QString account, QString calendarId, QString id) {
    const GoogleEventDeletion deletion = co_await deleteGoogleEvent(api, account, calendarId, id);
    if (deletion.failure) {
        std::rethrow_exception(deletion.failure);
    }
}

// A split that stopped after the series may have been cut and before its later half was made: the
// series gets its rules back, or the later occurrences would be gone. `cutStands`: Google answered the
// cut (the later half was refused); otherwise the cut got no answer. The message says what Google holds
// as far as its answers tell: nothing of the split (the rules are back after a cut that stood), a series
// that ends before `splitDay` without its later half (the rules were refused back), or, where an answer
// is missing, that it is not known whether the series was cut.
QCoro::Task<EventWriteOutcome> unfinishedSplit(AppState& state, PendingGoogleWrites::Write& pending,
                                               QString account, QString seriesPath, QStringList rules,
                                               std::exception_ptr failure, bool cutStands, QString splitDay) {
    std::exception_ptr restoreFailure;
    try {
        const QJsonObject body{{kRecurrence, QJsonArray::fromStringList(rules)}};
        co_await patchEvent(state.calendarAPI(), account, seriesPath, {}, body);
    } catch (...) {
        restoreFailure = std::current_exception();
    }
    const bool restored = !restoreFailure;
    if (cutStands && restored) {
        state.errorMessage = writeFailureMessage(failure);
    } else if (cutStands && !OAuthManager::isNetworkError(restoreFailure)) {
        SyncLog::log(QStringLiteral("繰り返しを戻せませんでした: ") + errorDescription(restoreFailure));
        state.errorMessage =
            Lf(QStringLiteral("繰り返しは %1$@ の前で終わりましたが、以降の予定は作成されませんでした。%2$@"),
               QStringLiteral("The series now ends before %1$@, but the following events were not created. "
                              "%2$@"),
               splitDay, writeRefusalReason(failure));
    } else {
        if (restoreFailure) {
            SyncLog::log(QStringLiteral("繰り返しを戻せませんでした: ") + errorDescription(restoreFailure));
        }
        state.errorMessage = Lf(
            QStringLiteral("Google から応答がなかったため、繰り返しが %@ の前で終わったかどうかわかりません。"
                           "Google にある内容を読み込み直しました。"),
            QStringLiteral("Google did not answer, so it is not known whether the series now ends before "
                           "%@. The calendar has been reloaded with what Google holds."),
            splitDay);
    }
    pending.failed();
    co_await state.refresh(true);
    co_return (restored && cutStands) ? EventWriteOutcome::nothing() : EventWriteOutcome::part();
}

// The series as an event of its own (its title, notes, place, alerts and guests, its first times);
// nothing when it does not read as one.
std::optional<EventDraft> ownDraftOf(const QJsonObject& series, const CalendarEvent& occurrence) {
    CalendarInfo calendar;
    calendar.id = occurrence.calendarId;
    const std::optional<CalendarEvent> event = GoogleCalendarAPI::makeCalendarEvent(
        GoogleCalendarJson::decodeEvent(compactJson(series)), occurrence.accountEmail, calendar);
    return event ? std::optional<EventDraft>(draftFromEvent(*event)) : std::nullopt;
}

// What a change of the whole series, or of its later half, made from one occurrence writes: the
// series' own values, with what the user changed in this editor or drag over them (an alert chosen in
// place of the one the series shows, in the series' kind), at the series' own times. The rest (the repeat
// choice, the meeting and properties asked for) is the sent draft's. What the occurrence has of its own stays
// with it.
EventDraft seriesWithUsersChanges(const EventDraft& loaded, const EventDraft& sent, const EventDraft& own) {
    return withTimes(draftOverSeries(loaded, sent, own, appTimeZone()), timesOf(own));
}

// Whether the series as Google holds it now is what the change meant it to be: its fields (only its
// times, for `timesOnly`) and its rules.
bool seriesHolds(const QJsonObject& now, const CalendarEvent& occurrence, const EventDraft& wanted,
                 const QStringList& rules, bool timesOnly) {
    QStringList nowRules;
    for (const QJsonValue& line : now.value(kRecurrence).toArray()) {
        nowRules.append(line.toString());
    }
    const std::optional<EventDraft> held = ownDraftOf(now, occurrence);
    if (!held || nowRules != rules) {
        return false;
    }
    return timesOnly ? timesOf(*held) == timesOf(wanted) : userFields(*held) == userFields(wanted);
}

// The message for occurrences that could not keep what they have of their own after the series (or its
// later half from `from`) was written.
QString occurrencesNotKeptMessage(const QList<NamedFailure>& failures, const std::optional<QDateTime>& from) {
    const NamedFailures named = namedWithReasons(failures);
    if (from) {
        return Lf(QStringLiteral("%1$@ 以降の予定は変更しましたが、以下の予定は個別の内容を保てませんでした: "
                                 "%2$@。%3$@"),
                  QStringLiteral("The events from %1$@ on were changed, but these events could not keep "
                                 "what they have of their own: %2$@. %3$@"),
                  seriesDayText(*from), named.items, named.sharedReason)
            .trimmed();
    }
    return Lf(QStringLiteral(
                  "すべての予定を変更しましたが、以下の予定は個別の内容を保てませんでした: %1$@。%2$@"),
              QStringLiteral("All events were changed, but these events could not keep what they have of "
                             "their own: %1$@. %2$@"),
              named.items, named.sharedReason)
        .trimmed();
}

}  // namespace

QCoro::Task<EventWriteOutcome> AppState::updateGoogleSeries(CalendarEvent event, EventDraft sent,
                                                            RepeatScope scope,
                                                            GoogleCalendarAPI::QueryItems query,
                                                            bool timesOnly,
                                                            PendingGoogleWrites::Write pending) {
    GoogleCalendarAPI& api = calendarAPI();
    const QString& account = event.accountEmail;
    const QString seriesId = *event.recurringEventId;
    const QString seriesPath = GoogleCalendarAPI::eventPath(event.calendarId, seriesId);
    // What the user changed: the draft against the event as loaded.
    const EventDraft loadedDraft = draftFromEvent(event);
    std::exception_ptr failure;
    QJsonObject series;
    GoogleCalendarAPI::RawEvent raw;
    std::optional<EventDraft> seriesOwn;
    try {
        series = co_await api.getEventJson(account, event.calendarId, seriesId);
        raw = GoogleCalendarAPI::readRawEvent(compactJson(series), Clock::shared().now());
        seriesOwn = ownDraftOf(series, event);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_return co_await failedWrite(failure);
    }
    // Every series write is meant for the series as just read.
    const std::optional<QString> seriesEtag = etagOf(compactJson(series));
    const std::optional<GoogleCalendarAPI::GReminders> seriesReminders =
        GoogleCalendarJson::decodeEvent(compactJson(series)).reminders;
    const QTimeZone zone = seriesRulesZone(series, raw.isAllDay);
    // The series takes what the user changed over its own values, and moves as far as the occurrence
    // moved, in its own length and kind unless the user changed the occurrence's (SeriesMove): an
    // occurrence changed on its own before keeps the rest of what it has.
    const EventDraft own = seriesOwn.value_or(loadedDraft);
    const EventDraft changed = seriesWithUsersChanges(loadedDraft, sent, own);
    const SeriesMove::Span seriesSpan = SeriesMove::spanOf({raw.start, raw.end, raw.isAllDay}, zone);
    const SeriesShape before{own, seriesSpan, zone};
    const SeriesMove::Times loadedTimes = timesOf(loadedDraft);
    const SeriesMove::Times sentTimes = timesOf(sent);
    // Where the series' rules place the occurrence.
    const QDateTime slot = event.originalStartTime.value_or(event.start);
    // The days an occurrence made all-day lands on are those the application shows; a timed move keeps
    // the wall-clock times of the series' own zone.
    const QTimeZone moveZone = sentTimes.isAllDay ? appTimeZone() : zone;
    // Whether the edited occurrence showed values of its own.
    const bool occurrenceHadOwn =
        ownFields(userFields(loadedDraft), userFields(occurrenceOf(before, slot))).any();

    if (scope == RepeatScope::allEvents) {
        const std::optional<SeriesMove::Times> movedSlot =
            SeriesMove::movedOccurrence(slot, seriesSpan, loadedTimes, sentTimes, moveZone);
        // The occurrences Google keeps apart from the rules are read before the series moves: under
        // their original starts, they no longer stand for any occurrence once it has.
        QList<Exception> exceptions;
        QList<GoogleCalendarAPI::GEvent> instances;
        if (movedSlot) {
            try {
                instances = co_await api.listInstances(account, event.calendarId, seriesId, raw.start, true);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                co_return co_await failedWrite(failure);
            }
            exceptions = exceptionsAmong(instances, account, event.calendarId, before);
            exceptions.removeIf([&slot](const Exception& exception) { return exception.original == slot; });
        }
        // The rules say where the series went in their own form; the deleted occurrences go with them as
        // exclusions, which the move takes to the occurrences of their rank.
        SeriesRules::Series seriesBefore{raw.recurrence, raw.start, raw.isAllDay, zone};
        seriesBefore.lines.append(exclusionLines(originalsOf(exceptions, true), raw.isAllDay, zone));
        const std::optional<SeriesRules::Series> movedRules =
            movedSlot ? SeriesRules::checkedMovedSeries(seriesBefore, slot, movedSlot->start,
                                                        movedSlot->isAllDay, appTimeZone())
                      : seriesBefore;
        if (!movedRules) {
            co_return co_await failedWrite(std::make_exception_ptr(SeriesRules::SeriesMoveRefusal()));
        }
        const SeriesRules::Series& seriesAfter = *movedRules;
        const SeriesMove::Span span = movedSlot ? SeriesMove::spanOf(*movedSlot, moveZone) : seriesSpan;
        const EventDraft forSeries =
            movedSlot
                ? withTimes(changed, SeriesMove::occurrenceAt(seriesAfter.start, span, seriesAfter.zone))
                : changed;
        const SeriesShape after{forSeries, span, seriesAfter.zone};
        const RankPlaces places(seriesBefore, seriesAfter, originalsOf(exceptions, false) << slot);
        const QStringList& rules = seriesAfter.lines;
        QJsonObject body = timesOnly ? QJsonObject() : changedFields(own, forSeries);
        body.remove(kRecurrence);
        if (movedSlot) {
            const QJsonObject times = MirrorPlanner::googleEventTimes(forSeries, after.zone);
            body.insert(QStringLiteral("start"), times.value(QStringLiteral("start")));
            body.insert(QStringLiteral("end"), times.value(QStringLiteral("end")));
        }
        if (rules != raw.recurrence) {
            body.insert(kRecurrence, QJsonArray::fromStringList(rules));
        }
        body = withStoredReminderMethods(body, seriesReminders);

        // The occurrence itself, at its new place: what the user made it, where that is not simply the
        // changed series (or where it had values of its own that the change did not reach).
        QList<Wanted> wanted;
        const QDateTime occurrencePlace = movedSlot ? places.of(slot).value_or(movedSlot->start) : slot;
        const Wanted edited = editedOccurrence(sent, occurrencePlace, instances, slot, seriesReminders);
        const bool editedOwn =
            !changedFields(userFields(occurrenceOf(after, occurrencePlace)), edited.draft).isEmpty();
        if (editedOwn || occurrenceHadOwn) {
            wanted.append(edited);
        }
        QList<NamedFailure> notKept;
        placeExceptions(exceptions, places, before, after, wanted, notKept);
        const bool othersPlain = movedSlot && !exceptions.isEmpty();
        if (!wanted.isEmpty() || othersPlain) {
            pending.sentFirstOfSeveral();  // the series, then its occurrences
        }

        // Sent again while no answer comes; refused because the series changed (412), it counts as made
        // when the series holds what was sent (a try without an answer, or a repeat of the network layer
        // after a dropped connection, made it).
        QByteArray answer;
        bool made = false;
        for (int attempt = 0; attempt < kAnswerAttempts && !made; ++attempt) {
            failure = nullptr;
            try {
                answer = co_await patchEvent(api, account, seriesPath, query, body, seriesEtag);
                made = true;
            } catch (...) {
                failure = std::current_exception();
            }
            if (!made && !OAuthManager::isNetworkError(failure)) {
                break;
            }
        }
        if (!made && (hasStatus(failure, 412) || OAuthManager::isNetworkError(failure))) {
            try {
                const QJsonObject now = co_await api.getEventJson(account, event.calendarId, seriesId);
                made = seriesHolds(now, event, forSeries, rules, timesOnly);
            } catch (...) {
            }
        }
        if (!made) {
            co_return co_await failedWrite(failure);
        }
        failure = nullptr;
        lastUndo = std::nullopt;
        const QList<NamedFailure> notPlaced = co_await placeOccurrences(
            api, account, event.calendarId, seriesId, after, wanted, seriesAfter.start, othersPlain);
        notKept.append(notPlaced);
        if (notKept.isEmpty()) {
            pending.done();
        } else {
            errorMessage = occurrencesNotKeptMessage(notKept, std::nullopt);
            pending.failed();
        }
        const QStringList written{seriesId};
        co_await showWrittenSeries(account, event.calendarId, written);
        co_await refresh(true);
        // The series stands, but an occurrence may show without what it had of its own.
        co_return notKept.isEmpty() ? EventWriteOutcome::all() : EventWriteOutcome::part();
    }

    // This and the following occurrences: the series ends before the occurrence's original start, and
    // a new series begins there with the series' own values and the user's change, moved as far as the
    // occurrence was; the occurrence, when it has values of its own, keeps them as the later half's first.
    const SeriesMove::Times laterTimes =
        SeriesMove::movedOccurrence(slot, seriesSpan, loadedTimes, sentTimes, moveZone)
            .value_or(SeriesMove::occurrenceAt(slot, seriesSpan, zone));
    SeriesRules::Split split;
    split.lines = raw.recurrence;
    split.seriesStart = raw.start;
    split.seriesAllDay = raw.isAllDay;
    split.zone = zone;
    split.splitStart = slot;
    split.newStart = laterTimes.start;
    split.newAllDay = laterTimes.isAllDay;
    const QString splitDay = seriesDayText(split.splitStart);
    // The series' exceptions from the split on, read before it is cut: Google keeps them as records of
    // their own, not as rule lines, so they would not pass to the later half by themselves.
    QList<GoogleCalendarAPI::GEvent> instances;
    try {
        // From a year before: an exception may have been moved to before the split.
        instances = co_await api.listInstances(account, event.calendarId, seriesId,
                                               split.splitStart.addDays(-kExceptionReach), true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_return co_await failedWrite(failure);
    }
    QList<Exception> exceptions = exceptionsAmong(instances, account, event.calendarId, before);
    // The occurrence at the split is the later half's first, which the split itself makes.
    exceptions.removeIf(
        [&split](const Exception& exception) { return exception.original <= split.splitStart; });
    // The later half says in its rules' own form where it went; the deleted occurrences go with them as
    // exclusions, which the move takes to the occurrences of their rank, and every occurrence with values
    // of its own goes to the later half's occurrence of its rank.
    SeriesRules::Split laterSplit = split;
    laterSplit.lines.append(exclusionLines(originalsOf(exceptions, true), raw.isAllDay, zone));
    const SeriesRules::Series laterBefore = SeriesRules::laterHalf(laterSplit);
    SeriesRules::Series laterAfter;
    try {
        laterAfter = SeriesRules::movedLaterHalf(laterSplit);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_return co_await failedWrite(failure);
    }
    const QStringList& laterLines = laterAfter.lines;
    const RankPlaces places(laterBefore, laterAfter, originalsOf(exceptions, false));
    const EventDraft laterDraft = withTimes(changed, laterTimes);
    const SeriesShape laterShape{laterDraft, SeriesMove::spanOf(laterTimes, moveZone), laterAfter.zone};
    const EventDraft later = withSeriesProperties(laterDraft, series);
    QJsonObject laterBody =
        withSeriesLook(jsonObject(GoogleCalendarAPI::makeEventBody(later, laterLines)), series);
    if (!later.isAllDay) {
        const QJsonObject times = MirrorPlanner::googleEventTimes(later, laterShape.zone);
        laterBody.insert(QStringLiteral("start"), times.value(QStringLiteral("start")));
        laterBody.insert(QStringLiteral("end"), times.value(QStringLiteral("end")));
    }
    laterBody = withStoredReminderMethods(laterBody, seriesReminders);
    // What the later half's occurrences are to be beside it: its first as the user made it, where that is
    // not simply the later half, and every later occurrence with values of its own at its new place.
    QList<Wanted> wanted;
    const Wanted first = editedOccurrence(sent, split.newStart, instances, slot, seriesReminders);
    if (!changedFields(userFields(laterDraft), first.draft).isEmpty()) {
        wanted.append(first);
    }
    QList<NamedFailure> notKept;
    placeExceptions(exceptions, places, before, laterShape, wanted, notKept);
    // The later half's identifier is chosen here, so that a series Google made although its answer was
    // lost is found again (a second one would double every later occurrence).
    laterBody.insert(QStringLiteral("id"), GoogleCalendarAPI::newEventId());
    // The series is cut first. A try without an answer is sent again: one that reached Google late then
    // finds the series changed and is refused, and a repeat refused so finds the cut already made.
    const QJsonArray cutLines = QJsonArray::fromStringList(SeriesRules::earlierSeriesRules(split));
    QJsonObject cutBody;
    cutBody.insert(kRecurrence, cutLines);
    bool cut = false;
    // From the cut on, the later half must follow: a quit lets the split end first.
    pending.sentFirstOfSeveral();
    for (int attempt = 0; attempt < kAnswerAttempts; ++attempt) {
        failure = nullptr;
        try {
            co_await patchEvent(api, account, seriesPath, {}, cutBody, seriesEtag);
            cut = true;
        } catch (...) {
            failure = std::current_exception();
        }
        if (cut || !OAuthManager::isNetworkError(failure)) {
            break;
        }
    }
    if (!cut && (hasStatus(failure, 412) || OAuthManager::isNetworkError(failure))) {
        // A try without an answer, or the network layer's repeat after a dropped connection, may be what
        // changed the series.
        try {
            const QJsonObject now = co_await api.getEventJson(account, event.calendarId, seriesId);
            cut = now.value(kRecurrence).toArray() == cutLines;
        } catch (...) {
        }
    }
    if (!cut) {
        if (OAuthManager::isNetworkError(failure)) {
            // Still no answer: the series may have been cut all the same.
            co_return co_await unfinishedSplit(*this, pending, account, seriesPath, raw.recurrence, failure,
                                               false, splitDay);
        }
        co_return co_await failedWrite(failure);  // refused: nothing of the split was written
    }
    lastUndo = std::nullopt;
    // The cut stands (a refusal of a repeat that found it made is no failure of the split).
    failure = nullptr;
    // Then the later half, under the identifier chosen for it, until an answer tells whether it was made.
    QByteArray answer;
    try {
        answer = co_await postEventBody(api, account, event.calendarId, laterBody, query, kAnswerAttempts);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && OAuthManager::isNetworkError(failure)) {
        // The later half may still reach Google: giving the series its rules back could double every
        // later day. The series stays cut; the reload shows what Google holds.
        errorMessage = L(QStringLiteral("繰り返しをこの予定の前で終えましたが、以降の予定が作られたかどうか "
                                        "Google から応答がありませんでした。"),
                         QStringLiteral("The series was ended before this event, but Google did not answer "
                                        "whether the following events were created."));
        pending.failed();
        co_await refresh(true);
        co_return EventWriteOutcome::part();
    }
    if (failure) {
        co_return co_await unfinishedSplit(*this, pending, account, seriesPath, raw.recurrence, failure, true,
                                           splitDay);
    }
    const std::optional<QString> laterId = jsonResponseId(answer);
    if (laterId) {
        const QList<NamedFailure> notPlaced = co_await placeOccurrences(
            api, account, event.calendarId, *laterId, laterShape, wanted, split.newStart, false);
        notKept.append(notPlaced);
    }
    // The old series' records of occurrences moved on their own would show beside the later half.
    QList<std::pair<QString, QString>> oldRecords;  // id, named
    if (event.originalStartTime && *event.originalStartTime != event.start) {
        oldRecords.append({event.id, titledDayText(event.summary, event.start)});
    }
    for (const Exception& exception : std::as_const(exceptions)) {
        if (!exception.cancelled && exception.shown.start != exception.original) {
            oldRecords.append({exception.id, titledDayText(exception.shown.summary, exception.shown.start)});
        }
    }
    for (const auto& [id, named] : std::as_const(oldRecords)) {
        try {
            co_await deleteOldException(api, account, event.calendarId, id);
        } catch (...) {
            notKept.append({named, std::current_exception()});
        }
    }
    if (notKept.isEmpty()) {
        pending.done();
    } else {
        errorMessage = occurrencesNotKeptMessage(notKept, split.splitStart);
        pending.failed();
    }
    QStringList written{seriesId};
    if (laterId) {
        written.append(*laterId);
    }
    co_await showWrittenSeries(account, event.calendarId, written);
    co_await refresh(true);
    // Both halves stand, but a moved or stray occurrence may show twice or at its old time.
    co_return notKept.isEmpty() ? EventWriteOutcome::all(laterId) : EventWriteOutcome::part(laterId);
}
