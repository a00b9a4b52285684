#include "services/zoom_service.h"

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
