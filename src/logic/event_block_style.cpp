/*
 * Computes the colours of event items and how many title lines a block has room for. The fill is
 * mixed first, because the text and stripe colours are chosen by their contrast with it.
 */
#include "logic/event_block_style.h"
#include "foundation/color_text.h"
#include "logic/app_theme.h"
#include "logic/color_components.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinimumFillStrength = 0.15;
constexpr double kWhiteTextMinimumContrast = 3.5;
constexpr double kStripeMinimumContrast = 2.2;
// The line heights hold for a font scale of 1 and grow with it, while the text margins stay fixed.
constexpr double kBlockTitleLineHeight = 14;
constexpr double kBlockTimeLineHeight = 13;
constexpr double kTextMargins = 6;
constexpr int kMaximumTitleLines = 4;

}  // namespace

QColor eventBaseColor(const CalendarEvent& event) {
    return colorFromHex(event.colorHex.value_or(kDefaultEventColorHex)).toQColor();
}

QColor eventFillColor(const QColor& eventColor, const QColor& background, double fillStrength, double share) {
    // A fill strength of 0.1 is raised to 0.15; with a share of 0.34 that makes t 0.051.
    const double strength =
        fillStrength <= kMinimumFillStrength ? kMinimumFillStrength : std::min(1.0, fillStrength);
    const double t = std::clamp(strength * share, 0.0, 1.0);
    const Color::Rgba e = Color::rgbaComponents(eventColor);
    const Color::Rgba b = Color::rgbaComponents(background);
    // Each channel moves in a straight line: from 1.0 in the background towards 0.2 in the event,
    // a t of 0.5 gives 0.6.
    return QColor::fromRgbF(float(b.red + (e.red - b.red) * t), float(b.green + (e.green - b.green) * t),
                            float(b.blue + (e.blue - b.blue) * t), 1.0f);
}

QColor blockFillColor(const QColor& eventColor, const QColor& background, double fillStrength) {
    return eventFillColor(eventColor, background, fillStrength, kTimedBlockColorShare);
}

QColor blockDarkInk() {
    static const QColor ink = QColor::fromRgbF(0.09f, 0.09f, 0.11f, 1.0f);
    return ink;
}

QColor blockTextColor(const QColor& fill) {
    const QColor white(Qt::white);
    return AppTheme::contrastRatio(white, fill) >= kWhiteTextMinimumContrast ? white : blockDarkInk();
}

QColor blockStripeColor(const QColor& eventColor, const QColor& fill) {
    return AppTheme::ensureContrast(fill, eventColor, kStripeMinimumContrast);
}

std::optional<int> blockTitleLineCount(double textHeight, double fontScale) {
    const double titleLine = kBlockTitleLineHeight * fontScale;
    const double timeLine = kBlockTimeLineHeight * fontScale;
    const double space = textHeight - kTextMargins;
    if (space < titleLine + timeLine) {
        return std::nullopt;
    }
    // At scale 1, a height of 60 leaves 54 after the margins, and (54 - 13) / 14 = 2.9 gives 2
    // lines; a height of 100 gives 5, cut to 4. The lower bound catches a quotient that rounding
    // leaves just under 1.
    return std::clamp(int(std::trunc((space - timeLine) / titleLine)), 1, kMaximumTitleLines);
}
