#include "logic/color_components.h"

#include <algorithm>

namespace Color {

Rgba rgbaComponents(const QColor& color) {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;
    color.toRgb().getRgbF(&red, &green, &blue, &alpha);
    return {red, green, blue, alpha};
}

Hsba hsbComponents(const QColor& color) {
    float hue = 0;
    float saturation = 0;
    float brightness = 0;
    float alpha = 0;
    color.toHsv().getHsvF(&hue, &saturation, &brightness, &alpha);
    return {std::max(0.0, double(hue)), saturation, brightness, alpha};
}

QColor fromHsb(const Hsba& components) {
    return QColor::fromHsvF(
        float(std::clamp(components.hue, 0.0, 1.0)), float(std::clamp(components.saturation, 0.0, 1.0)),
        float(std::clamp(components.brightness, 0.0, 1.0)), float(std::clamp(components.alpha, 0.0, 1.0)));
}

}  // namespace Color
