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
    // Nothing when the location cannot be had (no service, no permission, time-out).
    virtual QCoro::Task<std::optional<Coordinate>> current() = 0;
};

// Until location is built: the location is never known.
class UnknownLocation final : public LocationOnce {
public:
    QCoro::Task<std::optional<Coordinate>> current() override { co_return std::nullopt; }
};
