#pragma once

#include "services/travel_time_service.h"

#include <QStringList>

// Knows no place: the editor's map shows "not found" at once, and no look-up leaves the process. Records
// what it was asked. Shared while it lives.
class RecordingGeocoder final : public TravelTimeService {
public:
    RecordingGeocoder() { TravelTimeService::setShared(this); }
    ~RecordingGeocoder() override { TravelTimeService::setShared(nullptr); }
    QCoro::Task<std::optional<Coordinate>> geocode(QString place) override {
        asked.append(place);
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<double>> travelTime(QString, QString, TravelMode) override {
        co_return std::nullopt;
    }
    [[nodiscard]] bool hasRoute(TravelMode) const override { return false; }
    QStringList asked;
};
