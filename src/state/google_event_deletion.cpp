#include "state/google_event_deletion.h"

#include "foundation/app_error.h"
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "state/event_write_support.h"
#include "state/google_write_results.h"

using namespace EventWrites;

namespace {

// The event when it is there and not deleted; throws what the look-up throws but 404 and 410.
QCoro::Task<std::optional<QByteArray>> eventStillThere(GoogleCalendarAPI& api, QString account,
                                                       QString calendarId, QString eventId) {
    std::optional<QByteArray> stored;
    try {
        stored = co_await existingEvent(api, account, calendarId, eventId);
    } catch (...) {
        if (!hasStatus(std::current_exception(), 410)) {
            throw;
        }
    }
    co_return stored;
}

}  // namespace

QCoro::Task<bool> googleEventGone(GoogleCalendarAPI& api, QString account, QString calendarId,
                                  QString eventId) {
    const std::optional<QByteArray> stored = co_await eventStillThere(api, account, calendarId, eventId);
    co_return !stored.has_value();
}

QCoro::Task<GoogleEventDeletion> deleteGoogleEvent(GoogleCalendarAPI& api, QString account,
                                                   QString calendarId, QString eventId,
                                                   std::optional<QString> etag) {
    GoogleCalendarAPI::Request removal = request("DELETE", GoogleCalendarAPI::eventPath(calendarId, eventId));
    removal.ifMatch = std::move(etag);
    GoogleEventDeletion deletion;
    try {
        co_await api.sendRequest(account, removal);
        co_return deletion;
    } catch (...) {
        deletion.failure = std::current_exception();
    }
    if (hasStatus(deletion.failure, 404) || hasStatus(deletion.failure, 410)) {
        SyncLog::log(
            QStringLiteral("削除済みでした: ") + calendarId + QLatin1Char('/') + eventId +
            (hasStatus(deletion.failure, 404) ? QStringLiteral(" (404)") : QStringLiteral(" (410)")));
        deletion.failure = nullptr;
        co_return deletion;
    }
    deletion.result = GoogleEventDeletion::Result::notDeleted;
    if (!wentUnanswered(deletion.failure)) {
        co_return deletion;
    }
    QString found;
    try {
        const std::optional<QByteArray> stored = co_await eventStillThere(api, account, calendarId, eventId);
        deletion.result =
            stored ? GoogleEventDeletion::Result::notDeleted : GoogleEventDeletion::Result::deleted;
        deletion.remaining = stored.value_or(QByteArray());
        found = stored ? QStringLiteral("残っています") : QStringLiteral("削除済み");
    } catch (...) {
        deletion.result = GoogleEventDeletion::Result::unknown;
        found = QStringLiteral("確認できません: ") + errorDescription(std::current_exception());
    }
    SyncLog::log(QStringLiteral("削除の応答なし: ") + calendarId + QLatin1Char('/') + eventId +
                 QStringLiteral(" は") + found);
    if (deletion.deleted()) {
        deletion.failure = nullptr;
    }
    co_return deletion;
}

QString unknownDeletionMessage(const QString& named) {
    return Lf(
        QStringLiteral("Google から応答がなかったため、%@の削除が行われたかどうかわかりません。"),
        QStringLiteral("Google did not answer, so it is not known whether the deletion of %@ was made."),
        named);
}

QString notDeletedMessage(const QString& named, const std::exception_ptr& failure) {
    return Lf(QStringLiteral("%1$@を削除できませんでした: %2$@"),
              QStringLiteral("%1$@ could not be deleted: %2$@"), named, writeRefusalReason(failure));
}
