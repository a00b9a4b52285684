// The quick-entry key as a real key grab on an X server of the test's own, pressed with xdotool.
#include "platform/xcb_hot_key_registrar.h"

#include "support/patience.h"
#include "support/private_x_server.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace xcb_hot_key_registrar_test {

namespace {

// Both numbers go to grab() as they stand. The tests press ctrl+alt+space and expect it to match,
// so a change here has to go with pressControlAltSpace().
constexpr quint32 kSpace = 49;
constexpr quint32 kControlOption = 0x1800;

using Outcome = HotKeyRegistrar::Grab::Outcome;

// The connected lambda keeps this, so a counter must stay at its address while the registrar can
// still emit.
struct PressCount {
    explicit PressCount(HotKeyRegistrar& registrar) {
        QObject::connect(&registrar, &HotKeyRegistrar::pressed, &registrar, [this](quint32 time) {
            ++count;
            lastTime = time;
        });
    }
    int count = 0;
    // Stays 0 until a press arrives, so a value other than 0 shows that the signal carried a time.
    quint32 lastTime = 0;
};

// A true result covers only the xdotool run. The signal comes later through the event loop, so
// callers wait with qWaitFor.
bool pressControlAltSpace(const PrivateXServer& server) {
    return server.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+space")});
}

TEST(XcbHotKeyRegistrar, EachPressArrivesOnceAlsoWithNumLockOnAndNoneAfterRelease) {
    START_PRIVATE_X_SERVER_OR_SKIP(server);
    XcbHotKeyRegistrar registrar(server->displayName());
    PressCount presses(registrar);
    ASSERT_EQ(registrar.grab(kSpace, kControlOption).outcome, Outcome::grabbed);

    ASSERT_TRUE(pressControlAltSpace(*server));
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses.count >= 1; }, kTestPatienceMs));
    EXPECT_NE(presses.lastTime, 0u) << "the server's time of the press, for the window manager";
    // Sent between two full presses: if it were counted too, the total at the end of the test
    // would be 4 and not 3.
    ASSERT_TRUE(server->xdotool({QStringLiteral("key"), QStringLiteral("space")}));
    ASSERT_TRUE(pressControlAltSpace(*server));
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses.count >= 2; }, kTestPatienceMs));
    EXPECT_EQ(presses.count, 2) << "one per press; Space alone is not the combination";

    // The lock stays on from here, so the press meant for the second client below comes with it as
    // well.
    ASSERT_TRUE(server->xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")}));
    ASSERT_TRUE(pressControlAltSpace(*server));
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses.count >= 3; }, kTestPatienceMs)) << "with Num Lock on";

    // Released: another client can take it now, and presses go there.
    registrar.release();
    XcbHotKeyRegistrar other(server->displayName());
    PressCount otherPresses(other);
    ASSERT_EQ(other.grab(kSpace, kControlOption).outcome, Outcome::grabbed);
    ASSERT_TRUE(pressControlAltSpace(*server));
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherPresses.count >= 1; }, kTestPatienceMs));
    // Gives a late event for the first registrar the chance to be counted before the exact check.
    QCoreApplication::processEvents();
    EXPECT_EQ(presses.count, 3);
}

TEST(XcbHotKeyRegistrar, ACombinationAnotherClientHoldsIsRefused) {
    START_PRIVATE_X_SERVER_OR_SKIP(server);
    XcbHotKeyRegistrar first(server->displayName());
    PressCount firstPresses(first);
    ASSERT_EQ(first.grab(kSpace, kControlOption).outcome, Outcome::grabbed);

    XcbHotKeyRegistrar second(server->displayName());
    PressCount secondPresses(second);
    const HotKeyRegistrar::Grab refused = second.grab(kSpace, kControlOption);
    EXPECT_EQ(refused.outcome, Outcome::refused);
    EXPECT_FALSE(refused.detail.isEmpty());

    // Nothing of the refused grab stays behind: the first client keeps every press.
    ASSERT_TRUE(pressControlAltSpace(*server));
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstPresses.count >= 1; }, kTestPatienceMs));
    // A press that must not come cannot be waited for. The first client's count shows that the
    // press went through, and then pending events are handled.
    QCoreApplication::processEvents();
    EXPECT_EQ(secondPresses.count, 0);
}

TEST(XcbHotKeyRegistrar, NoDisplayIsUnavailable) {
    XcbHotKeyRegistrar registrar(QByteArrayLiteral(":no-such-display"));
    const HotKeyRegistrar::Grab grab = registrar.grab(kSpace, kControlOption);
    EXPECT_EQ(grab.outcome, Outcome::unavailable);
    EXPECT_TRUE(grab.detail.contains(QStringLiteral(":no-such-display")));
}

}  // namespace

}  // namespace xcb_hot_key_registrar_test
