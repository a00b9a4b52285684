#pragma once

#include "views/style/named_colors.h"

#include <optional>

// Every calendar view marks Saturdays blue and Sundays red; other days (Qt::Monday 1 ... Qt::Sunday 7)
// have no colour of their own.
[[nodiscard]] inline std::optional<NamedColor> weekendColor(int dayOfWeek) {
    switch (dayOfWeek) {
        case Qt::Saturday:
            return NamedColor::systemBlue;
        case Qt::Sunday:
            return NamedColor::systemRed;
        default:
            return std::nullopt;
    }
}
