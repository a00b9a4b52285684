#pragma once

#include "services/google_calendar_api.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>

// The DELETE of one Google event, told by what Google holds afterwards. A request whose answer never
// came (timed out, or the connection was lost after sending) may have been carried out, so the event
// is then looked up before anything is told: gone or cancelled, it counts as deleted. An answer that
// the event is not there (404) or deleted already (410) counts as deleted too: a request sent again
// after a dropped connection gets it when the first one made the deletion.
struct GoogleEventDeletion {
    enum class Result {
        deleted,
        notDeleted,
        unknown,  // no answer, and the look-up failed too
    };
    Result result = Result::deleted;
    // The DELETE's own failure when the event was not deleted (or it is not known); empty otherwise.
    std::exception_ptr failure;
    // The event as the look-up found it still there, after a DELETE without an answer.
    QByteArray remaining;

    [[nodiscard]] bool deleted() const { return result == Result::deleted; }
    [[nodiscard]] bool unknown() const { return result == Result::unknown; }
};

// Deletes the event (on the condition that it is still at `etag`, when given). Never throws.
QCoro::Task<GoogleEventDeletion> deleteGoogleEvent(GoogleCalendarAPI& api, QString account,
                                                   QString calendarId, QString eventId,
                                                   std::optional<QString> etag = std::nullopt);

// Whether the event is gone from Google: not there (404), deleted (410) or cancelled. Throws what the
// look-up throws otherwise.
QCoro::Task<bool> googleEventGone(GoogleCalendarAPI& api, QString account, QString calendarId,
                                  QString eventId);

// The message for deletions whose outcome is not known: `named` names what was deleted.
[[nodiscard]] QString unknownDeletionMessage(const QString& named);
// The message for an event that is still there after its DELETE failed: `named` names it.
[[nodiscard]] QString notDeletedMessage(const QString& named, const std::exception_ptr& failure);
