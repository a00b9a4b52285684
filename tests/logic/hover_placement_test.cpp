// Where the hover card goes beside the pointer, in screen coordinates whose y grows downwards.
#include "logic/hover_placement.h"

#include <gtest/gtest.h>

namespace hover_placement_test {

namespace {

// The card stands 16 from the pointer and 8 from the area's edges. At x 1300 the right side would
// need 1300 + 16 + 320 = 1636, so it goes to 1300 - 16 - 320 = 964.
TEST(HoverCardPosition, BelowAndRightOfThePointerElseMirroredAndKeptInsideTheArea) {
    const QRectF screen(0, 0, 1440, 900);
    const QRectF belowMenuBar(0, 30, 1440, 870);  // an area that does not start at the top
    struct Case {
        const char* name;
        QPointF pointer;
        QSizeF card;
        QRectF area;
        QPointF expected;
    };
    // A card that does not fit is held at one margin: the left one if too wide, and the bottom one
    // if too tall, where y is 900 - 8 - 1000 = -108.
    const Case cases[] = {
        {"room on both sides", {500, 400}, {320, 100}, screen, {516, 416}},
        {"near the right edge: left of the pointer", {1300, 400}, {320, 100}, screen, {964, 416}},
        {"near the bottom: above the pointer", {500, 850}, {320, 100}, screen, {516, 734}},
        {"bottom right corner", {1430, 890}, {320, 100}, screen, {1094, 774}},
        {"left of the pointer would leave the area: kept 8 inside",
         {300, 400},
         {400, 100},
         QRectF(0, 0, 600, 900),
         {8, 416}},
        {"near the top of an area below a menu bar", {500, 5}, {320, 100}, belowMenuBar, {516, 38}},
        {"taller than the area: pinned to the bottom margin", {500, 400}, {320, 1000}, screen, {516, -108}},
        {"wider than the area: pinned to the left margin", {500, 400}, {1500, 100}, screen, {8, 416}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hoverCardPosition(c.pointer, c.card, c.area), c.expected) << c.name;
    }
}

TEST(HoverCardPosition, NeverCloserThanEightPointsToAnEdgeWhenTheCardFits) {
    // The area does not start at 0, so a margin measured from the screen's origin instead of the
    // area's edge would fail.
    const QRectF area(100, 50, 1000, 700);
    const QSizeF card(320, 180);
    // The steps reach x 1099 and y 746, close to the far edges at 1100 and 750, so the mirrored
    // positions are covered as well.
    for (double x = area.left(); x <= area.right(); x += 37) {
        for (double y = area.top(); y <= area.bottom(); y += 29) {
            const QPointF at = hoverCardPosition({x, y}, card, area);
            EXPECT_GE(at.x(), area.left() + 8);
            EXPECT_LE(at.x() + card.width(), area.right() - 8);
            EXPECT_GE(at.y(), area.top() + 8);
            EXPECT_LE(at.y() + card.height(), area.bottom() - 8);
        }
    }
}

}  // namespace

}  // namespace hover_placement_test
