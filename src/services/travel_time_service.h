#pragma once

#include "foundation/replaceable_shared.h"
#include "platform/locator.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Travel times between places. One shared instance.
class TravelTimeService {
public:
    virtual ~TravelTimeService() = default;
    // The coordinate of an address or place name; nothing when it cannot be found.
    virtual QCoro::Task<std::optional<Coordinate>> geocode(QString place) = 0;

    static TravelTimeService& shared();
    static void setShared(TravelTimeService* service);
};

// Until travel times are built: no place is ever found.
class UnavailableTravelTimeService final : public TravelTimeService {
public:
    QCoro::Task<std::optional<Coordinate>> geocode(QString) override { co_return std::nullopt; }
};

inline TravelTimeService& TravelTimeService::shared() {
    return ReplaceableShared<TravelTimeService, UnavailableTravelTimeService>::get();
}

inline void TravelTimeService::setShared(TravelTimeService* service) {
    ReplaceableShared<TravelTimeService, UnavailableTravelTimeService>::set(service);
}
