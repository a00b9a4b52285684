#pragma once

#include "foundation/record_coding.h"

#include <QList>
#include <QString>

#include <optional>

// How the user gets to their events; the raw value is the stored form of the setting "travelModeRaw".
enum class TravelMode {
    automobile,
    walking,
    transit,
};

[[nodiscard]] QString toRaw(TravelMode mode);
template <>
std::optional<TravelMode> fromRaw<TravelMode>(const QString& raw);
[[nodiscard]] size_t qHash(TravelMode mode, size_t seed = 0);
// automobile, walking, transit.
[[nodiscard]] const QList<TravelMode>& allTravelModes();
// The stored mode, automobile for any text that names none.
[[nodiscard]] TravelMode travelModeOrDefault(const QString& raw);

// A travel time as a short approximate text: "about 25 min", "about 1 hr", "about 1 hr 30 min"; never
// under one minute. For finite seconds of 0 or more.
[[nodiscard]] QString durationText(double seconds);
