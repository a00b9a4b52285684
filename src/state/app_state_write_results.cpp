// What the state shows right after a Google write: the written event at once, or why the write failed.
#include "foundation/app_error.h"
#include "foundation/date_formatting.h"
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "logic/event_merge.h"
#include "services/calendar_api_error.h"
#include "services/google_calendar_api.h"
#include "services/google_calendar_json.h"
#include "services/network_error.h"
#include "services/oauth_error.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"
#include "state/carried_occurrences.h"
#include "state/event_write_support.h"
#include "state/google_write_results.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

using namespace EventWrites;

namespace {

// Why a Google write was not carried out, as far as the message to the user tells them apart.
enum class WriteFailure {
    unreadable,   // Google's answer (or the token's) could not be read
    readOnly,     // 403, but for a rate or usage limit
    notFound,     // 404
    busy,         // 429, 5xx and a 403 for a rate limit
    usageLimit,   // 403 for the calendar's usage limit: later, not in a moment
    refused,      // any other status
    unanswered,   // the request went out and no answer came
    unreachable,  // the request did not go out
    other,        // not Google's: the error's own description
};

// Google answers 403 also when a rate limit is reached; that calls for trying again later, as 429 does.
bool isRateLimit(const CalendarAPIError& error) {
    const QStringList reasons = error.reasons();
    return reasons.contains(QLatin1String("rateLimitExceeded")) ||
           reasons.contains(QLatin1String("userRateLimitExceeded"));
}

// Google answers 403 also when the calendar's usage limits are reached (too many events made or
// changed); those are lifted after a while.
bool isUsageLimit(const CalendarAPIError& error) {
    const QStringList reasons = error.reasons();
    return reasons.contains(QLatin1String("quotaExceeded")) ||
           reasons.contains(QLatin1String("dailyLimitExceeded"));
}

// Rethrows the stored exception to match it by type. The pointer must not be null, since
// std::rethrow_exception has no defined behaviour for that, so callers that may hold an empty one
// test it first. Nothing is logged here, which lets a caller ask for the kind as often as it
// needs.
WriteFailure kindOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CalendarAPIError& error) {
        // An API error of another kind than http is put down as an unreadable answer before its
        // status is looked at.
        if (error.kind() != CalendarAPIError::Kind::http) {
            return WriteFailure::unreadable;
        }
        const int status = error.status();
        if (status == 403) {
            // A 403 is told apart by the reasons in its body. The rate limit is tested first, so
            // an answer listing both rateLimitExceeded and quotaExceeded counts as busy; one with
            // none of the four known reasons counts as a read-only calendar.
            if (isRateLimit(error)) {
                return WriteFailure::busy;
            }
            return isUsageLimit(error) ? WriteFailure::usageLimit : WriteFailure::readOnly;
        }
        if (status == 404) {
            return WriteFailure::notFound;
        }
        // A 503 is busy, while a 400, 409, 410 or 412 falls through to refused. failedEventWrite
        // picks out 410 and 412 before it asks for a message, so they get their own texts there.
        if (status == 429 || status >= 500) {
            return WriteFailure::busy;
        }
        return WriteFailure::refused;
    } catch (const NetworkError& error) {
        // Only these two kinds mean that the request may have reached Google. Any other kind,
        // including one added later, ends as unreachable, whose message states firmly that the
        // change was not saved.
        const bool sent = error.kind() == NetworkError::Kind::timedOut ||
                          error.kind() == NetworkError::Kind::connectionLost;
        return sent ? WriteFailure::unanswered : WriteFailure::unreachable;
    } catch (...) {
        return WriteFailure::other;
    }
}

// Also writes Google's status and answer, or the network's failure, to the sync log.
WriteFailure classify(const std::exception_ptr& failure) {
    // Each call writes at most one line to the log, and none for exceptions of other types. Code
    // that only needs to decide something should call kindOf, or the same failure is logged again.
    try {
        std::rethrow_exception(failure);
    } catch (const NetworkError& error) {
        SyncLog::log(QStringLiteral("書き込み失敗: ") + error.description() + QLatin1Char(' ') +
                     error.detail());
    } catch (const CalendarAPIError& error) {
        SyncLog::log(QStringLiteral("書き込み失敗: ") + error.description());
    } catch (...) {
    }
    return kindOf(failure);
}

}  // namespace

bool wentUnanswered(const std::exception_ptr& failure) {
    // An empty pointer stands for a write that succeeded and gives false; the test also keeps
    // kindOf from rethrowing null.
    return failure && kindOf(failure) == WriteFailure::unanswered;
}

// Tells whether the same write could succeed at another time without being altered. No failure at
// all gives false.
bool worthTryingLater(const std::exception_ptr& failure) {
    if (!failure) {
        return false;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const OAuthError&) {
        // Any OAuthError counts as worth another try, whatever kind the switch below would have
        // given it.
        return true;
    } catch (...) {
    }
    switch (kindOf(failure)) {
        case WriteFailure::busy:
        case WriteFailure::usageLimit:
        case WriteFailure::unanswered:
        case WriteFailure::unreachable:
            return true;
        default:
            // Unreadable, read-only, not found, refused and other failures end here. A plain 404
            // or 400 would meet the same answer again, so these give true only when the sign-in
            // grant is what failed.
            return OAuthManager::isInvalidGrant(failure);
    }
}

namespace {

// The kind is passed separately from the failure so that notSentMessage can put another in its
// place. The texts for unreadable and unanswered leave open whether the change was saved, while
// those for the other listed kinds say that it was not; a new kind has to fall on the right side
// of that line.
QString failureMessage(WriteFailure kind, const std::exception_ptr& failure) {
    switch (kind) {
        case WriteFailure::unreadable:
            return L(
                QStringLiteral("Google の応答を読めなかったため、変更が保存されたかどうかわかりません。"),
                QStringLiteral("Google's answer could not be read, so it is not known whether the "
                               "change was saved."));
        case WriteFailure::readOnly:
            return L(
                QStringLiteral("このカレンダーの予定は変更できないため、変更は保存されませんでした。"),
                QStringLiteral("Events in this calendar cannot be changed, so the change was not saved."));
        case WriteFailure::notFound:
            return L(
                QStringLiteral(
                    "この予定が Google カレンダーに見つからないため、変更は保存されませんでした。"),
                QStringLiteral("This event was not found in Google Calendar, so the change was not saved."));
        case WriteFailure::busy:
            return L(QStringLiteral("Google が混み合っているため、変更は保存されませんでした。しばらくして"
                                    "からもう一度お試しください。"),
                     QStringLiteral("Google is busy, so the change was not saved. Please try again in a "
                                    "moment."));
        case WriteFailure::usageLimit:
            return L(
                QStringLiteral("このカレンダーで Google の利用上限に達したため、変更は保存されませんでした。"
                               "しばらく時間をおいてからもう一度お試しください。"),
                QStringLiteral("Google's usage limit for this calendar was reached, so the change was not "
                               "saved. Please try again later."));
        case WriteFailure::refused:
            return L(QStringLiteral("Google が変更を受け付けなかったため、変更は保存されませんでした。"),
                     QStringLiteral("Google did not accept the change, so it was not saved."));
        case WriteFailure::unanswered:
            return L(
                QStringLiteral("Google から応答がなかったため、変更が保存されたかどうかわかりません。"),
                QStringLiteral("Google did not answer, so it is not known whether the change was saved."));
        case WriteFailure::unreachable:
            return L(QStringLiteral("Google に接続できなかったため、変更は保存されませんでした。"),
                     QStringLiteral("Google could not be reached, so the change was not saved."));
        case WriteFailure::other:
            break;
    }
    // Reached for other alone, the one kind whose text comes from the exception itself.
    return errorDescription(failure);
}

}  // namespace

QString writeFailureMessage(const std::exception_ptr& failure) {
    return failureMessage(classify(failure), failure);
}

// For a caller that knows the change itself never went out. A timeout is classified as unanswered,
// which would tell the user that the outcome is unknown; shown as unreachable, it says that the
// change was not saved. The other kinds keep their usual text.
QString notSentMessage(const std::exception_ptr& failure) {
    const WriteFailure kind = classify(failure);
    return failureMessage(kind == WriteFailure::unanswered ? WriteFailure::unreachable : kind, failure);
}

// Japanese sentences follow one another without a space, other languages need one between them.
QString joinedSentences(const QStringList& sentences) {
    return sentences.join(isJapaneseUI() ? QString() : QStringLiteral(" "));
}

// Gives the bare reason without saying what became of the change, so that it can stand beside a
// name or after another sentence. It goes through classify, so each call also logs the failure.
QString writeRefusalReason(const std::exception_ptr& failure) {
    switch (classify(failure)) {
        case WriteFailure::unreadable:
            return L(QStringLiteral("Google の応答を読めませんでした。"),
                     QStringLiteral("Google's answer could not be read."));
        case WriteFailure::readOnly:
            return L(QStringLiteral("このカレンダーの予定は変更できません。"),
                     QStringLiteral("Events in this calendar cannot be changed."));
        case WriteFailure::notFound:
            return L(QStringLiteral("Google カレンダーにカレンダーまたは予定が見つかりません。"),
                     QStringLiteral("Google Calendar did not find the calendar or the event."));
        case WriteFailure::busy:
            return L(QStringLiteral("Google が混み合っています。しばらくしてからもう一度お試しください。"),
                     QStringLiteral("Google is busy. Please try again in a moment."));
        case WriteFailure::usageLimit:
            return L(QStringLiteral("このカレンダーで Google の利用上限に達しました。しばらく時間をおいてから"
                                    "もう一度お試しください。"),
                     QStringLiteral("Google's usage limit for this calendar was reached. Please try again "
                                    "later."));
        case WriteFailure::refused:
            return L(QStringLiteral("Google が受け付けませんでした。"),
                     QStringLiteral("Google did not accept it."));
        case WriteFailure::unanswered:
            return L(QStringLiteral("Google から応答がありませんでした。"),
                     QStringLiteral("Google did not answer."));
        case WriteFailure::unreachable:
            return L(QStringLiteral("Google に接続できませんでした。"),
                     QStringLiteral("Google could not be reached."));
        case WriteFailure::other:
            break;
    }
    return errorDescription(failure);
}

QString waitReason(const std::exception_ptr& failure) {
    // kindOf is used here because writeRefusalReason logs the failure itself; classifying first
    // would log it twice. For busy and usage limit, this function's own texts leave out the advice
    // to try again.
    const WriteFailure kind = kindOf(failure);
    if (kind != WriteFailure::busy && kind != WriteFailure::usageLimit) {
        return writeRefusalReason(failure);
    }
    (void)classify(failure);  // for the sync log
    return kind == WriteFailure::busy
               ? L(QStringLiteral("Google が混み合っています。"), QStringLiteral("Google is busy."))
               : L(QStringLiteral("このカレンダーで Google の利用上限に達しました。"),
                   QStringLiteral("Google's usage limit for this calendar was reached."));
}

namespace {

// A reason inside brackets within a sentence: the sentence's own full stop ends it.
QString withoutLastFullStop(QString reason) {
    // The empty test has to come first, as back() needs at least one character. Several stops in a
    // row are all removed, and a reason made of nothing else ends up empty. Besides the Latin
    // stop, the Japanese, full-width, Devanagari and Urdu ones are covered.
    while (!reason.isEmpty() && (reason.back() == u'.' || reason.back() == u'。' || reason.back() == u'．' ||
                                 reason.back() == u'।' || reason.back() == u'۔')) {
        reason.chop(1);
    }
    return reason;
}

}  // namespace

// Joins failures into one list of names in one of two shapes. Events A and B that both met a busy
// Google give the names "A, B" and the reason once; with different reasons the result is "A
// (Google is busy), B (Google did not answer)" and an empty reason, so a caller must expect that
// second field to be empty.
NamedFailures namedWithReasons(const QList<NamedFailure>& failures,
                               QString (*reasonOf)(const std::exception_ptr&)) {
    QStringList names;
    QStringList reasons;
    for (const NamedFailure& failure : failures) {
        names.append(failure.named);
        // A reason given in advance wins, and reasonOf is then not called. That matters for
        // entries without an exception, whose null pointer reasonOf could not rethrow.
        reasons.append(failure.reason.isEmpty() ? reasonOf(failure.failure) : failure.reason);
    }
    const QString separator = L(QStringLiteral("、"), QStringLiteral(", "));
    // The empty case is tested first because first() needs an element; value(0) then yields an
    // empty string. Reasons are compared as finished text, so two different exceptions with the
    // same wording count as one reason.
    if (reasons.isEmpty() || reasons.count(reasons.first()) == reasons.size()) {
        return {names.join(separator), reasons.value(0)};
    }
    QStringList items;
    for (qsizetype i = 0; i < names.size(); ++i) {
        items.append(Lf(QStringLiteral("%1$@（%2$@）"), QStringLiteral("%1$@ (%2$@)"), names[i],
                        withoutLastFullStop(reasons[i])));
    }
    return {items.join(separator), QString()};
}

// No exception lies behind this failure, so the pointer is null and the reason must stay filled
// in: namedWithReasons would otherwise hand the null pointer to its reasonOf.
NamedFailure withoutOccurrenceInChangedSeries(const QString& named) {
    return {named, nullptr,
            L(QStringLiteral("変更後の繰り返しにこの予定に当たる回がありません。"),
              QStringLiteral("The changed series has no occurrence for it."))};
}

// The pattern asks for year, month, day and weekday, without a time of day.
QString seriesDayText(const QDateTime& moment) {
    return makeDateFormatter(QStringLiteral("yMMMdE")).format(moment);
}

// A missing title and an empty one are shown alike, with the placeholder.
QString titledDayText(const std::optional<QString>& title, const QDateTime& start) {
    const QString shown = title && !title->isEmpty()
                              ? *title
                              : L(QStringLiteral("(タイトルなし)"), QStringLiteral("(No title)"));
    // The arguments keep one order, title then day; the numbered placeholders let the Japanese
    // text put the day first.
    return Lf(QStringLiteral("%2$@ の「%1$@」"), QStringLiteral("“%1$@” on %2$@"), shown,
              seriesDayText(start));
}

// Without an event to name, a 410 cannot take anything off the view at once; the refresh that
// follows has to do it.
QCoro::Task<EventWriteOutcome> AppState::failedWrite(std::exception_ptr failure) {
    co_return co_await failedEventWrite(*this, std::move(failure), std::nullopt);
}

// Turns a failed write into what the user sees, and reports that nothing was written whatever the
// failure was. The failure and the event are taken by value because the coroutine still needs them
// after it suspends; the state is a reference and must outlive the task.
QCoro::Task<EventWriteOutcome> failedEventWrite(AppState& state, std::exception_ptr failure,
                                                std::optional<CalendarEvent> event) {
    if (hasStatus(failure, 410)) {
        // This path and the one for 412 do not pass through writeFailureMessage, which logs as it
        // classifies, so they write their own log line.
        SyncLog::log(QStringLiteral("書き込み失敗: ") + errorDescription(failure));
        if (event) {
            // Taken off the view before the refresh is awaited, so that the deleted event does not
            // stay visible while the request runs.
            state.showRemovedEvent(*event);
        }
        state.errorMessage = L(QStringLiteral("この予定はほかの場所で削除されました。"),
                               QStringLiteral("This event was deleted elsewhere."));
        co_await state.refreshIncremental(state.lastCompleteEventSync);
    } else if (hasStatus(failure, 412)) {
        SyncLog::log(QStringLiteral("書き込み失敗: ") + errorDescription(failure));
        co_await state.refresh(true);
        // The text says that the latest version has been loaded, so it is set only after the
        // refresh has returned.
        state.errorMessage =
            L(QStringLiteral("この予定はほかの場所で変更されました。最新の内容を読み込みました。"),
              QStringLiteral("This event was changed elsewhere. The latest version has been loaded."));
    } else {
        state.errorMessage = writeFailureMessage(failure);
    }
    co_return EventWriteOutcome::nothing();
}

namespace {

// All three must match, since a calendar identifier alone does not tell accounts or providers
// apart. The result is a copy, so it stays valid if the calendar list is replaced while a caller
// is suspended.
std::optional<CalendarInfo> googleCalendar(const QList<CalendarInfo>& known, const QString& account,
                                           const QString& calendarId) {
    const auto calendar = std::find_if(known.begin(), known.end(), [&](const CalendarInfo& candidate) {
        return candidate.provider == CalendarProvider::google && candidate.accountEmail == account &&
               candidate.id == calendarId;
    });
    return calendar != known.end() ? std::optional<CalendarInfo>(*calendar) : std::nullopt;
}

}  // namespace

QCoro::Task<> AppState::showWrittenEvent(QString account, QString calendarId, QByteArray answer) {
    const std::optional<CalendarInfo> calendar = googleCalendar(calendars.value(), account, calendarId);
    if (!calendar) {
        co_return;
    }
    // An answer with recurrence rules describes the series as a whole, not an occurrence on a day.
    // Its occurrences are therefore fetched and shown in its place; without an identifier there is
    // nothing to ask for, and the view is left as it is.
    if (!jsonObject(answer).value(QStringLiteral("recurrence")).toArray().isEmpty()) {
        const std::optional<QString> id = jsonResponseId(answer);
        if (id) {
            const QStringList series{*id};
            co_await showWrittenSeries(account, calendarId, series);
        }
        co_return;
    }
    std::optional<CalendarEvent> shown = writtenEvent(*this, account, calendarId, answer);
    if (shown) {
        // An occurrence whose place an earlier series change still has to write shows as it will be.
        shown = CarriedOccurrences::of(*this).shown(*shown);
    }
    // Tested again because the step above may also leave nothing to show.
    if (!shown) {
        co_return;  // the refresh shows it
    }
    // A later change of the same event that is still on its way keeps showing its times.
    events = mergeEvents(events.value(), EventWriteQueue::of(*this).withQueuedTimes({*shown}),
                         loadedSeriesKeys(account, calendarId, {shown->id}));
    // The day index and the next event are brought up to date after each replacement of the event
    // list in these functions, or they would still reflect the old one.
    rebuildDayIndex();
    updateNextEvent();
}

std::optional<CalendarEvent> writtenEvent(const AppState& state, const QString& account,
                                          const QString& calendarId, const QByteArray& answer) {
    const std::optional<CalendarInfo> calendar = googleCalendar(state.calendars.value(), account, calendarId);
    if (!calendar) {
        return std::nullopt;
    }
    // An answer that cannot be decoded gives no event instead of an exception: the write has
    // already been made by then, and failing to show it must not look like a failed write.
    try {
        return GoogleCalendarAPI::makeCalendarEvent(GoogleCalendarJson::decodeEvent(answer), account,
                                                    *calendar);
    } catch (...) {
        return std::nullopt;
    }
}

// Fetches the occurrences of all given series first and changes the view in one step at the end.
// If any request fails, what was gathered is dropped and the view stays as it was, never half
// replaced.
QCoro::Task<> AppState::showWrittenSeries(QString account, QString calendarId, QStringList seriesIds) {
    const std::optional<CalendarInfo> calendar = googleCalendar(calendars.value(), account, calendarId);
    if (!calendar) {
        co_return;
    }
    // Taken once before the loop, so that every series is asked for the same span even if the user
    // moves the view while a request is on its way.
    const EventWindow window = visibleWindow();
    QList<CalendarEvent> occurrences;
    try {
        for (const QString& seriesId : seriesIds) {
            const QList<GoogleCalendarAPI::GEvent> instances = co_await calendarAPI().listInstances(
                account, calendarId, seriesId, window.start, false, window.end);
            for (const GoogleCalendarAPI::GEvent& instance : instances) {
                std::optional<CalendarEvent> shown =
                    GoogleCalendarAPI::makeCalendarEvent(instance, account, *calendar);
                if (shown) {
                    shown = CarriedOccurrences::of(*this).shown(*shown);
                }
                // An occurrence can drop out in either step above, when it is made from the
                // instance or when pending series changes are applied to it.
                if (shown) {
                    occurrences.append(*shown);
                }
            }
        }
    } catch (...) {
        co_return;  // the refresh shows them
    }
    // The list and the keys are read only now, after the last request, because the events may have
    // changed during the waits. Keys of occurrences loaded earlier are passed along so that those
    // the changed series no longer has disappear.
    events = mergeEvents(events.value(), occurrences, loadedSeriesKeys(account, calendarId, seriesIds));
    rebuildDayIndex();
    updateNextEvent();
}

// Finds the keys of events now on view that the written ones replace. An identifier matches the
// event itself as well as every occurrence that names it as its series, so showWrittenEvent can
// pass a single event's identifier and showWrittenSeries those of whole series.
QSet<QString> AppState::loadedSeriesKeys(const QString& account, const QString& calendarId,
                                         const QStringList& seriesIds) const {
    QSet<QString> keys;
    for (const CalendarEvent& event : events.value()) {
        const bool ofSeries = seriesIds.contains(event.id) ||
                              (event.recurringEventId && seriesIds.contains(*event.recurringEventId));
        // Identifiers are compared within one Google account and calendar only, so that an event
        // elsewhere with the same identifier stays on view.
        if (ofSeries && event.provider == CalendarProvider::google && event.accountEmail == account &&
            event.calendarId == calendarId) {
            keys.insert(event.eventKey());
        }
    }
    return keys;
}

// Merges in nothing while giving up the event's key, which removes it from the view. No request is
// made, and other occurrences of its series are not looked for.
void AppState::showRemovedEvent(const CalendarEvent& event) {
    events = mergeEvents(events.value(), {}, {event.eventKey()});
    rebuildDayIndex();
    updateNextEvent();
}
