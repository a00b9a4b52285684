#include "services/zoom_service.h"

#include "foundation/text_chooser.h"
#include "services/unavailable_service_error.h"

using SharedZoomService = ReplaceableShared<ZoomService, UnavailableZoomService>;

ZoomService& ZoomService::shared() {
    return SharedZoomService::get();
}

void ZoomService::setShared(ZoomService* service) {
    SharedZoomService::set(service);
}

QCoro::Task<bool> UnavailableZoomService::isConfigured() {
    co_return false;
}

QCoro::Task<std::optional<QString>> UnavailableZoomService::redeemHandoff(QString) {
    throw UnavailableServiceError();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> UnavailableZoomService::connect() {
    throw UnavailableServiceError();
    co_return std::nullopt;
}

QCoro::Task<ZoomService::Meeting> UnavailableZoomService::createMeeting(QString, QDateTime, int) {
    throw UnavailableServiceError();
    co_return Meeting();
}

QCoro::Task<> UnavailableZoomService::deleteMeeting(QString) {
    throw UnavailableServiceError();
    co_return;
}

namespace {

// A long meeting number in groups of 3, 4 and the rest, as people read it out.
QString groupedMeetingId(const QString& meetingId) {
    QString digits;
    for (const QChar character : meetingId) {
        if (character.isDigit()) {
            digits.append(character);
        }
    }
    if (digits.size() <= 9) {
        return meetingId;
    }
    return digits.left(3) + QLatin1Char(' ') + digits.mid(3, 4) + QLatin1Char(' ') + digits.mid(7);
}

}  // namespace

QString zoomInvitationText(const ZoomService::Meeting& meeting, const std::optional<QString>& notes) {
    QString join = Lf(QStringLiteral("Zoomミーティングに参加する\n%@"),
                      QStringLiteral("Join the Zoom meeting\n%@"), meeting.joinUrl);
    if (!meeting.id.isEmpty()) {
        join += Lf(QStringLiteral("\n\nミーティングID: %@"), QStringLiteral("\n\nMeeting ID: %@"),
                   groupedMeetingId(meeting.id));
    }
    if (!notes || notes->trimmed().isEmpty()) {
        return join;
    }
    return *notes + QStringLiteral("\n\n") + join;
}
