#pragma once

#include <QObject>

#include <functional>

class QWheelEvent;

// Steps back and forward through the navigation history with the side buttons of a mouse (the release
// of the back or forward button, which then reaches no widget) and with a horizontal two-finger swipe
// (scroll events that carry a phase, which scroll as usual as well). It watches every input event of
// the application once started; each swipe triggers at most one step.
class NavGestureMonitor final : public QObject {
    Q_OBJECT

public:
    explicit NavGestureMonitor(QObject* parent = nullptr);
    ~NavGestureMonitor() override;

    std::function<void()> onBack = [] {};
    std::function<void()> onForward = [] {};

    // Starting twice watches once.
    void start();
    void stop();
    [[nodiscard]] bool isStarted() const { return m_started; }

    // A swipe passes when its horizontal sum exceeds this many points and 1.4 times the vertical sum.
    static constexpr double kSwipeDistance = 28;
    static constexpr double kSwipeDominance = 1.4;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followSwipe(const QWheelEvent& wheel);

    bool m_started = false;
    bool m_swipeActive = false;
    bool m_swipeFired = false;
    double m_swipeX = 0;
    double m_swipeY = 0;
};
