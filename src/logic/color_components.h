#pragma once

#include <QColor>

// Colour components as doubles from 0 to 1 in sRGB.
namespace Color {

struct Rgba {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
};

// Hue runs from 0 to 1; a grey has hue 0 (never Qt's "undefined" -1).
struct Hsba {
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    double alpha = 0;
};

[[nodiscard]] Rgba rgbaComponents(const QColor& color);
[[nodiscard]] Hsba hsbComponents(const QColor& color);
// A colour of saturation 0 and brightness v has red, green and blue all equal to v.
[[nodiscard]] QColor fromHsb(const Hsba& components);

}  // namespace Color
