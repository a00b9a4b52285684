#include "state/series_end_undo.h"

#include "foundation/app_error.h"
#include "foundation/sync_log.h"
#include "services/google_calendar_json.h"
#include "state/event_write_support.h"
#include "state/google_event_deletion.h"
#include "state/google_undelete.h"
#include "state/undo_messages.h"

#include <QJsonArray>

using namespace EventWrites;

namespace {

// Kept out of the coroutine: g++ 12 refuses a literal in a conditional inside one.
void logRulesLookUp(const CalendarEvent& series, bool back) {
    const QString found = back ? QStringLiteral(" は戻っています") : QStringLiteral(" は戻っていません");
    SyncLog::log(QStringLiteral("繰り返しの規則を戻す書き込みの確認: ") + series.calendarId +
                 QLatin1Char('/') + series.id + found);
}

}  // namespace

QCoro::Task<> restoreSeriesRules(GoogleCalendarAPI& api, UndoAction::SeriesEnded ended, bool& unknownIfMade) {
    const CalendarEvent& series = ended.series;
    const QJsonArray rules = QJsonArray::fromStringList(ended.rules);
    QJsonObject body;
    body.insert(QStringLiteral("recurrence"), rules);
    std::exception_ptr failure;
    try {
        co_await patchEvent(api, series.accountEmail,
                            GoogleCalendarAPI::eventPath(series.calendarId, series.id), {}, body, ended.etag);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!wentUnanswered(failure) && !hasStatus(failure, 412)) {
        std::rethrow_exception(failure);
    }
    unknownIfMade = wentUnanswered(failure);
    const QJsonObject now = co_await api.getEventJson(series.accountEmail, series.calendarId, series.id);
    unknownIfMade = false;
    const bool back = now.value(QStringLiteral("recurrence")).toArray() == rules;
    logRulesLookUp(series, back);
    if (!back) {
        std::rethrow_exception(failure);
    }
}

namespace {

QString occurrenceOf(const QJsonObject& stored) {
    const GoogleCalendarAPI::GEvent event = GoogleCalendarJson::decodeEvent(compactJson(stored));
    return occurrenceNamed(GoogleCalendarAPI::parseGDate(event.start.value_or(GoogleCalendarAPI::GDate()))
                               .instant.value_or(QDateTime()));
}

}  // namespace

QCoro::Task<SeriesOccurrencesRestored> restoreSeriesOccurrences(GoogleCalendarAPI& api,
                                                                UndoAction::SeriesEnded ended) {
    const CalendarEvent& series = ended.series;
    UndoAction::SeriesEnded rest = ended;
    rest.rulesRestored = true;
    rest.removedExceptions.clear();
    rest.maybeRemovedExceptions.clear();
    SeriesOccurrencesRestored outcome;
    for (const QJsonObject& stored : ended.removedExceptions + ended.maybeRemovedExceptions) {
        CalendarEvent exception = series;
        exception.id = stored.value(QStringLiteral("id")).toString();
        exception.recurringEventId = series.id;
        std::exception_ptr failure;
        // Not known to be gone: its deletion, or an earlier try of this undo, may have left it there.
        bool unknown = ended.maybeRemovedExceptions.contains(stored);
        try {
            if (unknown) {
                const bool gone =
                    co_await googleEventGone(api, exception.accountEmail, exception.calendarId, exception.id);
                if (!gone) {
                    continue;
                }
                unknown = false;
            }
            co_await undeleteGoogleEvent(api, exception, stored);
            continue;
        } catch (...) {
            failure = std::current_exception();
        }
        if (wentUnanswered(failure) && !unknown) {
            try {
                const bool gone =
                    co_await googleEventGone(api, exception.accountEmail, exception.calendarId, exception.id);
                if (!gone) {
                    continue;  // this try brought it back
                }
            } catch (...) {
                unknown = true;
            }
        }
        if (unknown) {
            outcome.unknown.append({stored, {occurrenceOf(stored), failure}});
            rest.maybeRemovedExceptions.append(stored);
            continue;
        }
        outcome.missing.append({occurrenceOf(stored), failure});
        // Gone for good, or changed elsewhere: trying again would meet the same answer.
        if (hasStatus(failure, 404) || hasStatus(failure, 410) || hasStatus(failure, 412)) {
            continue;
        }
        rest.removedExceptions.append(stored);
    }
    if (!rest.removedExceptions.isEmpty() || !rest.maybeRemovedExceptions.isEmpty()) {
        outcome.rest = rest;
    }
    co_return outcome;
}

QCoro::Task<SeriesOccurrencesRestored> lookUpUnknownOccurrences(GoogleCalendarAPI& api,
                                                                SeriesOccurrencesRestored outcome) {
    if (outcome.unknown.isEmpty() || !outcome.rest) {
        co_return outcome;
    }
    UndoAction::SeriesEnded& rest = *outcome.rest;
    const QList<SeriesOccurrencesRestored::Unknown> unknown = std::exchange(outcome.unknown, {});
    for (const SeriesOccurrencesRestored::Unknown& occurrence : unknown) {
        const QString id = occurrence.stored.value(QStringLiteral("id")).toString();
        bool gone = false;
        try {
            gone = co_await googleEventGone(api, rest.series.accountEmail, rest.series.calendarId, id);
        } catch (...) {
            outcome.unknown.append(occurrence);
            continue;
        }
        rest.maybeRemovedExceptions.removeAll(occurrence.stored);
        if (gone) {
            outcome.missing.append(occurrence.named);
            rest.removedExceptions.append(occurrence.stored);
        }
    }
    if (rest.removedExceptions.isEmpty() && rest.maybeRemovedExceptions.isEmpty()) {
        outcome.rest = std::nullopt;
    }
    co_return outcome;
}
