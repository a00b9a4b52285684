/*
 * Checks the range before converting, since converting a double outside int's range is undefined.
 */
#include "logic/rounding.h"

#include <cmath>
#include <limits>

std::optional<int> roundedToInt(double value) {
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || std::abs(rounded) > double(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    return int(rounded);
}
