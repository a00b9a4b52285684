#pragma once

#include "platform/locator.h"

#include <chrono>
#include <functional>
#include <memory>

class QGeoPositionInfoSource;
class QObject;

// The location from the desktop's position service through Qt Positioning (GeoClue2 on a desktop,
// asked as "daymosaic"). Each request makes a source, asks it for one update and takes the first of a
// fix, an error or the end of the wait; a request made while one waits shares its answer. Main thread.
class PositionLocator final : public LocationOnce {
public:
    // Makes the position source of one request, owned by `parent`; null when there is none.
    using SourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;

    explicit PositionLocator(SourceFactory makeSource = defaultSourceFactory(),
                             std::chrono::milliseconds wait = std::chrono::seconds(5));
    ~PositionLocator() override;

    QCoro::Task<std::optional<Coordinate>> current() override;

    // The desktop's default source, at about a kilometre's accuracy (no satellites needed).
    [[nodiscard]] static SourceFactory defaultSourceFactory();

    class Request;

private:
    SourceFactory m_makeSource;
    std::chrono::milliseconds m_wait;
    std::shared_ptr<Request> m_pending;
};
