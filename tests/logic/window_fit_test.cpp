// Window sizes and places made to fit the available area of a screen.
#include "logic/window_fit.h"

#include <QList>

#include <gtest/gtest.h>

namespace window_fit_test {

TEST(WindowFit, SizesFitTheAreaLessTheMarginAndKeepTheMinimumWhereTheAreaAllowsIt) {
    struct Case {
        const char* name;
        QSize wanted;
        QSize minimum;
        QRect available;
        QSize expected;
    };
    // The margin takes 40 off each dimension: 1024 becomes 984 and 768 becomes 728. The sizes
    // follow from cutting the wish to that, raising it to the minimum, then cutting it to the full
    // area. For 800x560 the width goes 1200, 760, 900, 800 and the height 800, 520, 600, 560. The
    // empty rectangle in the last row needs its own case, or the size would shrink to nothing.
    const QList<Case> cases = {
        {"a large screen keeps the size", {1200, 800}, {900, 600}, {0, 0, 1920, 1080}, {1200, 800}},
        {"1024x768 takes the area less the margin", {1200, 800}, {900, 600}, {0, 0, 1024, 768}, {984, 728}},
        {"a panel's room counts", {1200, 800}, {900, 600}, {0, 32, 1280, 768}, {1200, 728}},
        {"the minimum holds over the margin", {1200, 800}, {1000, 740}, {0, 0, 1024, 768}, {1000, 740}},
        {"but never past the area", {1200, 800}, {900, 600}, {0, 0, 800, 560}, {800, 560}},
        {"a small wish stays small", {400, 300}, {300, 200}, {0, 0, 1024, 768}, {400, 300}},
        {"no screen leaves the size", {1200, 800}, {900, 600}, {}, {1200, 800}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fittedWindowSize(c.wanted, c.minimum, c.available), c.expected) << c.name;
    }
}

TEST(WindowFit, AFrameIsCentredWithoutAPlaceAndMovedInsideWithOne) {
    const QRect screen(0, 0, 1024, 768);
    const QSize minimum(900, 600);
    // With no place given, the leftover space is halved: (1024 - 984) / 2 = 20 and (768 - 728) / 2
    // = 20.
    EXPECT_EQ(fittedWindowFrame({1200, 800}, std::nullopt, minimum, screen), QRect(20, 20, 984, 728));
    // The width is still cut from 1000 to 984. The place stands because 10 + 984 = 994 and 30 +
    // 700 = 730 lie within the screen.
    EXPECT_EQ(fittedWindowFrame({1000, 700}, QPoint(10, 30), minimum, screen), QRect(10, 30, 984, 700))
        << "a place that lets the window fit is kept";
    // Just inside means 1024 - 950 = 74 and 768 - 650 = 118.
    EXPECT_EQ(fittedWindowFrame({950, 650}, QPoint(900, 500), minimum, screen), QRect(74, 118, 950, 650))
        << "a window running off the right and bottom edges comes back just inside";
    EXPECT_EQ(fittedWindowFrame({950, 650}, QPoint(-300, -50), minimum, screen), QRect(0, 0, 950, 650));
    // This area ends at 1024 + 1280 = 2304, so x becomes 2304 - 950 = 1354, while y already fits.
    EXPECT_EQ(fittedWindowFrame({950, 650}, QPoint(2000, 100), minimum, QRect(1024, 0, 1280, 1024)),
              QRect(1354, 100, 950, 650))
        << "a second screen's area";
}

TEST(WindowFit, AShownWindowIsKeptInsideTheAreaWithItsFrame) {
    const QRect screen(0, 0, 800, 800);
    // QMargins takes left, top, right, bottom, so the frame adds 4 to the width and 32 to the
    // height.
    const QMargins titleBar(2, 30, 2, 2);
    EXPECT_EQ(windowInsideArea(QRect(0, 20, 800, 760), titleBar, screen), QRect(2, 30, 796, 760))
        << "a window as wide as the screen loses the frame's width and moves below the title bar";
    EXPECT_EQ(windowInsideArea(QRect(100, 100, 500, 400), titleBar, screen), QRect(100, 100, 500, 400))
        << "a window that fits is left alone";
    // The frame's 2 on the right and bottom count as well: 800 - 2 - 500 = 298 and 800 - 2 - 400 =
    // 398.
    EXPECT_EQ(windowInsideArea(QRect(500, 600, 500, 400), titleBar, screen), QRect(298, 398, 500, 400))
        << "one past the right and bottom edges comes back just inside, frame included";
    // Both dimensions are too big, so the window fills what the frame leaves, 796 by 768, starting
    // at 1024 + 2 and 0 + 30.
    EXPECT_EQ(windowInsideArea(QRect(0, 0, 900, 900), titleBar, QRect(1024, 0, 800, 800)),
              QRect(1026, 30, 796, 768))
        << "a second screen's area";
}

}  // namespace window_fit_test
