#pragma once

// The range of the text scale setting and how far one press of the menus', the command palette's and
// the settings' text size commands moves it.
namespace TextScale {

inline constexpr double kSmallest = 0.7;
inline constexpr double kLargest = 2.0;
inline constexpr double kStandard = 1.0;
inline constexpr double kStep = 0.1;

}  // namespace TextScale
