/*
 * Builds the theme catalogue and answers lookups by id and by category from it. Both lookups walk
 * the list that builtInThemes() returns, so a new entry in makeCatalogue() reaches them with no
 * other change. Names and categories are chosen through L() while the list is built, whereas ids
 * are fixed texts.
 */
#include "logic/app_theme.h"

#include "foundation/per_language.h"
#include "foundation/text_chooser.h"

namespace {

// A text that does not parse gives an invalid QColor, not an absent one: the optional it fills
// would still count as set.
QColor hex(const char* text) {
    return QColor::fromString(QLatin1String(text));
}

// The four colour texts share one type, so swapping two of them compiles unnoticed; the order is
// accent, background, surface, border.
AppTheme coloured(const QString& id, const QString& name, const QString& category, ColorScheme scheme,
                  const char* accent, const char* background, const char* surface, const char* border) {
    return AppTheme{id, name, category, scheme, hex(accent), hex(background), hex(surface), hex(border)};
}

QList<AppTheme> makeCatalogue() {
    // Entries of a group must carry the same category text, because categories() tells groups
    // apart by comparing it.
    const QString classic = L(QStringLiteral("定番"), QStringLiteral("Classic"));
    const QString cute = L(QStringLiteral("かわいい系"), QStringLiteral("Cute"));
    const auto dark = ColorScheme::dark;
    const auto light = ColorScheme::light;
    // The "system" entry has to stay first, since themeForId() falls back to the first entry. The
    // order of the rest shows in builtInThemes() and, through the first entry of each group, in
    // categories().
    return {
        AppTheme{QStringLiteral("system"), L(QStringLiteral("システム標準"), QStringLiteral("System")),
                 classic, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        coloured(QStringLiteral("tokyo-night"), QStringLiteral("Tokyo Night"), classic, dark, "#7aa2f7",
                 "#0b0e14", "#161a24", "#232838"),
        coloured(QStringLiteral("dracula"), QStringLiteral("Dracula"), classic, dark, "#bd93f9", "#282a36",
                 "#21222c", "#44475a"),
        coloured(QStringLiteral("nord"), QStringLiteral("Nord"), classic, dark, "#88c0d0", "#2e3440",
                 "#3b4252", "#434c5e"),
        coloured(QStringLiteral("catppuccin"), QStringLiteral("Catppuccin Mocha"), classic, dark, "#89b4fa",
                 "#1e1e2e", "#181825", "#313244"),
        coloured(QStringLiteral("gruvbox"), QStringLiteral("Gruvbox"), classic, dark, "#fabd2f", "#282828",
                 "#32302f", "#504945"),
        coloured(QStringLiteral("github-light"), QStringLiteral("GitHub Light"), classic, light, "#0366d6",
                 "#ffffff", "#f6f8fa", "#d0d7de"),
        coloured(QStringLiteral("solarized-light"), QStringLiteral("Solarized Light"), classic, light,
                 "#268bd2", "#fdf6e3", "#eee8d5", "#e0d8bf"),
        coloured(QStringLiteral("sakura"), L(QStringLiteral("さくら"), QStringLiteral("Sakura")), cute, light,
                 "#ff6f91", "#fff5f8", "#ffe3ec", "#f6ccd8"),
        coloured(QStringLiteral("lavender"), L(QStringLiteral("ラベンダー"), QStringLiteral("Lavender")),
                 cute, light, "#9c7cf4", "#f6f3fe", "#eae3fb", "#ddd2f4"),
        coloured(QStringLiteral("mint"), L(QStringLiteral("ミント"), QStringLiteral("Mint")), cute, light,
                 "#2fb99a", "#f0faf6", "#d9f2e7", "#c3e8d7"),
        coloured(QStringLiteral("peach"), L(QStringLiteral("ピーチ"), QStringLiteral("Peach")), cute, light,
                 "#ff8b6b", "#fff6f1", "#ffe5d8", "#ffd3c0"),
        coloured(QStringLiteral("strawberry"),
                 L(QStringLiteral("ストロベリー"), QStringLiteral("Strawberry")), cute, dark, "#ff87ab",
                 "#2a1f2d", "#382a3a", "#4c3850"),
    };
}

}  // namespace

const QList<AppTheme>& builtInThemes() {
    static PerLanguage<QList<AppTheme>> catalogues(makeCatalogue);
    return catalogues.current();
}

// Returns a copy, so the result does not depend on the lifetime of the catalogue. An id such as
// "Nord" matches nothing, as the entry is "nord", and ends at the fallback.
AppTheme AppTheme::themeForId(const QString& id) {
    const QList<AppTheme>& themes = builtInThemes();
    for (const AppTheme& theme : themes) {
        if (theme.id == id) {
            return theme;
        }
    }
    // first() needs a non-empty list, which the fixed catalogue guarantees.
    return themes.first();
}

QStringList AppTheme::categories() {
    QStringList result;
    for (const AppTheme& theme : builtInThemes()) {
        if (!result.contains(theme.category)) {
            result.append(theme.category);
        }
    }
    return result;
}
