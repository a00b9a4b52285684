// The main window's calendar area, editor hooks, error alert and navigation gestures over a state loaded
// from the fake Google server and a real local store.
#include "app/main_window.h"
#include "app/main_window_modals.h"
#include "foundation/text_chooser.h"
#include "support/locale_scopes.h"
#include "support/patience.h"
#include "views/agenda/agenda_view.h"
#include "views/month/month_view.h"
#include "views/nav_gesture_monitor.h"
#include "views/week_fixture.h"
#include "views/year/year_view.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QWindow>

namespace main_window_views_test {

namespace {

// The grid index of a day of the month shown.
int cellOf(const MonthView& month, const QDateTime& day) {
    // The whole date and time is compared, so callers pass a day exactly as the cell holds it, as
    // in tokyo(2024, 3, 21) without an hour. A day outside the grid gives the number of cells, one
    // past the last valid index.
    const auto found = std::find_if(month.cells().begin(), month.cells().end(),
                                    [&day](const MonthView::Cell& cell) { return cell.day == day; });
    return int(found - month.cells().begin());
}

// Where the ink of the label's last line lies across the label: how far from its left and its right edge.
struct InkMargins {
    // Both margins are counted in pixels of the grabbed picture and equal its full width when no
    // ink is found.
    int left = 0;
    int right = 0;
};
InkMargins lastLineInk(QLabel* label) {
    const QImage picture = label->grab().toImage();
    // The corner pixel stands for the background, which holds as long as no text reaches the top
    // left corner.
    const QColor ground = picture.pixelColor(0, 0);
    const int lineHeight = label->fontMetrics().height();
    // Starting values that lie outside the picture: with no ink they stay as they are and give
    // margins of the full width, so an empty label cannot pass for one with text at its edge.
    int least = picture.width();
    int most = -1;
    // Covers the bottom line of text and two spare rows. In a picture 40 high with a line height
    // of 16 the rows 22 to 39 are read; a picture lower than that is read from row 0.
    for (int y = std::max(0, picture.height() - lineHeight - 2); y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // The absolute difference works for dark text on light and for light on dark, and the
            // threshold leaves out faint smoothing at the edges of letters.
            if (std::abs(pixel.lightness() - ground.lightness()) > 60) {
                least = std::min(least, x);
                most = std::max(most, x);
            }
        }
    }
    // With a width of 300 and ink from column 3 to column 80 the margins are 3 and 300 - 1 - 80 =
    // 219.
    return {least, picture.width() - 1 - most};
}

class MainWindowViewsTest : public WeekFixture {
protected:
    void openWindow(const QDateTime& anchor = tokyo(2024, 3, 6, 12)) {
        // The state is loaded before the window is built over it, so the tests add their events
        // before they call this.
        loadState(anchor);
        m_window = std::make_unique<MainWindow>(*m_state);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // The window in the week mode, with the fixture's helpers pointed at its grid.
    void openWeek(const QDateTime& anchor = tokyo(2024, 3, 6, 12)) {
        openWindow(anchor);
        // The window comes up in the month mode, so the week has to be asked for before its grid
        // can be taken.
        m_state->switchViewMode(CalendarViewMode::week);
        ASSERT_NE(shown<WeekView>(), nullptr);
        m_grid = shown<WeekView>()->grid();
        settle();
    }
    template <typename View>
    View* shown() const {
        // The cast gives null when the calendar area holds another kind of view, so a check for
        // null also tells which mode is shown.
        return qobject_cast<View*>(m_window->calendarView());
    }

    // A member of the derived fixture is destroyed before its base, so the window goes before the
    // state it was built over.
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowViewsTest, TheWeekAndDayModesShowTheTimeGridAndOpenAndCreateReachTheEditorHooks) {
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    openWindow();
    EXPECT_NE(shown<MonthView>(), nullptr) << "the month first";

    m_state->switchViewMode(CalendarViewMode::week);
    WeekView* week = shown<WeekView>();
    ASSERT_NE(week, nullptr);
    // The spies are attached before the clicks, because a spy records just the signals sent after
    // it was made.
    QSignalSpy opened(m_window.get(), &MainWindow::eventEditorRequested);
    QSignalSpy created(m_window.get(), &MainWindow::newEventEditorRequested);
    TimeGridCanvasView& grid = *week->grid()->pane()->canvas();
    // Makes the canvas as tall as its content, so that the morning hours can be clicked without
    // scrolling.
    grid.setFixedHeight(int(grid.contentHeight()));
    // Column 0 is Monday 4 March, so Tuesday's event is looked for in column 1.
    const auto standup =
        std::find_if(grid.values().columns[1].blocks.begin(), grid.values().columns[1].blocks.end(),
                     [](const TimeGridBlock& b) { return b.event.summary == "Standup"; });
    ASSERT_NE(standup, grid.values().columns[1].blocks.end());
    time_grid_test::doubleClick(grid, grid.frameForBlock(1, *standup).center());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first().value<CalendarEvent>().summary, QStringLiteral("Standup"));
    const double hour = grid.values().hourHeight;
    // Column 4 is Friday 8 March, and 5 pixels keep the point inside its left edge. A height of
    // 10.2 hours below the padding means 10:12, yet the new event is expected at 10:00: the time
    // is taken back to an earlier step.
    time_grid_test::doubleClick(
        grid, QPointF(grid.columnGeometry().left(4) + 5, grid.values().topPadding + 10.2 * hour));
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.first().first().toDateTime(), tokyo(2024, 3, 8, 10));

    m_state->switchViewMode(CalendarViewMode::day);
    ASSERT_NE(shown<DayView>(), nullptr);
    // The anchor is 6 March at 12:00, while the grid names its day by midnight.
    EXPECT_EQ(shown<DayView>()->grid()->days(), QList<QDateTime>{tokyo(2024, 3, 6)});
}

TEST_F(MainWindowViewsTest, MonthYearAndAgendaReachTheWindowsActions) {
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    openWindow();
    QSignalSpy opened(m_window.get(), &MainWindow::eventEditorRequested);
    QSignalSpy created(m_window.get(), &MainWindow::newEventEditorRequested);
    MonthView* month = shown<MonthView>();
    ASSERT_NE(month, nullptr);
    // The cell rectangles used next depend on the layout, which may still be queued.
    drainEvents();
    // The 21st has no event, and a point 10 pixels in from the bottom right corner lies on the
    // empty part of its cell.
    const QPointF free = month->cellRect(cellOf(*month, tokyo(2024, 3, 21))).bottomRight() - QPointF(10, 10);
    // A single click selects the day without asking for an editor; the double click further down
    // is what adds the first entry to the spy.
    time_grid_test::press(*month, free);
    time_grid_test::release(*month, free);
    EXPECT_EQ(m_state->selectedDate.value(), tokyo(2024, 3, 21));
    EXPECT_EQ(m_state->anchorDate.value(), tokyo(2024, 3, 6, 12)) << "the month shown stays";
    time_grid_test::doubleClick(*month, free);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.first().first().toDateTime(), tokyo(2024, 3, 21));
    // Index 0 is the first chip in the cell, here the sole event of 5 March. The click on a chip
    // opens that event, where one on free space asked for a new one.
    time_grid_test::doubleClick(*month, month->chipRect(cellOf(*month, tokyo(2024, 3, 5)), 0).center());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first().value<CalendarEvent>().summary, QStringLiteral("Standup"));

    // The year: a month's name opens that month, a day opens the day view, each with it selected.
    m_state->switchViewMode(CalendarViewMode::year);
    drainEvents();  // laid out
    YearView* year = shown<YearView>();
    ASSERT_NE(year, nullptr);
    // The months are counted from zero, so 5 is June and 2, further down, is March.
    MiniMonth* june = year->months()[5];
    QTest::mouseClick(june, Qt::LeftButton, Qt::NoModifier, june->titleRect().center().toPoint());
    EXPECT_EQ(m_state->viewMode.value(), CalendarViewMode::month);
    EXPECT_EQ(m_state->anchorDate.value(), tokyo(2024, 6, 1));
    EXPECT_EQ(m_state->selectedDate.value(), tokyo(2024, 6, 1));
    ASSERT_NE(shown<MonthView>(), nullptr);
    m_state->switchViewMode(CalendarViewMode::year);
    drainEvents();
    // Fetched again after the mode has changed twice, as the earlier pointer belongs to the view
    // that was up before.
    year = shown<YearView>();
    MiniMonth* march = year->months()[2];
    // The position is looked up and not counted, so the test does not depend on how many days of
    // February come first in the grid.
    const int fifth = int(march->values().days.indexOf(tokyo(2024, 3, 5)));
    QTest::mouseClick(march, Qt::LeftButton, Qt::NoModifier, march->dayCenter(fifth).toPoint());
    EXPECT_EQ(m_state->viewMode.value(), CalendarViewMode::day);
    ASSERT_NE(shown<DayView>(), nullptr);
    EXPECT_EQ(shown<DayView>()->grid()->days(), QList<QDateTime>{tokyo(2024, 3, 5)});
    EXPECT_EQ(m_state->selectedDate.value(), tokyo(2024, 3, 5));
    m_state->goBack();
    EXPECT_NE(shown<YearView>(), nullptr) << "the jump is a step of the history";

    m_state->goToToday();
    m_state->switchViewMode(CalendarViewMode::agenda);
    AgendaView* agenda = shown<AgendaView>();
    ASSERT_NE(agenda, nullptr);
    settle();
    // Minus one means that no event row was found. The loop keeps the last match, which is enough
    // because one event was added.
    int standup = -1;
    for (int row = 0; row < agenda->rows().size(); ++row) {
        if (agenda->rows()[row].kind == AgendaView::RowKind::event) {
            standup = row;
        }
    }
    ASSERT_GE(standup, 0);
    // Row rectangles are in the coordinates of the viewport, which is also where a scroll area
    // receives its mouse events.
    time_grid_test::doubleClick(*agenda->viewport(), agenda->rowRect(standup).center());
    // The spy still holds the event opened from the month, so this is its second entry.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.last().first().value<CalendarEvent>().summary, QStringLiteral("Standup"));
}

TEST_F(MainWindowViewsTest, TheErrorAlertShowsTheMessageUntilOkAndFollowsTheState) {
    openWindow();
    EXPECT_EQ(m_window->modals().errorAlert(), nullptr);
    // The markup shows whether the message is taken literally: left to itself, QMessageBox would
    // detect such text as rich text. The alert is read without a turn of the event loop, so it has
    // to exist as soon as the message is set.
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

    // The button has to clear the message in the state as well; otherwise the state would still
    // hold an error whose alert is gone.
    QTest::mouseClick(alert->buttons().first(), Qt::LeftButton);
    EXPECT_FALSE(m_state->errorMessage->has_value());
    EXPECT_EQ(m_window->modals().errorAlert(), nullptr);

    // Shown again for a new message; closed by anyone clearing it.
    m_state->errorMessage = QString();
    ASSERT_NE(m_window->modals().errorAlert(), nullptr) << "an empty message still shows the alert";
    // The accessor turns null as soon as the message is cleared, while the dialog itself may be
    // deleted later; the pointer follows the dialog.
    QPointer<QMessageBox> second = m_window->modals().errorAlert();
    m_state->errorMessage = std::nullopt;
    EXPECT_EQ(m_window->modals().errorAlert(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&second] { return second.isNull(); }, kTestPatienceMs));

    // Closing the alert without its button clears the message too.
    m_state->errorMessage = QStringLiteral("Again");
    // QDialog uses reject() for Escape and for its close button, so this stands for both.
    m_window->modals().errorAlert()->reject();
    EXPECT_FALSE(m_state->errorMessage->has_value());
}

TEST_F(MainWindowViewsTest, TheErrorAlertReadsInTheLanguagesDirectionFromItsLeadingEdge) {
    // A long first line sets the width; the last line is a file name alone, which holds no letter that
    // would tell its direction: it starts at the leading edge and its full stop follows it.
    const QString name = directionIsolated(QStringLiteral("Trip.ics"));
    struct Case {
        const char* language;
        QString firstLine;
        bool rightToLeft;
    };
    const Case cases[] = {
        {"en", QStringLiteral("This event cannot be saved in its file, which is kept in another encoding:"),
         false},
        {"he", QStringLiteral("לא ניתן לשמור את האירוע בקובץ שלו, שנשמר בקידוד אחר:"), true},
        {"ar", QStringLiteral("لا يمكن حفظ هذا الحدث في ملفه، فهو محفوظ بترميز آخر:"), true},
    };
    // The application gives every window the language's direction, the alerts included.
    const auto direction = [](bool rightToLeft) {
        QGuiApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    };
    // The direction belongs to the whole application. The guard puts it back even when an
    // assertion leaves the test early, so later tests are not mirrored.
    const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        InterfaceLanguage language{QString::fromLatin1(c.language)};
        // Set before the window is opened, so that the alert comes up in this direction.
        direction(c.rightToLeft);
        openWindow();
        m_state->errorMessage = c.firstLine + QLatin1Char('\n') + name + QLatin1Char('.');
        ASSERT_NE(m_window->modals().errorAlert(), nullptr);
        // This is the object name that QMessageBox gives the label holding its main text.
        auto* text = m_window->modals().errorAlert()->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(text, nullptr);
        drainEvents();
        const InkMargins ink = lastLineInk(text);
        // The leading edge is the left one in English and the right one in Hebrew and Arabic.
        const int leading = c.rightToLeft ? ink.right : ink.left;
        const int trailing = c.rightToLeft ? ink.left : ink.right;
        EXPECT_LT(leading, 6);
        // A line that filled the label would also start near the leading edge. The wide gap on the
        // other side shows that this one is short and really lies at that edge.
        EXPECT_GT(trailing, text->width() / 3);

        // The language changes while it is up: the alert turns with the window.
        LocaleSettings::shared().setSelection(c.rightToLeft ? QStringLiteral("en") : QStringLiteral("he"));
        direction(!c.rightToLeft);
        drainEvents();
        const InkMargins turned = lastLineInk(text);
        // The leading edge is now on the other side: the left one for the cases that began right
        // to left, the right one for English.
        EXPECT_LT(c.rightToLeft ? turned.left : turned.right, 6);
        m_state->errorMessage = std::nullopt;
        // openWindow() loads the state before it replaces the window, so the old window has to go
        // before the next pass.
        m_window.reset();
    }
}

TEST_F(MainWindowViewsTest, AnAlertAskedForAsTheWindowComesUpOpensOnceTheWindowIsOnTheScreen) {
    loadState(tokyo(2024, 3, 6, 12));
    // The steps of openWindow() are written out here because that helper waits for the window to
    // be exposed, and the test needs the moment before.
    m_window = std::make_unique<MainWindow>(*m_state);
    m_window->show();
    // Asserted as the condition of the whole test: with a window already on the screen, the alert
    // would have nothing to wait for.
    ASSERT_FALSE(m_window->windowHandle()->isExposed()) << "mapped on a later turn";
    m_state->errorMessage = QStringLiteral("The settings file could not be read.");
    QMessageBox* alert = m_window->modals().errorAlert();
    // The alert already exists at this point and is merely held back, so the same object can be
    // watched until it becomes visible.
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(alert->isVisible()) << "not under a window that is still to be mapped";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    EXPECT_TRUE(QTest::qWaitFor([alert] { return alert->isVisible(); }, kTestPatienceMs));
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_EQ(QApplication::activeModalWidget(), alert);
}

TEST_F(MainWindowViewsTest, AnAlertOverAMinimizedWindowBringsTheWindowBackAndOpensAtOnce) {
    openWindow();
    m_window->showMinimized();
    // Makes sure that the platform did minimize the window, since the check that it came back
    // would otherwise prove nothing.
    ASSERT_TRUE(m_window->isMinimized());
    m_state->errorMessage = QStringLiteral("The event could not be saved.");
    QMessageBox* alert = m_window->modals().errorAlert();
    ASSERT_NE(alert, nullptr);
    // Read without waiting: restoring the window and opening the alert both happen while the
    // message is being set.
    EXPECT_FALSE(m_window->isMinimized());
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), alert);
}

TEST_F(MainWindowViewsTest, TheMousesSideButtonsStepThroughTheHistoryWhileTheWindowIsShown) {
    openWindow();
    // The steps from month to week to day build the history; back then leads to the week and
    // forward to the day again.
    m_state->switchViewMode(CalendarViewMode::week);
    m_state->switchViewMode(CalendarViewMode::day);
    ASSERT_EQ(m_state->viewMode.value(), CalendarViewMode::day);
    const auto click = [this](Qt::MouseButton button) {
        // The events go to the native window and not to a widget, which is where the platform
        // delivers real ones.
        QWindow* window = m_window->windowHandle();
        const QPointF at(300, 300);
        QMouseEvent press(QEvent::MouseButtonPress, at, m_window->mapToGlobal(at), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(window, &press);
        // The last button argument is the set still held down, which is empty once the button has
        // been released.
        QMouseEvent release(QEvent::MouseButtonRelease, at, m_window->mapToGlobal(at), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(window, &release);
    };
    click(Qt::BackButton);
    EXPECT_EQ(m_state->viewMode.value(), CalendarViewMode::week);
    EXPECT_NE(shown<WeekView>(), nullptr);
    click(Qt::ForwardButton);
    EXPECT_EQ(m_state->viewMode.value(), CalendarViewMode::day);

    // Hiding is enough to stop the gesture monitor, without the window being destroyed.
    m_window->hide();
    EXPECT_FALSE(m_window->navGestures().isStarted());
}

}  // namespace

namespace {

TEST_F(MainWindowViewsTest, AFailedDragWriteShowsTheAlertAndPutsTheBlockBack) {
    const QString standup =
        addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    openWeek();
    // Armed after the week has loaded and matched to the PATCH of this one event, so that the
    // failure hits the write of the drag and no earlier request.
    m_google.failNext(
        GoogleRequestMatch::to("PATCH", QStringLiteral("/calendars/a@example.com/events/") + standup), 500);
    // Takes the block in column 1 and moves it by one day and no minutes, from Tuesday to
    // Wednesday, which is column 2.
    dragBlock(QStringLiteral("Standup"), 1, 1, 0);
    EXPECT_TRUE(blockOf(QStringLiteral("Standup"), 2).has_value())
        << "shown at its new place while it is written";
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return m_window->modals().errorAlert() != nullptr; }, kTestPatienceMs));
    EXPECT_EQ(m_window->modals().errorAlert()->text(),
              QStringLiteral("Google is busy, so the change was not saved. Please try again in a moment."))
        << m_window->modals().errorAlert()->text().toStdString();
    // The alert may be up before the grid has been redrawn, so queued work runs before the block
    // is looked for.
    drainEvents();
    EXPECT_TRUE(blockOf(QStringLiteral("Standup"), 1).has_value()) << "back at its old place";
    EXPECT_EQ(storedTimes(standup), std::make_pair(tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30)));
}

// The repeat-scope question of a dragged occurrence, for each way of answering it.
enum class Answer { thisEvent, following, all, cancelButton, closed, returnKey };

class RepeatScopeQuestionTest : public MainWindowViewsTest, public ::testing::WithParamInterface<Answer> {
protected:
    // Mondays at 09:00 from 4 March 2024, four times; the week of the second Monday is shown.
    void dragSecondMonday() {
        addWeeklySeries(QStringLiteral("Asia/Tokyo"), QStringLiteral("2024-03-04T09:00:00"),
                        QStringLiteral("2024-03-04T10:00:00"), {"RRULE:FREQ=WEEKLY;COUNT=4"});
        // The anchor is Wednesday 13 March, so column 0 of the week is Monday the 11th, the second
        // of the occurrences on 4, 11, 18 and 25 March.
        openWeek(tokyo(2024, 3, 13, 12));
        // Marks the place from which requests are counted, after the loading, so that just those
        // caused by the drag and its answer are seen.
        mark();
        // The same day and 60 minutes later: from 09:00 to 10:00.
        dragBlock(QStringLiteral("Weekly"), 0, 0, 60);
    }
    // Reads the start of every occurrence in the state, as an hour in the zone of the series, so
    // that the result does not depend on the zone in which a start is held.
    [[nodiscard]] QList<int> startHours() const {
        QList<int> hours;
        for (const QDateTime& start : startsOf(*m_state, QStringLiteral("Weekly"))) {
            hours.append(start.toTimeZone(QTimeZone("Asia/Tokyo")).time().hour());
        }
        return hours;
    }
    QAbstractButton* button(const QString& title) const {
        // Found by the visible title, because the order of the buttons in a QMessageBox depends on
        // the platform. The question has to be open when this is called.
        for (QAbstractButton* candidate : m_window->modals().scopeQuestion()->buttons()) {
            if (candidate->text() == title) {
                return candidate;
            }
        }
        // Reports the missing title as a failure of the test before null is handed back.
        ADD_FAILURE() << "no button " << title.toStdString();
        return nullptr;
    }
};

TEST_P(RepeatScopeQuestionTest, EachAnswerEndsTheParkedMoveOnce) {
    dragSecondMonday();
    // The move waits in the state while the question is open, and the answer decides whether it is
    // written or dropped.
    ASSERT_TRUE(m_state->pendingDragMove->has_value());
    QMessageBox* question = m_window->modals().scopeQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
    EXPECT_EQ(question->windowTitle(), QStringLiteral("Change repeating event"));
    EXPECT_EQ(question->informativeText(), QStringLiteral("Which events should this move apply to?"));
    QStringList titles;
    for (QAbstractButton* candidate : question->buttons()) {
        titles.append(candidate->text());
    }
    // Sorted for the same reason, so that the comparison does not follow the platform's button
    // order.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"All events", "Cancel", "This and all future events", "This event only"}));
    // The block's y leaves out the top padding, so a start at 10:00 lies at exactly 10 hour
    // heights.
    EXPECT_EQ(blockOf(QStringLiteral("Weekly"), 0)->second.y, 10 * canvas().values().hourHeight)
        << "shown at its new time while the question is open";
    EXPECT_TRUE(writesSinceMark().isEmpty()) << "nothing is written before the answer";

    // The hours of 4, 11, 18 and 25 March in that order. The second was dragged, so "following"
    // changes the second to the fourth and leaves the first at 9.
    QList<int> expected;
    switch (GetParam()) {
        case Answer::thisEvent:
            QTest::mouseClick(button(QStringLiteral("This event only")), Qt::LeftButton);
            expected = {9, 10, 9, 9};
            break;
        case Answer::following:
            QTest::mouseClick(button(QStringLiteral("This and all future events")), Qt::LeftButton);
            expected = {9, 10, 10, 10};
            break;
        case Answer::all:
            QTest::mouseClick(button(QStringLiteral("All events")), Qt::LeftButton);
            expected = {10, 10, 10, 10};
            break;
        case Answer::cancelButton:
            QTest::mouseClick(button(QStringLiteral("Cancel")), Qt::LeftButton);
            EXPECT_FALSE(m_state->pendingDragMove->has_value()) << "cleared at once";
            expected = {9, 9, 9, 9};
            break;
        case Answer::closed:
            question->close();
            expected = {9, 9, 9, 9};
            break;
        case Answer::returnKey:  // the default answer writes nothing
            QTest::keyClick(question, Qt::Key_Return);
            expected = {9, 9, 9, 9};
            break;
    }
    // The question is gone as soon as it is answered, before the write or the reload has finished.
    EXPECT_EQ(m_window->modals().scopeQuestion(), nullptr);
    settle();
    EXPECT_FALSE(m_state->pendingDragMove->has_value());
    EXPECT_FALSE(m_state->errorMessage->has_value());
    const bool cancelled =
        GetParam() == Answer::cancelButton || GetParam() == Answer::closed || GetParam() == Answer::returnKey;
    // Checks both ways: a cancelled move writes nothing, and each of the other answers writes
    // something.
    EXPECT_EQ(writesSinceMark().isEmpty(), cancelled) << writesSinceMark().join(" | ").toStdString();
    if (cancelled) {
        EXPECT_EQ(listingsSinceMark(), 1) << "one cancellation, one reload";
        EXPECT_EQ(blockOf(QStringLiteral("Weekly"), 0)->second.y, 9 * canvas().values().hourHeight);
    }
    // Loads the events again, so that the hours compared next are not merely those shown ahead of
    // the write.
    awaitTask(m_state->refresh(true));
    EXPECT_EQ(startHours(), expected) << "what the server holds";
}

TEST_F(MainWindowViewsTest, AnOccurrenceDroppedOnAnotherDayAsksForTheScope) {
    addWeeklySeries(QStringLiteral("Asia/Tokyo"), QStringLiteral("2024-03-04T09:00:00"),
                    QStringLiteral("2024-03-04T10:00:00"), {"RRULE:FREQ=WEEKLY;COUNT=4"});
    openWindow(tokyo(2024, 3, 13, 12));
    MonthView* month = shown<MonthView>();
    ASSERT_NE(month, nullptr);
    drainEvents();
    const int second = cellOf(*month, tokyo(2024, 3, 11));
    ASSERT_FALSE(month->cells()[second].chips.isEmpty());
    // No QDrag runs here that would take ownership of the data, so the test holds and frees it.
    std::unique_ptr<QMimeData> data(MonthView::dragData(month->cells()[second].chips.first().event));
    // The target is Thursday 14 March, three days after the dragged occurrence.
    const QPointF target =
        month->cellRect(cellOf(*month, tokyo(2024, 3, 14))).bottomRight() - QPointF(10, 10);
    // Qt hands a drop only to the widget that took the drag's entry.
    QDragEnterEvent enter(target.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(month, &enter);
    QDropEvent drop(target, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(month, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The question may open after the drop event has returned, so queued work runs first.
    drainEvents();
    ASSERT_NE(m_window->modals().scopeQuestion(), nullptr);
    EXPECT_TRUE(m_window->modals().scopeQuestion()->isVisible());
    // Closing the question counts as cancelling, so no move is left waiting when the test ends.
    m_window->modals().scopeQuestion()->close();
    settle();
    EXPECT_FALSE(m_state->pendingDragMove->has_value());
}

// Another device moves an occurrence to Room 9 while the drag of it to the next day is written for all
// events: the week shows it once, on its new day, in Room 9; nothing stays on its old day.
TEST_F(MainWindowViewsTest, ADragForAllEventsKeepsWhatAnotherDeviceChangedMeanwhile) {
    const QString series =
        addWeeklySeries(QStringLiteral("Asia/Tokyo"), QStringLiteral("2024-03-04T09:00:00"),
                        QStringLiteral("2024-03-04T10:00:00"), {"RRULE:FREQ=WEEKLY;COUNT=4"});
    // An exception of the series for 11 March: the original start time tells which occurrence it
    // replaces, and the location makes it differ from the series.
    const QString room7 =
        m_google.addEvent(kA, kA,
                          {{"recurringEventId", series},
                           {"location", "Room 7"},
                           {"originalStartTime", QJsonObject{{"dateTime", "2024-03-11T09:00:00+09:00"}}}});
    openWeek(tokyo(2024, 3, 13, 12));
    // Set up before the drag. The other device's change comes right after the server has carried
    // out the PATCH of the series, and so before the steps that follow it.
    m_google.afterDoingNext(GoogleRequestMatch::to("PATCH", "/calendars/a@example.com/events/" + series),
                            [&] {
                                m_google.changeAsAnotherDevice(kA, kA, room7, {{"location", "Room 9"}});
                            });
    // Moves the block from Monday 11 March to Tuesday the 12th, from column 0 to column 1.
    dragBlock(QStringLiteral("Weekly"), 0, 1, 0);
    QMessageBox* question = m_window->modals().scopeQuestion();
    ASSERT_NE(question, nullptr);
    // buttons() returns a new list with each call, so one copy is kept for begin() and end() to
    // belong to the same list.
    const QList<QAbstractButton*> buttons = question->buttons();
    const auto all = std::find_if(buttons.begin(), buttons.end(),
                                  [](QAbstractButton* button) { return button->text() == "All events"; });
    ASSERT_NE(all, buttons.end());
    QTest::mouseClick(*all, Qt::LeftButton);
    settle();
    EXPECT_FALSE(m_state->errorMessage->has_value()) << m_state->errorMessage.value()->toStdString();
    EXPECT_FALSE(blockOf(QStringLiteral("Weekly"), 0).has_value()) << "nothing on its old day";
    const auto moved = blockOf(QStringLiteral("Weekly"), 1);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->second.event.location, QStringLiteral("Room 9"));
    // The exception at the old date ends as cancelled, while its changed location lives on in the
    // block on the new day.
    EXPECT_EQ(m_google.event(kA, kA, room7)->value("status").toString(), QStringLiteral("cancelled"));
}

// Runs the test once for each way of answering. A new value of Answer has to be listed here and
// given a case in the switch, or it is not tried or leaves the expected hours empty.
INSTANTIATE_TEST_SUITE_P(Answers, RepeatScopeQuestionTest,
                         ::testing::Values(Answer::thisEvent, Answer::following, Answer::all,
                                           Answer::cancelButton, Answer::closed, Answer::returnKey));

}  // namespace

}  // namespace main_window_views_test
