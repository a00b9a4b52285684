// Where the quick-entry panel opens: on the screen the user works on, in the upper middle of its
// available area.
#include "logic/quick_entry_placement.h"

#include <gtest/gtest.h>

namespace quick_entry_placement_test {

namespace {

// A laptop screen with a top bar, and a second screen to its left (negative x) with a dock at the left.
const PanelScreen kLaptop{QRect(0, 0, 1440, 900), QRect(0, 28, 1440, 872), false};
const PanelScreen kLeftScreen{QRect(-1920, -180, 1920, 1080), QRect(-1856, -180, 1856, 1080), false};

TEST(QuickEntryPlacement, ThePanelOpensInTheUpperMiddleOfTheScreenInUse) {
    const QSize panel(560, 130);
    struct Case {
        const char* name;
        QList<PanelScreen> screens;
        std::optional<QPoint> pointer;
        std::optional<QPoint> origin;
    };
    PanelScreen focusedLeft = kLeftScreen;
    focusedLeft.holdsFocusedWindow = true;
    // Laptop: x = 720 - 280; bottom = 28 + 436 - 0.18 * 872 = 307.04, top = 177.04.
    // Left screen: x = -1856 + 928 - 280; bottom = -180 + 540 - 194.4 = 165.6, top = 35.6.
    const Case cases[] = {
        {"the pointer's screen", {kLaptop, kLeftScreen}, QPoint(100, 400), QPoint(440, 177)},
        {"the pointer on the left screen", {kLaptop, kLeftScreen}, QPoint(-300, -100), QPoint(-1208, 36)},
        {"our focused window's screen wins over the pointer's",
         {kLaptop, focusedLeft},
         QPoint(100, 400),
         QPoint(-1208, 36)},
        {"no pointer known: the first screen", {kLeftScreen, kLaptop}, std::nullopt, QPoint(-1208, 36)},
        {"a pointer off every screen: the first screen",
         {kLaptop, kLeftScreen},
         QPoint(5000, 5000),
         QPoint(440, 177)},
        {"no screen: stays where it was", {}, QPoint(0, 0), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quickEntryPanelPosition(c.screens, c.pointer, panel), c.origin) << c.name;
    }
}

}  // namespace

}  // namespace quick_entry_placement_test
