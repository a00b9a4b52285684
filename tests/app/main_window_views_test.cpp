// The main window's calendar area, editor hooks, error alert and navigation gestures over a state loaded
// from the fake Google server and a real local store.
#include "app/main_window.h"
#include "app/main_window_modals.h"
#include "views/event_list_view.h"
#include "views/nav_gesture_monitor.h"
#include "views/week_fixture.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QSignalSpy>
#include <QWindow>

namespace {

class MainWindowViewsTest : public WeekFixture {
protected:
    void openWindow() {
        m_state = makeState({m_work, m_local});
        m_state->anchorDate = tokyo(2024, 3, 6, 12);
        awaitTask(m_state->refresh(true));
        m_window = std::make_unique<MainWindow>(*m_state);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    template <typename View>
    View* shown() const {
        return qobject_cast<View*>(m_window->centralWidget());
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowViewsTest, TheWeekAndDayModesShowTheTimeGridAndOpenAndCreateReachTheEditorHooks) {
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    openWindow();
    EXPECT_NE(shown<EventListView>(), nullptr) << "month keeps the list for now";

    m_state->switchViewMode(CalendarViewMode::week);
    WeekView* week = shown<WeekView>();
    ASSERT_NE(week, nullptr);
    QSignalSpy opened(m_window.get(), &MainWindow::eventEditorRequested);
    QSignalSpy created(m_window.get(), &MainWindow::newEventEditorRequested);
    TimeGridCanvasView& grid = *week->grid()->pane()->canvas();
    grid.setFixedHeight(int(grid.contentHeight()));
    const auto standup =
        std::find_if(grid.values().columns[1].blocks.begin(), grid.values().columns[1].blocks.end(),
                     [](const TimeGridBlock& b) { return b.event.summary == "Standup"; });
    ASSERT_NE(standup, grid.values().columns[1].blocks.end());
    time_grid_test::doubleClick(grid, grid.frameForBlock(1, *standup).center());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first().value<CalendarEvent>().summary, QStringLiteral("Standup"));
    const double hour = grid.values().hourHeight;
    time_grid_test::doubleClick(
        grid, QPointF(grid.columnGeometry().left(4) + 5, grid.values().topPadding + 10.2 * hour));
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.first().first().toDateTime(), tokyo(2024, 3, 8, 10));

    m_state->switchViewMode(CalendarViewMode::day);
    ASSERT_NE(shown<DayView>(), nullptr);
    EXPECT_EQ(shown<DayView>()->grid()->days(), QList<QDateTime>{tokyo(2024, 3, 6)});
    m_state->switchViewMode(CalendarViewMode::agenda);
    EXPECT_NE(shown<EventListView>(), nullptr);
}

TEST_F(MainWindowViewsTest, TheErrorAlertShowsTheMessageUntilOkAndFollowsTheState) {
    openWindow();
    EXPECT_EQ(m_window->modals().errorAlert(), nullptr);
    m_state->errorMessage = QStringLiteral("API error (500): <b>boom</b>");
    QMessageBox* alert = m_window->modals().errorAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Error"));
    EXPECT_EQ(alert->text(), QStringLiteral("API error (500): <b>boom</b>"));
    EXPECT_EQ(alert->textFormat(), Qt::PlainText) << "shown verbatim";
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().first()->text(), QStringLiteral("OK"));

    m_state->errorMessage = QStringLiteral("A later failure");
    EXPECT_EQ(m_window->modals().errorAlert(), alert) << "one alert, its message replaced";
    EXPECT_EQ(alert->text(), QStringLiteral("A later failure"));

    QTest::mouseClick(alert->buttons().first(), Qt::LeftButton);
    EXPECT_FALSE(m_state->errorMessage->has_value());
    EXPECT_EQ(m_window->modals().errorAlert(), nullptr);

    // Shown again for a new message; closed by anyone clearing it.
    m_state->errorMessage = QString();
    ASSERT_NE(m_window->modals().errorAlert(), nullptr) << "an empty message still shows the alert";
    QPointer<QMessageBox> second = m_window->modals().errorAlert();
    m_state->errorMessage = std::nullopt;
    EXPECT_EQ(m_window->modals().errorAlert(), nullptr);
    QTest::qWaitFor([&second] { return second.isNull(); }, 1000);
    EXPECT_TRUE(second.isNull());

    // Closing the alert without its button clears the message too.
    m_state->errorMessage = QStringLiteral("Again");
    m_window->modals().errorAlert()->reject();
    EXPECT_FALSE(m_state->errorMessage->has_value());
}

TEST_F(MainWindowViewsTest, TheMousesSideButtonsStepThroughTheHistoryWhileTheWindowIsShown) {
    openWindow();
    m_state->switchViewMode(CalendarViewMode::week);
    m_state->switchViewMode(CalendarViewMode::day);
    ASSERT_EQ(m_state->viewMode.value(), CalendarViewMode::day);
    const auto click = [this](Qt::MouseButton button) {
        QWindow* window = m_window->windowHandle();
        const QPointF at(300, 300);
        QMouseEvent press(QEvent::MouseButtonPress, at, m_window->mapToGlobal(at), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(window, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, m_window->mapToGlobal(at), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(window, &release);
    };
    click(Qt::BackButton);
    EXPECT_EQ(m_state->viewMode.value(), CalendarViewMode::week);
    EXPECT_NE(shown<WeekView>(), nullptr);
    click(Qt::ForwardButton);
    EXPECT_EQ(m_state->viewMode.value(), CalendarViewMode::day);

    m_window->hide();
    EXPECT_FALSE(m_window->navGestures().isStarted());
}

}  // namespace
