#pragma once

#include "models/calendar_event.h"
#include "models/event_draft.h"
#include "models/event_write_outcome.h"
#include "state/event_write_queue.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <utility>

class AppState;

// What the state makes of the outcome of a Google write.

// Whether the request went out and no answer came (timed out, or the connection was lost after
// sending): Google may have carried it out.
[[nodiscard]] bool wentUnanswered(const std::exception_ptr& failure);

// Whether the failure leaves it open for a later try: Google asked to be asked again later (a rate or
// usage limit, or busy: 403 for a limit, 429, 5xx), no answer came, or the request could not go out or
// be let in (offline, no token, the account to be signed in again).
[[nodiscard]] bool worthTryingLater(const std::exception_ptr& failure);

// Why a Google write was not carried out, as a sentence in the interface language that says what was
// saved; Google's status and answer, or the network's failure, go to the sync log.
[[nodiscard]] QString writeFailureMessage(const std::exception_ptr& failure);
// Why a change was not sent at all, for a failure met on the way to it (finishing an earlier change): as
// writeFailureMessage says it, but a request of that earlier change left without an answer tells only that
// Google could not be reached, since nothing of this change went out.
[[nodiscard]] QString notSentMessage(const std::exception_ptr& failure);
// The sentences of one message, one after the other as the interface language writes them.
[[nodiscard]] QString joinedSentences(const QStringList& sentences);
// Only why Google did not carry a write out, as a sentence of its own that says nothing of what was
// saved: for a change of several writes of which some stand.
[[nodiscard]] QString writeRefusalReason(const std::exception_ptr& failure);

// Only why Google left a write for later (busy, a limit, no answer, not reachable), as a sentence of its
// own that asks nothing of the user: for a write the application itself tries again.
[[nodiscard]] QString waitReason(const std::exception_ptr& failure);

// Something a change could not write, as a message names it, and why: Google's refusal, or a reason of
// the application's own where Google was never asked.
struct NamedFailure {
    NamedFailure() = default;
    NamedFailure(QString named, std::exception_ptr failure, QString reason = QString())
        : named(std::move(named)), failure(std::move(failure)), reason(std::move(reason)) {}

    QString named;
    std::exception_ptr failure;
    QString reason;  // the application's own; when empty, the reason is read from `failure`
};
// Several of them as one message lists them: when all failed for the same reason, the names joined and
// that reason once; when the reasons differ, each name with its own reason and no shared one.
struct NamedFailures {
    QString items;
    QString sharedReason;
};
// `reasonOf` reads the reason of a failure that has no reason of its own.
[[nodiscard]] NamedFailures namedWithReasons(
    const QList<NamedFailure>& failures, QString (*reasonOf)(const std::exception_ptr&) = writeRefusalReason);

// An occurrence that the changed series has no occurrence for: it cannot keep what it has of its own.
[[nodiscard]] NamedFailure withoutOccurrenceInChangedSeries(const QString& named);

// A day as the messages about a series name it: weekday, day, month and year.
[[nodiscard]] QString seriesDayText(const QDateTime& moment);
// An event named in a message by its title and the day it is on.
[[nodiscard]] QString titledDayText(const std::optional<QString>& title, const QDateTime& start);

// Shows why a Google write failed. Refused because the event is gone (410): `event` leaves the loaded
// events, the changes since the last complete load are fetched, and the message says it was deleted
// elsewhere. Refused because it changed elsewhere since it was loaded (412): the latest version is loaded
// first and the message says so. Anything else: writeFailureMessage. Returns "nothing written".
QCoro::Task<EventWriteOutcome> failedEventWrite(AppState& state, std::exception_ptr failure,
                                                std::optional<CalendarEvent> event);

// The event of a write's answer as the loaded events hold it; nothing when it does not read as one or
// its calendar is not in the list.
[[nodiscard]] std::optional<CalendarEvent> writtenEvent(const AppState& state, const QString& account,
                                                        const QString& calendarId, const QByteArray& answer);

// After a refusal for a changed version (412), or a write whose answer never came: the stored event's
// etag when it holds one of the `known` versions (what this client's own writes left or sent), so that
// the change may go again on it or counts as made; nothing when it holds another. A deleted event fails
// with 410; throws what the look-up throws.
QCoro::Task<std::optional<QString>> etagOfOwnVersion(AppState& state, QList<EventDraft> known,
                                                     CalendarEvent event);

// A PATCH of `body` to the event in its turn of the write queue, meant for the version the write before
// it left. Refused because the event changed since (412), it goes again on the stored version when only
// this client's own writes made that version (`sent` counts as one when no answer comes); otherwise, and
// for a deleted event (410), it throws Google's refusal. Returns Google's answer.
QCoro::Task<QByteArray> patchInTurn(AppState& state, EventWriteQueue::Place& place, CalendarEvent event,
                                    QList<std::pair<QString, QString>> query, QJsonObject body,
                                    EventDraft sent);
