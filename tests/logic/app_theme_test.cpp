/*
 * Pins the built-in theme catalogue and the lookup of a theme by its stored id. Lookups go through
 * themeForId(), which falls back to the system theme for an id it does not know, so callers get a
 * usable theme in either case. Several checks compare whole themes, which makes the equality
 * operator part of what is tested. The last test fixes the defaults of ViewStyle, which start from
 * the same system theme.
 */
#include "logic/app_theme.h"
#include "foundation/text_chooser.h"
#include "logic/view_style.h"

#include <gtest/gtest.h>

namespace app_theme_test {

namespace {

// Text that is not a colour gives an invalid QColor instead of an error, so a typing slip here
// appears as a failed comparison.
QColor hex(const char* text) {
    return QColor::fromString(QLatin1String(text));
}

TEST(AppTheme, CatalogueHasTheThirteenThemesInOrder) {
    QStringList ids;
    for (const AppTheme& theme : builtInThemes()) {
        ids.append(theme.id);
    }
    EXPECT_EQ(
        ids, (QStringList{"system", "tokyo-night", "dracula", "nord", "catppuccin", "gruvbox", "github-light",
                          "solarized-light", "sakura", "lavender", "mint", "peach", "strawberry"}));
}

TEST(AppTheme, EveryIdFindsItsOwnTheme) {
    for (const AppTheme& theme : builtInThemes()) {
        // Two themes sharing an id would fail here, since the lookup can return only one of them
        // for both.
        EXPECT_EQ(AppTheme::themeForId(theme.id), theme) << theme.id.toStdString();
    }
}

TEST(AppTheme, TokyoNightIsDarkWithItsAccent) {
    const AppTheme theme = AppTheme::themeForId(QStringLiteral("tokyo-night"));
    EXPECT_EQ(theme.name, QStringLiteral("Tokyo Night"));
    EXPECT_EQ(theme.scheme, ColorScheme::dark);
    EXPECT_EQ(theme.accent, hex("#7aa2f7"));
    EXPECT_EQ(theme.background, hex("#0b0e14"));
    EXPECT_EQ(theme.surface, hex("#161a24"));
    EXPECT_EQ(theme.border, hex("#232838"));
}

TEST(AppTheme, SchemesAndColoursOfTheCuteGroup) {
    const AppTheme sakura = AppTheme::themeForId(QStringLiteral("sakura"));
    EXPECT_EQ(sakura.scheme, ColorScheme::light);
    EXPECT_EQ(sakura.accent, hex("#ff6f91"));
    const AppTheme strawberry = AppTheme::themeForId(QStringLiteral("strawberry"));
    EXPECT_EQ(strawberry.scheme, ColorScheme::dark);
    EXPECT_EQ(strawberry.background, hex("#2a1f2d"));
    EXPECT_EQ(strawberry.name, L(QStringLiteral("ストロベリー"), QStringLiteral("Strawberry")));
    EXPECT_EQ(strawberry.category, L(QStringLiteral("かわいい系"), QStringLiteral("Cute")));
}

TEST(AppTheme, UnknownIdsFallBackToTheSystemTheme) {
    // Ids must match exactly: a capital letter or a leading space is enough to miss, and so is an
    // empty id.
    for (const QString& id : {QStringLiteral("Tokyo-night"), QString(), QStringLiteral(" tokyo-night"),
                              QStringLiteral("midnight-blue")}) {
        const AppTheme theme = AppTheme::themeForId(id);
        EXPECT_EQ(theme.id, QStringLiteral("system")) << id.toStdString();
        EXPECT_FALSE(theme.scheme.has_value());
        // The system theme carries no scheme and no colours of its own, so code that reads these
        // optional fields must handle their absence.
        EXPECT_FALSE(theme.accent || theme.background || theme.surface || theme.border);
    }
}

TEST(AppTheme, CategoriesInFirstAppearanceOrder) {
    // Thirteen themes share two categories, so repeated names have to be merged, with the first
    // occurrence setting the order.
    EXPECT_EQ(AppTheme::categories(), (QStringList{L(QStringLiteral("定番"), QStringLiteral("Classic")),
                                                   L(QStringLiteral("かわいい系"), QStringLiteral("Cute"))}));
}

// Changes a single field of a copy. A comparison that looked at the id alone would still call the
// two equal.
TEST(AppTheme, ThemesDifferingInOneColourAreUnequal) {
    AppTheme changed = AppTheme::themeForId(QStringLiteral("nord"));
    changed.border = hex("#434c5f");
    EXPECT_NE(changed, AppTheme::themeForId(QStringLiteral("nord")));
}

TEST(ViewStyle, DefaultsAreTheSystemThemeAndOnes) {
    const ViewStyle style;
    EXPECT_EQ(style.theme.id, QStringLiteral("system"));
    EXPECT_EQ(style.fontScale, 1.0);
    EXPECT_EQ(style.itemOpacity, 1.0);
    EXPECT_EQ(style.eventFillStrength, 1.0);
}

}  // namespace

}  // namespace app_theme_test
