// A click on one of the application's notifications brings the main window forward.
#include "app/daymosaic_app.h"
#include "app/main_window.h"

#include "platform/notifier.h"
#include "state/state_fakes.h"
#include "support/temp_home.h"

#include <QTest>

namespace notification_click_test {

namespace {

class NotificationClickTest : public StateFixture {
protected:
    TempHome m_home;
    HeadlessAppearanceController m_appearance;
};

TEST_F(NotificationClickTest, TheMainWindowComesBack) {
    AppStateServices all = services();
    all.appearance = &m_appearance;
    DaymosaicApp app(false, all);
    app.mainWindow().hide();
    ASSERT_FALSE(app.mainWindow().isVisible());

    Q_EMIT Notifier::shared().activated();
    EXPECT_TRUE(app.mainWindow().isVisible());
}

}  // namespace

}  // namespace notification_click_test
