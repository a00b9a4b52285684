// The settings window's height per tab: the preferred heights and how a screen caps them.
#include "logic/settings_window_height.h"

#include <gtest/gtest.h>

namespace settings_window_height_test {

namespace {

// Both the measured and the expected heights are filled by position from braces, so the field
// order here has to match the list in heightsOn and the rows of numbers in the test. A swapped
// pair would still compile, since every field is an int.
struct TabHeights {
    int general;
    int generalWithNews;
    int appearance;
    int accounts;
    int zoom;
    int zoomOpen;
    int booking;
    int language;
};

TabHeights heightsOn(std::optional<int> visible) {
    // The flags default to off, so only the news and open zoom variants pass them; both go through
    // the same cap as the plain tabs.
    const auto height = [visible](SettingsTab tab, bool news = false, bool zoomOpen = false) {
        return settingsWindowHeight(settingsTabPreferredHeight(tab, news, zoomOpen), visible);
    };
    return {height(SettingsTab::general),    height(SettingsTab::general, true),
            height(SettingsTab::appearance), height(SettingsTab::accounts),
            height(SettingsTab::zoom),       height(SettingsTab::zoom, false, true),
            height(SettingsTab::booking),    height(SettingsTab::language)};
}

void expectHeights(const TabHeights& got, const TabHeights& expected, const char* screen) {
    EXPECT_EQ(got.general, expected.general) << screen;
    EXPECT_EQ(got.generalWithNews, expected.generalWithNews) << screen;
    EXPECT_EQ(got.appearance, expected.appearance) << screen;
    EXPECT_EQ(got.accounts, expected.accounts) << screen;
    EXPECT_EQ(got.zoom, expected.zoom) << screen;
    EXPECT_EQ(got.zoomOpen, expected.zoomOpen) << screen;
    EXPECT_EQ(got.booking, expected.booking) << screen;
    EXPECT_EQ(got.language, expected.language) << screen;
}

TEST(SettingsWindowHeight, EachTabOnEachScreen) {
    // A screen leaves 80 free; 200 or less left means no cap at all; no screen caps at 820.
    expectHeights(heightsOn(1000), {880, 920, 920, 760, 360, 640, 920, 900}, "visible 1000");
    // 280 - 80 leaves exactly 200, which still counts as too little, so the preferred heights come
    // back uncapped.
    expectHeights(heightsOn(280), {880, 1120, 1160, 760, 360, 640, 1160, 900}, "visible 280");
    // One more leaves 201, the smallest cap there is, and even the 360 of the closed zoom tab is
    // cut to it.
    expectHeights(heightsOn(281), {201, 201, 201, 201, 201, 201, 201, 201}, "visible 281");
    expectHeights(heightsOn(std::nullopt), {820, 820, 820, 760, 360, 640, 820, 820}, "no screen");
    expectHeights(heightsOn(2000), {880, 1120, 1160, 760, 360, 640, 1160, 900}, "visible 2000");
}

}  // namespace

}  // namespace settings_window_height_test
