/*
 * Checks how a view style set on one widget reaches the widgets below it. Reading goes up from a
 * widget to the nearest ancestor with a style and falls back to the default one. Writing a
 * different style sends a palette change down the tree, which a counting widget records.
 */
#include "views/style/view_environment.h"

#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace view_environment_test {

namespace {

TEST(ViewEnvironment, ViewsReadTheNearestStyleAbove) {
    QWidget root;
    auto* panel = new QWidget(&root);
    auto* leaf = new QWidget(panel);
    EXPECT_EQ(viewStyle(leaf), ViewStyle{});

    ViewStyle style;
    style.theme = AppTheme::themeForId(QStringLiteral("mint"));
    style.fontScale = 1.25;
    style.itemOpacity = 0.6;
    style.eventFillStrength = 0.3;
    setViewStyle(&root, style);
    EXPECT_EQ(viewStyle(leaf), style);

    ViewStyle inner = style;
    inner.fontScale = 0.9;
    // The panel now lies nearer to the leaf than the root does, so the leaf reads 0.9 while the
    // root keeps 1.25.
    setViewStyle(panel, inner);
    EXPECT_EQ(viewStyle(leaf).fontScale, 0.9);
    EXPECT_EQ(viewStyle(&root).fontScale, 1.25);

    QWidget elsewhere;
    EXPECT_EQ(viewStyle(&elsewhere).theme.id, QStringLiteral("system"));
    EXPECT_EQ(viewStyle(nullptr), ViewStyle{});
}

}  // namespace

namespace {

// Counts the palette changes a widget gets.
class PaletteChanges final : public QWidget {
public:
    using QWidget::QWidget;
    int count = 0;

protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) {
            ++count;
        }
    }
};

TEST(ViewEnvironment, AChangedStyleReachesEveryWidgetBelowAsOnePaletteChange) {
    PaletteChanges root;
    // The plain widget in between has no style of its own, so the change has to pass through it.
    auto* leaf = new PaletteChanges(new QWidget(&root));
    PaletteChanges outside;
    ViewStyle style;
    style.fontScale = 1.5;
    setViewStyle(&root, style);
    // No event loop runs between the call and this check, so the change must arrive within
    // setViewStyle.
    EXPECT_EQ(root.count, 1);
    EXPECT_EQ(leaf->count, 1) << "a widget deep down takes its sizes again";
    EXPECT_EQ(outside.count, 0);

    setViewStyle(&root, style);
    EXPECT_EQ(leaf->count, 1) << "the same style again changes nothing";
    style.fontScale = 1.0;
    setViewStyle(&root, style);
    EXPECT_EQ(leaf->count, 2);
}

}  // namespace

}  // namespace view_environment_test
