#include "logic/app_theme.h"
#include "logic/color_components.h"

#include <algorithm>
#include <cmath>

namespace {

// Backgrounds brighter than this are treated as light: the colour is darkened on them.
constexpr double kLightBackgroundLuminance = 0.35;
constexpr double kBrightnessStep = 0.02;
constexpr double kSaturationStep = 0.04;
constexpr int kMaximumContrastSteps = 100;

// Repeated subtraction of 0.02 leaves tiny remainders (1 - 50 × 0.02 is not exactly 0); snap them so
// that a component reaches its bound on the step that should reach it.
double snappedToBounds(double value) {
    constexpr double kEpsilon = 1e-9;
    if (value < kEpsilon) {
        return 0;
    }
    if (value > 1 - kEpsilon) {
        return 1;
    }
    return value;
}

double linearised(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace

double AppTheme::relativeLuminance(const QColor& color) {
    const Color::Rgba c = Color::rgbaComponents(color);
    return 0.2126 * linearised(c.red) + 0.7152 * linearised(c.green) + 0.0722 * linearised(c.blue);
}

double AppTheme::contrastRatio(double luminance1, double luminance2) {
    return (std::max(luminance1, luminance2) + 0.05) / (std::min(luminance1, luminance2) + 0.05);
}

double AppTheme::contrastRatio(const QColor& color1, const QColor& color2) {
    return contrastRatio(relativeLuminance(color1), relativeLuminance(color2));
}

QColor AppTheme::ensureContrast(const QColor& background, const QColor& color, double minimumRatio) {
    return adjustForContrast(background, color, minimumRatio).color;
}

ContrastAdjustment adjustForContrast(const QColor& background, const QColor& color, double minimumRatio) {
    if (AppTheme::contrastRatio(color, background) >= minimumRatio) {
        return {color, 0};
    }
    const bool darken = AppTheme::relativeLuminance(background) > kLightBackgroundLuminance;
    // Hue and alpha stay as they are; saturation and brightness are worked on as doubles so the steps
    // do not drift through the colour's own rounding.
    Color::Hsba working = Color::hsbComponents(color);
    QColor current = color;
    for (int step = 1; step <= kMaximumContrastSteps; ++step) {
        if (darken && working.brightness > 0) {
            working.brightness = std::max(working.brightness - kBrightnessStep, 0.0);
        } else if (!darken && working.brightness < 1) {
            working.brightness = std::min(working.brightness + kBrightnessStep, 1.0);
        } else if (working.saturation > 0) {
            working.saturation = std::max(working.saturation - kSaturationStep, 0.0);
        } else {
            return {current, step - 1};
        }
        working.brightness = snappedToBounds(working.brightness);
        working.saturation = snappedToBounds(working.saturation);
        current = Color::fromHsb(working);
        if (AppTheme::contrastRatio(current, background) >= minimumRatio) {
            return {current, step};
        }
    }
    return {current, kMaximumContrastSteps};
}
