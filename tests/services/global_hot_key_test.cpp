// The application's system-wide key over a display played by a fake: what is held, and when a press
// reaches the callback.
#include "services/global_hot_key.h"

#include "support/fake_hot_key_registrar.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace global_hot_key_test {

namespace {

using Outcome = HotKeyRegistrar::Grab::Outcome;

// Drives a GlobalHotKey against a FakeHotKeyRegistrar, which plays the display, counts grabs and
// releases, and answers with a scripted outcome. The tests register and release the quick entry
// key, send presses through the fake, and read back status and call count. A press is delivered
// through the Qt event loop, so every expected call needs processEvents() first.
class GlobalHotKeyTest : public ::testing::Test {
protected:
    // The unique_ptr built in the next initialiser takes ownership, so the fixture must not delete
    // this pointer. Members are initialised in declaration order, so it has to stay above
    // m_hotKey.
    FakeHotKeyRegistrar* m_display = new FakeHotKeyRegistrar;
    GlobalHotKey m_hotKey{std::unique_ptr<HotKeyRegistrar>(m_display)};
    int m_calls = 0;

    void registerQuickEntryKey() {
        m_hotKey.registerHotKey(GlobalHotKey::kQuickEntryKeyCode, GlobalHotKey::kQuickEntryModifiers);
    }
};

TEST_F(GlobalHotKeyTest, TwoRegistrationsHoldOneGrabAndAPressCallsOnceAfterReturningToTheLoop) {
    m_hotKey.onPressed = [this] { ++m_calls; };
    registerQuickEntryKey();
    registerQuickEntryKey();
    // The difference leaves open whether the second registration grabs again after a release or
    // does nothing; only one grab may be outstanding.
    EXPECT_EQ(m_display->grabs - m_display->releases, 1);
    EXPECT_TRUE(m_display->isHeld());
    EXPECT_EQ(m_display->grabbedKeys.last(), (std::pair<quint32, quint32>{49, 0x1800}));
    EXPECT_EQ(m_hotKey.status(), HotKeyStatus::registered);

    m_display->press(4242);
    EXPECT_EQ(m_calls, 0) << "never inside the delivery of the press";
    QCoreApplication::processEvents();
    EXPECT_EQ(m_calls, 1);
    EXPECT_EQ(m_hotKey.lastPressTime(), 4242u);
}

TEST_F(GlobalHotKeyTest, NoCallAfterUnregisterNorBeforeTheCallbackIsSet) {
    registerQuickEntryKey();
    m_display->press();
    QCoreApplication::processEvents();  // no callback yet: nothing happens
    m_hotKey.onPressed = [this] { ++m_calls; };

    m_display->press();  // queued, then the key goes before the loop runs it
    m_hotKey.unregister();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_calls, 0);
    EXPECT_FALSE(m_display->isHeld());
    EXPECT_EQ(m_hotKey.status(), HotKeyStatus::off);

    m_display->press();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_calls, 0);

    m_hotKey.unregister();
    EXPECT_EQ(m_display->releases, 1) << "unregistering an unregistered key releases nothing";
    registerQuickEntryKey();
    m_display->press();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_calls, 1) << "the callback is kept across registrations";
}

TEST_F(GlobalHotKeyTest, TheStatusSaysWhyAKeyIsNotHeld) {
    struct Case {
        Outcome outcome;
        HotKeyStatus status;
    };
    for (const Case c : {Case{Outcome::refused, HotKeyStatus::refused},
                         Case{Outcome::unavailable, HotKeyStatus::unavailable},
                         Case{Outcome::grabbed, HotKeyStatus::registered}}) {
        // Each pass registers again without unregistering, so the status must follow the latest
        // attempt. The successful case comes last to show that it clears the reason left by the
        // earlier failures, although detail still holds text.
        m_display->nextOutcome = c.outcome;
        m_display->detail = QStringLiteral("理由");
        registerQuickEntryKey();
        EXPECT_EQ(m_hotKey.status(), c.status);
        EXPECT_EQ(m_hotKey.failureReason(),
                  c.status == HotKeyStatus::registered ? QString() : QStringLiteral("理由"));
    }
    m_hotKey.unregister();
    EXPECT_EQ(m_hotKey.status(), HotKeyStatus::off);
    EXPECT_TRUE(m_hotKey.failureReason().isEmpty());
}

}  // namespace

}  // namespace global_hot_key_test
