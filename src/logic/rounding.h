#pragma once

#include <optional>

// The nearest whole number, halves away from zero (12.5 gives 13, -0.5 gives -1), or none when the
// value is not finite or does not fit an int.
[[nodiscard]] std::optional<int> roundedToInt(double value);
