/*
 * Turns a NamedColor into a colour in two steps: a palette is reduced to light or dark, then a
 * fixed table gives the colour for that scheme. Calls with a widget start from paletteBehind,
 * calls with neither widget nor scheme from the application's palette, and both end in the
 * overloads that take a ColorScheme. Nothing is cached or updated later, so a colour has to be
 * asked for again after a palette change.
 */
#include "views/style/named_colors.h"

#include "views/style/painting.h"

#include <QGuiApplication>
#include <QWidget>

namespace {

constexpr double kMutedOpacity = 0.74;
constexpr double kFaintOpacity = 0.6;

QColor rgba(int red, int green, int blue, double alpha = 1.0) {
    QColor color(red, green, blue);
    color.setAlphaF(float(alpha));
    return color;
}

struct LightAndDark {
    QColor light;
    QColor dark;
};

LightAndDark colorPair(NamedColor color) {
    switch (color) {
        case NamedColor::label:
            return {rgba(0, 0, 0, 0.85), rgba(255, 255, 255, 0.85)};
        case NamedColor::secondaryLabel:
            return {rgba(0, 0, 0, 0.5), rgba(255, 255, 255, 0.55)};
        case NamedColor::tertiaryLabel:
            return {rgba(0, 0, 0, 0.26), rgba(255, 255, 255, 0.25)};
        case NamedColor::separator:
            return {rgba(0, 0, 0, 0.1), rgba(255, 255, 255, 0.1)};
        case NamedColor::systemRed:
            return {rgba(255, 59, 48), rgba(255, 69, 58)};
        // The accent is the same fixed blue as systemBlue, not one read from the desktop.
        case NamedColor::systemBlue:
        case NamedColor::controlAccent:
            return {rgba(0, 122, 255), rgba(10, 132, 255)};
        case NamedColor::systemGreen:
            return {rgba(40, 205, 65), rgba(50, 215, 75)};
        case NamedColor::systemOrange:
            return {rgba(255, 149, 0), rgba(255, 159, 10)};
        case NamedColor::systemPink:
            return {rgba(255, 45, 85), rgba(255, 55, 95)};
        case NamedColor::windowBackground:
            return {rgba(236, 236, 236), rgba(50, 50, 50)};
        case NamedColor::controlBackground:
            return {rgba(255, 255, 255), rgba(30, 30, 30)};
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new enumerator is left out.
    return {rgba(0, 0, 0), rgba(255, 255, 255)};
}

}  // namespace

QColor namedColor(NamedColor color, ColorScheme scheme) {
    const LightAndDark pair = colorPair(color);
    return scheme == ColorScheme::dark ? pair.dark : pair.light;
}

ColorScheme colorSchemeOf(const QPalette& palette) {
    // Lightness is the mean of the largest and smallest channel: grey 236 gives about 0.93, so
    // light; grey 50 gives about 0.2, so dark. Exactly 0.5 counts as light.
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5 ? ColorScheme::dark
                                                                                : ColorScheme::light;
}

QPalette paletteBehind(const QWidget* widget) {
    // A null widget skips the loop and gets the application's palette.
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        if (current->palette().color(QPalette::Active, QPalette::Window).alpha() == 255) {
            return current->palette();
        }
    }
    return QGuiApplication::palette();
}

ColorScheme colorSchemeOf(const QWidget* widget) {
    return colorSchemeOf(paletteBehind(widget));
}

QColor namedColor(NamedColor color, const QWidget* widget) {
    return namedColor(color, colorSchemeOf(widget));
}

QColor namedColor(NamedColor color) {
    return namedColor(color, colorSchemeOf(QGuiApplication::palette()));
}

QColor mutedTextColor(ColorScheme scheme) {
    // The factor multiplies the label's own opacity: 0.85 * 0.74 is about 0.63.
    return withOpacity(namedColor(NamedColor::label, scheme), kMutedOpacity);
}

QColor mutedTextColor(const QWidget* widget) {
    return mutedTextColor(colorSchemeOf(widget));
}

QColor mutedTextColor() {
    return mutedTextColor(colorSchemeOf(QGuiApplication::palette()));
}

QColor faintTextColor(ColorScheme scheme) {
    return withOpacity(namedColor(NamedColor::label, scheme), kFaintOpacity);
}

QColor faintTextColor(const QWidget* widget) {
    return faintTextColor(colorSchemeOf(widget));
}

QColor faintTextColor() {
    return faintTextColor(colorSchemeOf(QGuiApplication::palette()));
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    // Without a colour group, setColor writes active, inactive and disabled alike, so a disabled
    // widget shows this colour too.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}
