#pragma once

#include "logic/color_scheme.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One colour theme of the built-in catalogue. Only the "system" theme leaves the scheme and all four
// colours absent: its windows follow the desktop's light or dark setting.
struct AppTheme {
    QString id;
    QString name;
    QString category;
    std::optional<ColorScheme> scheme;
    std::optional<QColor> accent;
    std::optional<QColor> background;
    std::optional<QColor> surface;
    std::optional<QColor> border;

    bool operator==(const AppTheme&) const = default;

    // The catalogue entry with exactly this id (case-sensitive, untrimmed), else the "system" theme.
    [[nodiscard]] static AppTheme themeForId(const QString& id);
    // The distinct categories in catalogue order.
    [[nodiscard]] static QStringList categories();

    // WCAG 2.0 relative luminance of the colour's sRGB components; alpha is ignored.
    [[nodiscard]] static double relativeLuminance(const QColor& color);
    // (lighter + 0.05) / (darker + 0.05): 1 for equal luminances, 21 for black and white.
    [[nodiscard]] static double contrastRatio(double luminance1, double luminance2);
    [[nodiscard]] static double contrastRatio(const QColor& color1, const QColor& color2);
    // The colour itself when it stands out from the background by at least `minimumRatio`, else a
    // darker (light background) or lighter (dark background) variant with the same hue and alpha.
    [[nodiscard]] static QColor ensureContrast(const QColor& background, const QColor& color,
                                               double minimumRatio);
};

// The thirteen built-in themes in catalogue order, with their names in the interface language.
[[nodiscard]] const QList<AppTheme>& builtInThemes();

// What ensureContrast did: the resulting colour and how many brightness or saturation steps it took.
struct ContrastAdjustment {
    QColor color;
    int steps = 0;
};

[[nodiscard]] ContrastAdjustment adjustForContrast(const QColor& background, const QColor& color,
                                                   double minimumRatio);
