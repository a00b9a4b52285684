#pragma once

#include <QCoro/QCoroTask>

#include <optional>

struct Coordinate {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Coordinate&) const = default;
};

// Delivers the computer's location once per request.
class LocationOnce {
public:
    virtual ~LocationOnce() = default;
    // Nothing when the location cannot be had (no service, no permission, an error, no fix in time).
    virtual QCoro::Task<std::optional<Coordinate>> current() = 0;
};
