#pragma once

#include "models/travel_mode.h"
#include "platform/locator.h"

#include <QCoro/QCoroTask>

#include <optional>

// How long the way between two coordinates takes, leaving now.
class RoutePlanner {
public:
    virtual ~RoutePlanner() = default;
    // Whether routes can be planned for the mode at all.
    [[nodiscard]] virtual bool hasRoute(TravelMode mode) const = 0;
    // The expected travel time in seconds; nothing when there is no route or no answer.
    virtual QCoro::Task<std::optional<double>> travelSeconds(Coordinate from, Coordinate to,
                                                             TravelMode mode) = 0;
};
