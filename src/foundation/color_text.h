#pragma once

#include <QColor>
#include <QString>

// A colour in the sRGB space with components kept as doubles. QColor keeps 16 bits per component,
// which would move values such as 0.5 off the halfway point that the colour texts round from.
struct RgbColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    bool operator==(const RgbColor&) const = default;

    [[nodiscard]] QColor toQColor() const { return QColor::fromRgbF(red, green, blue, opacity); }
    [[nodiscard]] static RgbColor fromQColor(const QColor& color);
};

// The colour of a text that holds no readable colour: a fixed blue.
inline constexpr RgbColor kUnreadableColorTextColor{0.26, 0.52, 0.96, 1};

// Reads a colour text "#RRGGBB" (either case, "#" optional, white space around it ignored). A text
// that does not hold exactly six characters after the "#" gives the fixed blue; six characters that are
// not all hexadecimal give the value of their leading hexadecimal digits. Never fails.
[[nodiscard]] RgbColor colorFromHex(const QString& text);

// Writes "#RRGGBB" in upper case, each component times 255 rounded half away from zero. Components
// outside 0 to 1 are limited to that range, so that every text written holds exactly six digits.
[[nodiscard]] QString hexString(const RgbColor& color);
[[nodiscard]] QString hexString(const QColor& color);
