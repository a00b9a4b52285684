// Back and forward through the history with a mouse's side buttons and horizontal swipes, watched over
// the whole application.
#include "views/nav_gesture_monitor.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

namespace nav_gesture_monitor_test {

namespace {

// A window that counts the releases and scrolls that reach it.
class Target final : public QWidget {
public:
    int presses = 0;
    int releases = 0;
    int wheels = 0;
    int moves = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
    void wheelEvent(QWheelEvent*) override { ++wheels; }
};

class NavGestureMonitorTest : public ::testing::Test {
protected:
    NavGestureMonitorTest() {
        m_monitor.onBack = [this] { m_steps.append(QStringLiteral("back")); };
        m_monitor.onForward = [this] { m_steps.append(QStringLiteral("forward")); };
        m_target.resize(200, 200);
        m_target.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_target));
    }

    // A click of the button: the press goes through, the release is what is watched.
    void releaseButton(Qt::MouseButton button) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), m_target.mapToGlobal(QPointF(50, 50)),
                          button, button, Qt::NoModifier);
        QApplication::sendEvent(m_target.windowHandle(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 50),
                            m_target.mapToGlobal(QPointF(50, 50)), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_target.windowHandle(), &release);
    }
    void scroll(double x, double y, Qt::ScrollPhase phase) {
        QWheelEvent wheel(QPointF(50, 50), m_target.mapToGlobal(QPointF(50, 50)), QPoint(int(x), int(y)),
                          QPoint(int(x), int(y)) * 8, Qt::NoButton, Qt::NoModifier, phase, false);
        QApplication::sendEvent(m_target.windowHandle(), &wheel);
    }

    NavGestureMonitor m_monitor;
    Target m_target;
    QStringList m_steps;
};

TEST_F(NavGestureMonitorTest, SideButtonsStepAndAreSwallowedOtherButtonsPass) {
    releaseButton(Qt::BackButton);
    EXPECT_TRUE(m_steps.isEmpty()) << "not started yet";
    EXPECT_EQ(m_target.releases, 1);

    m_monitor.start();
    m_monitor.start();  // once only
    releaseButton(Qt::ForwardButton);
    releaseButton(Qt::BackButton);
    releaseButton(Qt::MiddleButton);
    EXPECT_EQ(m_steps, (QStringList{QStringLiteral("forward"), QStringLiteral("back")}));
    EXPECT_EQ(m_target.releases, 2) << "only the middle release reached the window's widget";
    EXPECT_EQ(m_target.presses, 4) << "presses are not watched";

    m_monitor.stop();
    releaseButton(Qt::BackButton);
    EXPECT_EQ(m_steps.size(), 2);
}

TEST_F(NavGestureMonitorTest, AStepLeavesNoWidgetHoldingTheMouse) {
    // The press of a side button gives its widget the mouse until the release; the release that steps must
    // still end that, or every later move would go to the widget where the button was pressed.
    Target other;
    other.setMouseTracking(true);
    other.resize(200, 200);
    other.move(300, 0);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    m_target.setMouseTracking(true);

    m_monitor.start();
    releaseButton(Qt::BackButton);
    ASSERT_EQ(m_steps, QStringList{QStringLiteral("back")});
    EXPECT_EQ(m_target.releases, 0);

    QMouseEvent move(QEvent::MouseMove, QPointF(40, 40), other.mapToGlobal(QPointF(40, 40)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(other.windowHandle(), &move);
    EXPECT_EQ(other.moves, 1);
    EXPECT_EQ(m_target.moves, 0);
}

TEST_F(NavGestureMonitorTest, AHorizontalSwipeStepsOnceAndScrollingGoesOn) {
    m_monitor.start();
    // Mostly vertical: 140 across against 100 down is not enough; one point more is.
    scroll(0, 0, Qt::ScrollBegin);
    scroll(70, 50, Qt::ScrollUpdate);
    scroll(70, 50, Qt::ScrollUpdate);
    EXPECT_TRUE(m_steps.isEmpty());
    scroll(1, 0, Qt::ScrollUpdate);
    EXPECT_EQ(m_steps, QStringList{QStringLiteral("back")});
    scroll(200, 0, Qt::ScrollUpdate);
    scroll(0, 0, Qt::ScrollEnd);
    scroll(-300, 0, Qt::ScrollMomentum);  // after the fingers left
    EXPECT_EQ(m_steps.size(), 1) << "one step per swipe";
    EXPECT_EQ(m_target.wheels, 7) << "every scroll reached the window";

    // A slow swipe to the left fires as soon as it passes 28 points.
    scroll(-10, 0, Qt::ScrollBegin);
    scroll(-10, 1, Qt::ScrollUpdate);
    EXPECT_EQ(m_steps.size(), 1);
    scroll(-9, 0, Qt::ScrollUpdate);
    EXPECT_EQ(m_steps.last(), QStringLiteral("forward"));
    scroll(0, 0, Qt::ScrollEnd);

    // A plain mouse wheel never steps, however far it goes sideways.
    scroll(500, 0, Qt::NoScrollPhase);
    scroll(500, 0, Qt::NoScrollPhase);
    EXPECT_EQ(m_steps.size(), 2);
}

}  // namespace

}  // namespace nav_gesture_monitor_test
