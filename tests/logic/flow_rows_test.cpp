// Children wrapped into rows like words: where each one starts and the size the container asks for.
#include "logic/flow_rows.h"

#include <QDebug>

#include <gtest/gtest.h>

#include <limits>

namespace flow_rows_test {

namespace {

// An absent width means an unlimited row. The size is what the container asks for, which need not
// be the extent of its children.
struct FlowCase {
    const char* name;
    QList<QSizeF> sizes;
    std::optional<qreal> width;
    QList<QPointF> origins;
    QSizeF size;
};

// Placing uses a spacing of 6. In the first case 40 + 6 + 50 is 96, and 6 + 30 more would pass
// 100, so the third child wraps to y 30 + 6 = 36 and the height is 36 + 10 = 46.
TEST(FlowRows, PlacesChildrenRowByRow) {
    const QList<QSizeF> three = {{40, 20}, {50, 30}, {30, 10}};
    const FlowCase cases[] = {
        {"two share a row, the third wraps below the taller of them",
         three,
         100.0,
         {{0, 0}, {46, 0}, {0, 36}},
         {100, 46}},
        {"an exact fit stays on the row", {{40, 20}, {54, 20}}, 100.0, {{0, 0}, {46, 0}}, {100, 20}},
        {"no width: one row and a spacing after every child",
         three,
         std::nullopt,
         {{0, 0}, {46, 0}, {102, 0}},
         {138, 30}},
        {"an infinite width is no width",
         three,
         std::numeric_limits<qreal>::infinity(),
         {{0, 0}, {46, 0}, {102, 0}},
         {138, 30}},
        {"width 0: a row each, spacing only between rows", three, 0.0, {{0, 0}, {0, 26}, {0, 62}}, {0, 72}},
        {"a child wider than the row stays alone at x 0",
         {{30, 10}, {150, 12}, {20, 10}},
         100.0,
         {{0, 0}, {0, 16}, {0, 34}},
         {100, 44}},
        {"a wide first child never wraps", {{150, 12}}, 100.0, {{0, 0}}, {100, 12}},
        {"no children, a width", {}, 80.0, {}, {80, 0}},
        {"no children, no width", {}, std::nullopt, {}, {0, 0}},
    };
    // With a width, the size repeats it even if a child is wider. Without one, each child adds its
    // spacing: 46 + 56 + 36 = 138.
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FlowRows::Placement placement = FlowRows::place(c.sizes, 6, c.width);
        EXPECT_EQ(placement.origins, c.origins);
        EXPECT_EQ(placement.size, c.size);
    }
}

}  // namespace

}  // namespace flow_rows_test
