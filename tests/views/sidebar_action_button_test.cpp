// A sidebar button whose words do not fit the sidebar's width wraps them and grows, in both languages.
#include "views/sidebar/sidebar_action_button.h"

#include "views/style/app_font.h"

#include <QFontMetricsF>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace sidebar_action_button_test {

TEST(SidebarActionButton, ALongTextWrapsAndTheButtonGrowsInsteadOfCuttingIt) {
    for (const QString& text : {QStringLiteral("Use the calendars on this computer"),
                                QStringLiteral("このコンピュータのカレンダーを使う")}) {
        QWidget sidebar;
        auto* column = new QVBoxLayout(&sidebar);
        auto* button = new SidebarActionButton(QStringLiteral("internaldrive"), &sidebar);
        button->setFont(AppFont::pixelFont(14));
        button->setText(text);
        column->addWidget(button);
        column->addStretch(1);
        const double line = QFontMetricsF(button->font()).height();

        sidebar.resize(220, 300);  // the sidebar at its narrowest
        sidebar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
        EXPECT_GE(button->height(), 2 * line) << text.toStdString() << ": two lines at 220";

        sidebar.resize(600, 300);
        column->activate();
        EXPECT_LT(button->height(), 2 * line) << text.toStdString() << ": one line where it fits";
    }
}

}  // namespace sidebar_action_button_test
