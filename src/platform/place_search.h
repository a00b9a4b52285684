#pragma once

#include "platform/locator.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// What a search for a place text gave.
struct PlaceSearchAnswer {
    // The search service answered, whatever it said; false when no answer came (no connection, time-out).
    bool answered = false;
    // The first place found, when there was one with a usable coordinate.
    std::optional<Coordinate> coordinate;

    bool operator==(const PlaceSearchAnswer&) const = default;
};

// Finds places by free text ("Tokyo Station", an address).
class PlaceSearch {
public:
    virtual ~PlaceSearch() = default;
    // The text is searched as given.
    virtual QCoro::Task<PlaceSearchAnswer> search(QString text) = 0;
};
