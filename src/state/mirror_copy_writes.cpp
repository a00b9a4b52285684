/*
 * Creates or changes one copy of an event and finds out what became of it when no answer came.
 * Both public functions try their request once and return true when it succeeds. A failure goes to
 * toldFailure, which takes an answered refusal as final but has lookUpCopy fetch the stored event
 * after silence. The caller's own test then decides whether that event is as the write left it.
 */
#include "state/mirror_copy_writes.h"

#include "foundation/app_error.h"
#include "foundation/sync_log.h"
#include "services/google_calendar_json.h"
#include "state/event_write_support.h"
#include "state/google_write_results.h"
#include "state/mirror_copy_failures.h"

#include <functional>

using namespace EventWrites;

namespace {

enum class Found { asWritten, notAsWritten, unknown };

// After a write without an answer: whether the stored copy is as the write left it.
QCoro::Task<Found> lookUpCopy(GoogleCalendarAPI& api, QString account, QString calendarId, QString eventId,
                              std::function<bool(const QByteArray&)> asWritten) {
    // Stays unknown when the look-up or the test throws, because the assignment is then never
    // reached. The exception ends here and only its description goes to the log.
    Found found = Found::unknown;
    QString said;
    try {
        const std::optional<QByteArray> stored = co_await existingEvent(api, account, calendarId, eventId);
        // No stored event counts as not written, just like one that fails the test.
        found = stored && asWritten(*stored) ? Found::asWritten : Found::notAsWritten;
        said = found == Found::asWritten ? QStringLiteral("保存済み") : QStringLiteral("保存されていません");
    } catch (...) {
        said = QStringLiteral("確認できません: ") + errorDescription(std::current_exception());
    }
    SyncLog::log(QStringLiteral("コピーの書き込みの応答なし: ") + calendarId + QLatin1Char('/') + eventId +
                 QStringLiteral(" は") + said);
    co_return found;
}

// Whether two events start and end at the same instants, all day or not alike.
bool sameTimes(const GoogleCalendarAPI::GEvent& a, const GoogleCalendarAPI::GEvent& b) {
    // A missing date is read as an empty GDate, so two events that both lack one agree on it.
    const auto parsed = [](const std::optional<GoogleCalendarAPI::GDate>& date) {
        return GoogleCalendarAPI::parseGDate(date.value_or(GoogleCalendarAPI::GDate()));
    };
    return parsed(a.start) == parsed(b.start) && parsed(a.end) == parsed(b.end);
}

// Whether the stored event holds every field of the body (absent and empty texts alike).
bool holdsBody(const QJsonObject& body, const QByteArray& stored) {
    const QJsonObject now = jsonObject(stored);
    for (const QString& key : body.keys()) {
        // Times are left to sameTimes below, since one instant can be written in several ways:
        // 10:00+09:00 is 01:00Z.
        if (key == QLatin1String("start") || key == QLatin1String("end")) {
            continue;
        }
        // An absent key reads as an empty string, so a body that clears the description with ""
        // matches a stored event that has none. Keys found only in the stored event are not looked
        // at.
        if (now.value(key).toString() != body.value(key).toString()) {
            return false;
        }
    }
    QJsonObject written = body;
    written.insert(QStringLiteral("id"), now.value(QStringLiteral("id")));  // read as an event needs one
    return sameTimes(GoogleCalendarJson::decodeEvent(compactJson(written)),
                     GoogleCalendarJson::decodeEvent(stored));
}

// A write's failure, told by the look-up when its answer never came.
QCoro::Task<bool> toldFailure(std::exception_ptr failure, GoogleCalendarAPI& api, CalendarInfo calendar,
                              QString eventId, std::function<bool(const QByteArray&)> asWritten,
                              std::function<void()> notMade, MirrorCopyFailures& failures) {
    // An answered refusal settles that nothing was written, so no look-up is needed.
    if (!wentUnanswered(failure)) {
        notMade();
        co_return false;
    }
    const Found found = co_await lookUpCopy(api, calendar.accountEmail, calendar.id, eventId, asWritten);
    if (found == Found::asWritten) {
        co_return true;
    }
    if (found == Found::unknown) {
        failures.notKnownIfSaved(calendar.summary);
    } else {
        notMade();
    }
    co_return false;
}

}  // namespace

QCoro::Task<bool> addMirrorCopy(GoogleCalendarAPI& api, CalendarInfo calendar, EventDraft copy,
                                MirrorCopyFailures& failures) {
    // The identifier must be fixed before sending: without an answer it is the only way to find
    // the copy again.
    if (!copy.id) {
        copy.id = GoogleCalendarAPI::newEventId();
    }
    std::exception_ptr failure;
    try {
        co_await postEvent(api, calendar.accountEmail, calendar.id, copy,
                           GoogleCalendarAPI::writeQueryItems(QStringLiteral("none"), false));
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Being found under that identifier is enough for a creation, so the test ignores the content.
    co_return co_await toldFailure(
        failure, api, calendar, *copy.id, [](const QByteArray&) { return true; },
        [&] { failures.notAdded(calendar.summary, failure); }, failures);
}

QCoro::Task<bool> changeMirrorCopy(GoogleCalendarAPI& api, CalendarInfo calendar, QString eventId,
                                   QJsonObject body, MirrorCopyFailures& failures) {
    std::exception_ptr failure;
    try {
        co_await patchEvent(api, calendar.accountEmail, GoogleCalendarAPI::eventPath(calendar.id, eventId),
                            GoogleCalendarAPI::writeQueryItems(QStringLiteral("none"), false), body);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    // A change needs the content compared, as the copy existed before it. The lambdas refer to
    // this coroutine's own parameters and failure, which live on because it awaits toldFailure to
    // the end.
    co_return co_await toldFailure(
        failure, api, calendar, eventId,
        [&body](const QByteArray& stored) { return holdsBody(body, stored); },
        [&] { failures.notChanged(calendar.summary, failure); }, failures);
}
