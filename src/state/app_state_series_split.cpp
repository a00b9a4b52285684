// Changing an occurrence of a Google series and the later ones ("This and following"): the series is cut
// before it and its later half made.
#include "foundation/app_time_zone.h"
#include "foundation/clock.h"
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "logic/series_move.h"
#include "logic/series_rules.h"
#include "services/google_calendar_api.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"
#include "state/carried_occurrences.h"
#include "state/event_write_support.h"
#include "state/google_series_carrying.h"
#include "state/google_series_change.h"
#include "state/google_series_entries.h"
#include "state/google_series_meanwhile.h"
#include "state/google_series_plans.h"
#include "state/google_write_results.h"
#include "state/pending_google_writes.h"
#include "state/removed_old_records.h"

#include <QJsonArray>

#include <tuple>
#include <utility>

using namespace EventWrites;
using namespace GoogleSeriesCarrying;
using namespace GoogleSeriesExceptions;

namespace GoogleSeriesChange {

namespace {

// How far before a split the series' occurrences are read for exceptions moved there from after it.
constexpr int kExceptionReach = 366;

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

}  // namespace

QCoro::Task<EventWriteOutcome> changeFollowing(AppState& state, PendingGoogleWrites::Write& pending,
                                               const SeriesEdit& edit, QList<CarriedOccurrence> waiting) {
    GoogleCalendarAPI& api = state.calendarAPI();
    const QString splitDay = seriesDayText(edit.slot);
    // The series' exceptions from the split on, read before it is cut: Google keeps them as records of
    // their own, not as rule lines, so they would not pass to the later half by themselves. From a year
    // before: an exception may have been moved to before the split.
    QList<Exception> exceptions;
    QList<GoogleCalendarAPI::GEvent> instances;
    std::exception_ptr failure;
    const QDateTime readAt = Clock::shared().now();
    try {
        std::tie(exceptions, instances) =
            co_await readExceptions(api, edit, edit.slot.addDays(-kExceptionReach));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_return co_await state.failedWrite(failure);
    }
    const QSet<QString> records = recordsAmong(exceptions);
    // The occurrence at the split is the later half's first, which the split itself makes.
    exceptions.removeIf([&edit](const Exception& exception) { return exception.original <= edit.slot; });
    // Records this application removed once are no deletions for the later half to keep.
    (void)takeRemovedRecords(
        exceptions, RemovedOldRecords::of(state).ofSeries(edit.account(), edit.calendarId(), edit.seriesId));
    const QList<Leftover> leftovers = leftoversAmong(exceptions, waiting);
    LaterHalfPlan plan;
    try {
        plan = planLaterHalf(edit, exceptions, instances);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_return co_await state.failedWrite(failure);  // nothing written: the rules cannot say the move
    }
    plan.carrying.append(takenOver(leftovers, plan.carrying));

    // The old series' records after the cut would show beside the later half: they go once their
    // occurrences are at their places in it.
    const SeriesRules::Series cutSeries{SeriesRules::earlierSeriesRules(plan.split), edit.raw.start,
                                        edit.raw.isAllDay, edit.zone};
    Target target = targetOf(edit, plan.shape);
    target.seriesId = plan.body.value(QStringLiteral("id")).toString();
    target.rules = plan.rules;
    target.rulesOfOld = cutSeries;
    target.oldAfter = edit.before;  // the cut leaves the earlier half's values as they were
    target.sameSeries = false;

    // The series is cut first; from then on the later half must follow: a quit lets the split end first.
    // A try that reached Google late finds the series changed and is refused, and a repeat refused so
    // finds the cut already made.
    pending.sentFirstOfSeveral();
    ChangeEntries kept = keepWhileWriting(state, plan.carrying, target, leftovers.size());
    const QJsonArray& cutLines = plan.cutLines;
    // (No braced lists inside a co_await expression: GCC 12 cannot compile them.)
    QJsonObject cutBody;
    cutBody.insert(kRecurrence, cutLines);
    const auto cutHolds = [&cutLines](const QJsonObject& now) {
        return now.value(kRecurrence).toArray() == cutLines;
    };
    const SeriesWritten cut = co_await writeSeries(api, edit, {}, cutBody, cutHolds);
    failure = cut.failure;
    if (failure) {
        seriesNotWritten(state, kept.carried, std::exception_ptr());  // no later half was asked for
    }
    if (failure && OAuthManager::isNetworkError(failure)) {
        // Still no answer: the series may have been cut all the same.
        co_return co_await unfinishedSplit(state, pending, edit.account(), edit.seriesPath,
                                           edit.raw.recurrence, failure, false, splitDay);
    }
    if (failure) {
        co_return co_await state.failedWrite(failure);  // refused: nothing of the split was written
    }
    state.lastUndo = std::nullopt;
    // Then the later half, under the identifier chosen for it, until an answer tells whether it was made.
    QByteArray answer;
    try {
        answer = co_await postEventBody(api, edit.account(), edit.calendarId(), plan.body, edit.query,
                                        kAnswerAttempts);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Without an answer the later half may stand: the next sync finds out.
        seriesNotWritten(state, kept.carried, failure);
    }
    if (failure && OAuthManager::isNetworkError(failure)) {
        // The later half may still reach Google: giving the series its rules back could double every
        // later day. The series stays cut; the reload shows what Google holds.
        state.errorMessage =
            L(QStringLiteral("繰り返しをこの予定の前で終えましたが、以降の予定が作られたかどうか "
                             "Google から応答がありませんでした。"),
              QStringLiteral("The series was ended before this event, but Google did not answer "
                             "whether the following events were created."));
        pending.failed();
        co_await state.refresh(true);
        co_return EventWriteOutcome::part();
    }
    if (failure) {
        co_return co_await unfinishedSplit(state, pending, edit.account(), edit.seriesPath,
                                           edit.raw.recurrence, failure, true, splitDay);
    }
    const std::optional<QString> laterId = AppState::jsonResponseId(answer);
    Ends ends;
    if (laterId) {
        QList<CarriedOccurrence> entries = seriesStands(state, std::move(kept), leftovers);
        const ReadBefore read{edit.seriesId, edit.slot,   records,    cutSeries, plan.rulesBefore,
                              plan.rules,    edit.before, plan.shape, readAt};
        const ChangedMeanwhile meanwhile = co_await changedMeanwhile(api, edit, read, plan.carrying);
        entries.append(keepFoundAfterWriting(state, meanwhile.carrying, target));
        Target made = target;
        made.seriesId = *laterId;
        const QHash<QString, std::optional<QString>> nothingToRestore;
        ends = co_await carryToPlaces(api, CarriedOccurrences::of(state), entries, made, nothingToRestore);
        ends.keptElsewhere = meanwhile.keptElsewhere + ends.keptElsewhere;
    } else {
        seriesNotWritten(state, kept.carried, std::exception_ptr());
    }
    ends.notKept = plan.notKept + ends.notKept;
    co_return co_await finishSeriesChange(state, pending, edit, ends, edit.slot, laterId);
}

}  // namespace GoogleSeriesChange
