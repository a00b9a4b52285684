#include "views/style/view_environment.h"

#include <QWidget>

#include <gtest/gtest.h>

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
    setViewStyle(panel, inner);
    EXPECT_EQ(viewStyle(leaf).fontScale, 0.9);
    EXPECT_EQ(viewStyle(&root).fontScale, 1.25);

    QWidget elsewhere;
    EXPECT_EQ(viewStyle(&elsewhere).theme.id, QStringLiteral("system"));
    EXPECT_EQ(viewStyle(nullptr), ViewStyle{});
}

}  // namespace
