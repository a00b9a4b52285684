// The flow layout on real widgets: wrapping at the granted width, the height for a width, the one-row
// size hint, and hidden children taking no place.
#include "views/flow_layout.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace flow_layout_test {

namespace {

// Lays out three children of fixed size hints, 40x20, 50x30 and 30x10, with a gap of 6, and checks
// the geometry the layout gives them. Every expected number follows from these sizes, so changing
// a hint or the gap means working out all the expectations again.
class FixedChild final : public QWidget {
public:
    FixedChild(QSize hint, QWidget* parent) : QWidget(parent), m_hint(hint) {}
    [[nodiscard]] QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

struct FlowFixture {
    QWidget host;
    // The host is declared first because the layout is installed on it here and the constructor
    // then adds children to both.
    FlowLayout* layout = new FlowLayout(6, &host);
    QList<FixedChild*> children;

    FlowFixture() {
        for (const QSize hint : {QSize(40, 20), QSize(50, 30), QSize(30, 10)}) {
            children.append(new FixedChild(hint, &host));
            layout->addWidget(children.last());
        }
    }
};

TEST(FlowLayout, WrapsThreeChildrenInAHundredWideWidget) {
    FlowFixture flow;
    flow.host.resize(100, 80);
    flow.host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&flow.host));

    // 40 + 6 + 50 = 96 fits into 100, but the third child would need 132 and wraps. Its row starts
    // at 30 + 6 = 36, and 36 + 10 gives the height of 46.
    EXPECT_EQ(flow.children[0]->geometry(), QRect(0, 0, 40, 20));
    EXPECT_EQ(flow.children[1]->geometry(), QRect(46, 0, 50, 30)) << "top-aligned in its row";
    EXPECT_EQ(flow.children[2]->geometry(), QRect(0, 36, 30, 10)) << "below the taller child";
    EXPECT_EQ(flow.layout->heightForWidth(100), 46);
    // Each child counts with a gap, the last one too: 46 + 56 + 36 = 138.
    EXPECT_EQ(flow.layout->sizeHint(), QSize(138, 30)) << "one row when no width is given";
    EXPECT_EQ(flow.layout->minimumSize().width(), 0);
    EXPECT_TRUE(flow.layout->hasHeightForWidth());
}

TEST(FlowLayout, HiddenChildrenTakeNoPlace) {
    FlowFixture flow;
    // Hidden explicitly, so showing the host does not bring it back.
    flow.children[0]->hide();
    flow.host.resize(100, 80);
    flow.host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&flow.host));

    EXPECT_EQ(flow.children[1]->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(flow.children[2]->geometry().topLeft(), QPoint(56, 0));
    EXPECT_EQ(flow.layout->sizeHint(), QSize(92, 30));
    EXPECT_EQ(flow.layout->heightForWidth(100), 30);
}

TEST(FlowLayout, TakesItsItemsBackAndStartsWithoutMargins) {
    FlowFixture flow;
    EXPECT_EQ(flow.layout->contentsMargins(), QMargins());
    ASSERT_EQ(flow.layout->count(), 3);
    // takeAt hands over the item, which is deleted here; the widget stays the host's child.
    std::unique_ptr<QLayoutItem> taken(flow.layout->takeAt(1));
    EXPECT_EQ(taken->widget(), flow.children[1]);
    EXPECT_EQ(flow.layout->count(), 2);
    EXPECT_EQ(flow.layout->takeAt(5), nullptr);
    EXPECT_EQ(flow.layout->sizeHint(), QSize(82, 20));
}

}  // namespace

}  // namespace flow_layout_test
