#include "views/style/app_palette.h"

#include "views/style/named_colors.h"

namespace {

QColor over(const QColor& foreground, const QColor& background) {
    const double alpha = foreground.alphaF();
    auto mix = [alpha](double top, double bottom) { return float(top * alpha + bottom * (1 - alpha)); };
    return QColor::fromRgbF(mix(foreground.redF(), background.redF()),
                            mix(foreground.greenF(), background.greenF()),
                            mix(foreground.blueF(), background.blueF()));
}

}  // namespace

QPalette appPalette(ColorScheme scheme) {
    const bool dark = scheme == ColorScheme::dark;
    const QColor window = namedColor(NamedColor::windowBackground, scheme);
    const QColor base = namedColor(NamedColor::controlBackground, scheme);
    const QColor button = dark ? QColor(80, 80, 80) : QColor(253, 253, 253);
    const QColor label = namedColor(NamedColor::label, scheme);
    const QColor tertiary = namedColor(NamedColor::tertiaryLabel, scheme);

    // The two-colour constructor derives light, midlight, mid, dark and shadow from the button colour.
    QPalette palette(button, window);
    palette.setColor(QPalette::WindowText, over(label, window));
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, dark ? QColor(42, 42, 42) : QColor(244, 245, 245));
    palette.setColor(QPalette::Text, over(label, base));
    palette.setColor(QPalette::ButtonText, over(label, button));
    palette.setColor(QPalette::PlaceholderText, over(tertiary, base));
    palette.setColor(QPalette::BrightText, namedColor(NamedColor::systemRed, scheme));
    palette.setColor(QPalette::Highlight, namedColor(NamedColor::controlAccent, scheme));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, namedColor(NamedColor::systemBlue, scheme));
    palette.setColor(QPalette::LinkVisited, namedColor(NamedColor::systemBlue, scheme));
    palette.setColor(QPalette::ToolTipBase, dark ? QColor(60, 60, 60) : QColor(246, 246, 246));
    palette.setColor(QPalette::ToolTipText, over(label, palette.color(QPalette::ToolTipBase)));

    palette.setColor(QPalette::Disabled, QPalette::WindowText, over(tertiary, window));
    palette.setColor(QPalette::Disabled, QPalette::Text, over(tertiary, base));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, over(tertiary, button));
    palette.setColor(QPalette::Disabled, QPalette::Highlight,
                     dark ? QColor(90, 90, 90) : QColor(200, 200, 200));
    return palette;
}
