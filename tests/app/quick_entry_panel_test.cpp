// The quick-entry panel in the running application, over a display played by a fake: the key, the File
// menu command and a second launch toggle one panel; the setting registers and removes the key.
#include "app/app_menus.h"
#include "app/daymosaic_app.h"
#include "app/main_window.h"
#include "app/panel_quick_entry_controller.h"
#include "app/single_instance.h"
#include "app/whole_app_fakes.h"

#include "services/speech_dictation.h"
#include "state/state_fakes.h"
#include "support/fake_hot_key_registrar.h"
#include "support/fake_speech.h"
#include "support/temp_home.h"
#include "views/quick_entry_view.h"

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

namespace quick_entry_panel_test {

namespace {

// Runs the whole application with a quick-entry controller whose key registrar is a fake: a test
// presses the key through it and reads from it whether the key is held and how often it was
// grabbed. startApp stores the setting before it makes the application, and showing the main
// window is what configures the controller and registers the key. The panel is made at its first
// showing, then hidden and shown again as the same widget. Dictation runs on a fake recognizer and
// a fake microphone.
class QuickEntryPanelTest : public StateFixture {
protected:
    TempHome m_home;
    HeadlessAppearanceController m_appearance;
    QuietMaintenance m_maintenance;
    // Owned by the controller below, which takes it into a unique_ptr; this pointer only lets the
    // tests reach it. It has to be declared before the controller, whose initializer reads it.
    FakeHotKeyRegistrar* m_display = new FakeHotKeyRegistrar;
    PanelQuickEntryController m_controller{std::unique_ptr<HotKeyRegistrar>(m_display)};
    std::shared_ptr<FakeSpeechRecognizer::Script> m_recognizer =
        std::make_shared<FakeSpeechRecognizer::Script>();
    std::shared_ptr<FakeAudioInput::Script> m_microphone = std::make_shared<FakeAudioInput::Script>();
    std::unique_ptr<DaymosaicApp> m_app;

    QuickEntryPanelTest() {
        // Each dictation gets new fakes over the same two scripts, which the fixture keeps, so the
        // scripts outlast any one dictation.
        m_controller.makeDictation = [this] {
            return std::make_unique<SpeechDictation>(std::make_unique<FakeSpeechRecognizer>(m_recognizer),
                                                     std::make_unique<FakeAudioInput>(m_microphone));
        };
    }
    ~QuickEntryPanelTest() override {
        // The application is destroyed while the controller and the other fakes it was given still
        // exist; the drain then handles the events its end may have left queued.
        m_app.reset();
        drainEvents();
    }

    void startApp(bool quickEntryEnabled = true) {
        m_store.setValue(QStringLiteral("globalQuickEntryEnabled"), quickEntryEnabled);
        AppStateServices all = services();
        all.appearance = &m_appearance;
        all.maintenance = &m_maintenance;
        all.quickEntry = &m_controller;
        m_app = std::make_unique<DaymosaicApp>(false, all);
        m_app->showMainWindow();
    }
    [[nodiscard]] AppState& state() { return m_app->state(); }
    [[nodiscard]] bool panelVisible() const {
        // There is no panel before the first showing, so the pointer is checked first.
        return m_controller.panel() && m_controller.panel()->isVisible();
    }
    // The user presses Control-Alt-Space; the panel answers on the next turn of the event loop.
    void pressKey() {
        m_display->press();
        QCoreApplication::processEvents();
    }
};

TEST_F(QuickEntryPanelTest, TheKeyShowsAndHidesOnePanelInTheUpperMiddleOfTheScreen) {
    startApp();
    EXPECT_TRUE(m_display->isHeld()) << "registered when the main window's content first showed";
    EXPECT_EQ(m_controller.hotKey().status(), HotKeyStatus::registered);
    EXPECT_EQ(m_controller.panel(), nullptr) << "made at its first showing";

    pressKey();
    ASSERT_TRUE(panelVisible());
    QWidget* panel = m_controller.panel();
    EXPECT_EQ(panel->width(), QuickEntryView::kWidth);
    EXPECT_EQ(panel->height(), m_controller.view()->sizeHint().height());
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(panel->mask().isEmpty()) << "cut to its rounded shape";
    EXPECT_FALSE(panel->mask().contains(QPoint(0, 0))) << "a corner is cut away";
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(panel->geometry().center().x(), area.center().x());
    // bottom() is the last row inside the rectangle, so one is added to get the lower edge. That
    // edge lies at 0.32 of the available height: with 800 pixels starting at 0 it is y = 256, give
    // or take one for rounding.
    EXPECT_NEAR(panel->geometry().bottom() + 1, area.top() + area.height() * (0.5 - 0.18), 1.0);

    // Another window taking the focus leaves it up.
    m_app->mainWindow().activateWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panelVisible());

    pressKey();
    EXPECT_FALSE(panelVisible());
    // Moved away while hidden, so that the centred position checked below can only come from
    // placing it again.
    panel->move(0, 0);
    pressKey();
    EXPECT_TRUE(panelVisible());
    EXPECT_EQ(m_controller.panel(), panel) << "the same panel again";
    EXPECT_EQ(panel->geometry().center().x(), area.center().x()) << "placed again";
}

TEST_F(QuickEntryPanelTest, WithTheSettingOffTheKeyWaitsUntilItIsTurnedOnAndOffHidesThePanel) {
    startApp(false);
    // Not a single grab was tried, so with the setting off the key stays free for other programs.
    EXPECT_EQ(m_display->grabs, 0);
    EXPECT_EQ(m_controller.hotKey().status(), HotKeyStatus::off);
    pressKey();
    EXPECT_FALSE(panelVisible());

    // The assignment alone registers the key, before the event loop turns and without a restart.
    state().globalQuickEntryEnabled = true;
    EXPECT_TRUE(m_display->isHeld());
    pressKey();
    EXPECT_TRUE(panelVisible());

    // Turning the setting off does two things at once: it hides the panel that is up and gives the
    // key back. The press that follows checks that nothing still answers.
    state().globalQuickEntryEnabled = false;
    EXPECT_FALSE(panelVisible());
    EXPECT_FALSE(m_display->isHeld());
    pressKey();
    EXPECT_FALSE(panelVisible());
}

TEST_F(QuickEntryPanelTest, OnlyTheFirstConfigurationCounts) {
    startApp();
    // A second state with its own lifetime, so that it can be destroyed while the panel is up.
    auto other = makeState();
    m_controller.configure(*other);
    m_app->mainWindow().close();
    m_app->showMainWindow();  // the content shows again: configure again
    EXPECT_EQ(m_display->grabs, 1) << "the key is not registered twice";

    pressKey();
    ASSERT_TRUE(panelVisible());
    // The panel belongs to the first state object: it goes with that one only.
    other.reset();
    EXPECT_TRUE(panelVisible());
}

TEST_F(QuickEntryPanelTest, TheFileMenuASecondLaunchAndEscapeReachThePanelToo) {
    startApp();
    m_app->menus().action(QStringLiteral("quickEntry"))->trigger();
    EXPECT_TRUE(panelVisible());
    m_app->menus().action(QStringLiteral("quickEntry"))->trigger();
    EXPECT_FALSE(panelVisible());

    // The message is built from the arguments as a second process would have them, so its making
    // and its handling are both covered without starting one.
    m_app->handleInstanceMessage(SingleInstance::messageForArguments({"daymosaic", "--quick-entry"}));
    EXPECT_TRUE(panelVisible());
    // Sent to the text field, where the user would be typing, so Escape has to close the panel
    // from there too.
    QTest::keyClick(m_controller.view()->findChild<QLineEdit*>(QStringLiteral("textField")), Qt::Key_Escape);
    EXPECT_FALSE(panelVisible());
    EXPECT_TRUE(m_display->isHeld()) << "closing the panel keeps the key";
}

TEST_F(QuickEntryPanelTest, NothingShowsBeforeTheStateIsAttached) {
    // startApp is not called, so the controller has no state yet; toggling then has to return
    // without making a panel.
    m_controller.toggle();
    EXPECT_EQ(m_controller.panel(), nullptr);
}

}  // namespace

}  // namespace quick_entry_panel_test
