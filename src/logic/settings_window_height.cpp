#include "logic/settings_window_height.h"

#include <algorithm>

namespace {

constexpr int kScreenMargin = 80;
constexpr int kSmallestUsableHeight = 200;
constexpr int kHeightWithoutScreen = 820;

}  // namespace

int settingsTabPreferredHeight(SettingsTab tab, bool showNews, bool zoomShowOverride) {
    switch (tab) {
        case SettingsTab::general:
            return showNews ? 1120 : 880;
        case SettingsTab::appearance:
        case SettingsTab::booking:
            return 1160;
        case SettingsTab::accounts:
            return 760;
        case SettingsTab::zoom:
            return zoomShowOverride ? 640 : 360;
        case SettingsTab::language:
            return 900;
    }
    return 880;
}

int settingsWindowHeight(int preferred, std::optional<int> visibleScreenHeight) {
    if (!visibleScreenHeight) {
        return std::min(preferred, kHeightWithoutScreen);
    }
    const int available = *visibleScreenHeight - kScreenMargin;
    return available > kSmallestUsableHeight ? std::min(available, preferred) : preferred;
}
