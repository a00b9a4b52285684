#pragma once

#include <optional>

// The tabs of the settings window, in their order.
enum class SettingsTab { general, appearance, accounts, zoom, booking, language };

// The height a tab's content would like: the General tab grows while the news rows are shown, the
// Zoom tab while its credentials group is open.
[[nodiscard]] int settingsTabPreferredHeight(SettingsTab tab, bool showNews, bool zoomShowOverride);

// The height the settings window takes for a tab that would like `preferred`, on a screen whose visible
// area (without panels and docks) is `visibleScreenHeight` high. 80 are left free on the screen, unless
// that leaves 200 or less, when the tab takes its preferred height whatever the screen; without a screen
// the tab is capped at 820.
[[nodiscard]] int settingsWindowHeight(int preferred, std::optional<int> visibleScreenHeight);
