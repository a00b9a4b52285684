// The main window's frame: its columns, the editor presentation and the state's requests, the window's
// own shortcuts and the web calendar, over a state loaded from the fake Google server.
#include "app/fake_window_contents.h"
#include "app/main_window.h"
#include "support/fake_google_records.h"
#include "support/recording_url_opener.h"
#include "views/week_fixture.h"

#include "platform/preferences_store.h"

#include <QAction>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>

namespace main_window_frame_test {

namespace {

// Shows the main window over a loaded state and checks how the two drive each other. Tests call
// the window's methods or set properties of the state, then read back the editor's fields, the
// shortcuts, the selection or the stored frame. openWindow gives the usual start, noon of 6 March
// 2024 in Tokyo with fake sheet contents. Tests that must look at or change something before the
// first show build the window themselves.
class MainWindowFrameTest : public WeekFixture {
protected:
    void openWindow() {
        loadState(tokyo(2024, 3, 6, 12));
        m_window = std::make_unique<MainWindow>(*m_state);
        // The makers must be in place before an editor is asked for: without them the modals take
        // the flag straight back down and showingEditor would read false.
        m_window->modals().setMakers(m_contents.makers());
        m_window->show();
        // A failed ASSERT leaves only this helper, so the calling test would still go on with its
        // next line.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    QAction* shortcut(const char* name) const {
        // Looks only at the window's own children, so an action of the same name deeper in the
        // widget tree is not found. The result is null when there is none.
        return m_window->findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    }

    FakeWindowContents m_contents;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowFrameTest, TheColumnsAndTheMeasuredHeaderWidth) {
    loadState(tokyo(2024, 3, 6, 12));
    // Built by hand instead of through openWindow, because the starting width of 2000 has to be
    // read before the window is shown.
    m_window = std::make_unique<MainWindow>(*m_state);
    EXPECT_EQ(m_window->toolbarWidth(), 2000) << "before the first measurement";
    // The spy is connected before the show, so the first measurement cannot slip past it.
    QSignalSpy measured(m_window.get(), &MainWindow::toolbarWidthChanged);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));

    const int sidebar = m_window->splitView()->sizes().at(0);
    EXPECT_EQ(sidebar, 250);
    EXPECT_EQ(m_window->sidebarColumn()->minimumWidth(), 220);
    EXPECT_EQ(m_window->sidebarColumn()->maximumWidth(), 320);
    ASSERT_FALSE(measured.isEmpty());
    // After the first layout the placeholder has given way to the real width of the header area,
    // which must be smaller than 2000.
    EXPECT_EQ(m_window->toolbarWidth(), m_window->headerArea()->width());
    EXPECT_LT(m_window->toolbarWidth(), 2000);
    EXPECT_TRUE(m_window->calendarArea()->isAncestorOf(m_window->calendarView()));
}

TEST_F(MainWindowFrameTest, EachWayOfOpeningTheEditorSetsItsFieldsAndTheDismissalDropsOnlyThePrefill) {
    openWindow();
    CalendarEvent event;
    event.summary = QStringLiteral("Review");
    event.start = tokyo(2024, 3, 7, 10);
    event.end = tokyo(2024, 3, 7, 11);
    ParsedEvent parsed;
    parsed.title = QStringLiteral("Lunch");
    parsed.start = tokyo(2024, 3, 8, 12);

    // The palette is raised first so that the next call has something to close; otherwise the
    // check of its flag would pass without any work done.
    m_state->showCommandPalette = true;
    m_window->presentPrefilledEditor(parsed);
    EXPECT_FALSE(m_state->showCommandPalette.value()) << "the palette closes first";
    EXPECT_TRUE(m_window->editor().showingEditor);
    EXPECT_EQ(m_window->editor().prefill, parsed);
    EXPECT_EQ(m_window->editor().draftDate, parsed.start);
    EXPECT_FALSE(m_window->editor().editingEvent);

    // Presented on top of the previous request, with no dismissal between them. The event and its
    // start replace the fields, while the prefill from "Lunch" stays.
    m_window->presentEventEditor(event);
    EXPECT_EQ(m_window->editor().editingEvent, event);
    EXPECT_EQ(m_window->editor().draftDate, event.start);
    EXPECT_EQ(m_window->editor().prefill, parsed) << "an event leaves the prefill, the editor ignores it";

    // After the dismissal the event and the draft date still hold their values, so code that reads
    // them later must look at showingEditor first.
    m_window->editorDismissed();
    EXPECT_FALSE(m_window->editor().showingEditor);
    EXPECT_FALSE(m_window->editor().prefill);
    EXPECT_EQ(m_window->editor().editingEvent, event);
    EXPECT_EQ(m_window->editor().draftDate, event.start);

    // A new event has to clear editingEvent itself, because the dismissal above left "Review" in
    // it.
    m_window->presentNewEventEditor(tokyo(2024, 3, 9, 0));
    EXPECT_FALSE(m_window->editor().editingEvent);
    EXPECT_EQ(m_window->editor().draftDate, tokyo(2024, 3, 9, 0));
    m_window->editorDismissed();

    // Opening an existing event also moves the calendar: both the anchor and the selected date go
    // to its start. The editor's flag is read without waiting for anything.
    m_window->openExistingEvent(event);
    EXPECT_EQ(m_state->anchorDate.value(), event.start);
    EXPECT_EQ(m_state->selectedDate.value(), event.start);
    EXPECT_TRUE(m_window->editor().showingEditor) << "at once, whatever the refresh does";
    settle();
}

TEST_F(MainWindowFrameTest, RequestsAfterTheFirstShowOpenTheEditorAndTheEditRequestIsConsumed) {
    loadState(tokyo(2024, 3, 6, 12));
    m_state->newEventRequest = 5;  // present at the first show: answers nothing
    m_window = std::make_unique<MainWindow>(*m_state);
    m_window->modals().setMakers(m_contents.makers());
    QSignalSpy created(m_window.get(), &MainWindow::newEventEditorRequested);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    EXPECT_TRUE(created.isEmpty());
    EXPECT_FALSE(m_window->editor().showingEditor);

    m_state->selectedDate = tokyo(2024, 3, 12, 0);
    // The request is a counter, and the change of its value is what counts. It goes from 5 to 6
    // and then to 7, which gives the two signals expected below, while the 5 from before the show
    // gave none.
    m_state->newEventRequest = m_state->newEventRequest.value() + 1;
    // The editor is put away between the two requests, so the second one starts with no editor up.
    m_window->editorDismissed();
    m_state->newEventRequest = m_state->newEventRequest.value() + 1;
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(created.at(1).at(0).toDateTime(), tokyo(2024, 3, 12, 0));

    CalendarEvent event;
    event.summary = QStringLiteral("Planning");
    event.start = tokyo(2024, 3, 13, 15);
    QSignalSpy presented(m_window.get(), &MainWindow::presentationChanged);
    // The assignment is handled before it returns: the editor is presented and the request is
    // emptied. Emptying it changes the same property again, and the single signal shows that this
    // second change presents nothing.
    m_state->editRequest = event;
    EXPECT_EQ(presented.size(), 1) << "opened once";
    EXPECT_FALSE(m_state->editRequest->has_value());
    EXPECT_EQ(m_window->editor().editingEvent, event);
    EXPECT_EQ(m_window->editor().draftDate, event.start);
}

TEST_F(MainWindowFrameTest, ShortcutsFollowTheModeTheEditorAndThePalette) {
    openWindow();
    QAction* right = shortcut("selectNextDay");
    QAction* back = shortcut("historyBack");
    ASSERT_NE(right, nullptr);
    ASSERT_NE(back, nullptr);
    // With the window context the shortcut works wherever the focus lies inside the active window,
    // not just on one widget.
    EXPECT_EQ(right->shortcutContext(), Qt::WindowShortcut);
    EXPECT_TRUE(right->isEnabled()) << "month";

    m_state->switchViewMode(CalendarViewMode::week);
    EXPECT_TRUE(right->isEnabled());
    EXPECT_TRUE(back->isEnabled()) << "the switch was recorded in the history";
    // Day mode turns the arrow off, while month and week keep it on.
    m_state->switchViewMode(CalendarViewMode::day);
    EXPECT_FALSE(right->isEnabled());

    // Back to month first: in day mode the arrow is off anyway, and the check with the editor open
    // would prove nothing.
    m_state->switchViewMode(CalendarViewMode::month);
    m_window->presentNewEventEditor(tokyo(2024, 3, 6, 0));
    EXPECT_FALSE(right->isEnabled());
    EXPECT_FALSE(back->isEnabled());
    m_window->editorDismissed();
    EXPECT_TRUE(right->isEnabled());
    // The editor is gone and the arrow is on again at this point, so the palette alone accounts
    // for both actions being off.
    m_state->showCommandPalette = true;
    EXPECT_FALSE(right->isEnabled());
    EXPECT_FALSE(back->isEnabled());
    settle();
}

TEST_F(MainWindowFrameTest, ArrowKeysMoveTheSelectionButAFocusedTextFieldKeepsThem) {
    openWindow();
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window.get())) {
        GTEST_SKIP() << "this platform gives no active window for key clicks";
    }
    // From the 6th, Right adds one day and gives the 7th; Down adds a week and gives the 14th.
    m_state->selectedDate = tokyo(2024, 3, 6, 0);
    QTest::keyClick(m_window.get(), Qt::Key_Right);
    EXPECT_EQ(m_state->selectedDate.value(), tokyo(2024, 3, 7, 0));
    QTest::keyClick(m_window.get(), Qt::Key_Down);
    EXPECT_EQ(m_state->selectedDate.value(), tokyo(2024, 3, 14, 0));

    // The field sits inside the same window, so the arrow shortcuts would reach it too if it did
    // not keep the key for itself.
    auto* field = new QLineEdit(QStringLiteral("abc"), m_window->headerArea());
    field->show();
    field->setFocus();
    // A line edit built with "abc" has its cursor at the end, position 3. One step left gives 2,
    // which shows that the field handled the key, while the selected date stays on the 14th.
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(m_state->selectedDate.value(), tokyo(2024, 3, 14, 0)) << "the field took the arrow";
    EXPECT_EQ(field->cursorPosition(), 2);
    settle();
}

TEST_F(MainWindowFrameTest, CtrlZUndoesTheLastChangeOnTheServerButAFocusedFieldKeepsIt) {
    openWindow();
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window.get())) {
        GTEST_SKIP() << "this platform gives no active window for key clicks";
    }
    ParsedEvent parsed;
    parsed.title = QStringLiteral("Undo me");
    parsed.start = tokyo(2024, 3, 6, 15);
    parsed.end = tokyo(2024, 3, 6, 16);
    // The event is made through the state, so it is stored on the fake server and leaves an undo
    // entry behind.
    ASSERT_TRUE(awaitTask(m_state->createEvent(parsed)));
    ASSERT_TRUE(m_state->lastUndo->has_value());
    // Reads the server's records afresh on every call, so the same lookup serves before and after
    // the undo. An empty object means that no event with this title is stored.
    const auto created = [this] {
        for (const QJsonObject& stored : m_google.storedEvents(kA, kA)) {
            if (stored.value("summary").toString() == QStringLiteral("Undo me")) {
                return stored;
            }
        }
        return QJsonObject();
    };
    ASSERT_FALSE(created().isEmpty());

    auto* field = new QLineEdit(QStringLiteral("abc"), m_window->headerArea());
    field->show();
    field->setFocus();
    // Puts the cursor at the end without selecting anything, so typing "d" gives "abcd" and the
    // field's own undo has one step to take back to "abc".
    field->end(false);
    QTest::keyClicks(field, QStringLiteral("d"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("abc")) << "the field undid its typing";
    EXPECT_TRUE(m_state->lastUndo->has_value()) << "and the event stays";
    delete field;

    // With the field deleted, the focus goes to the calendar, where no text field can take Ctrl+Z
    // before the window's shortcut.
    m_window->calendarView()->setFocus();
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    // The undone event is still found on the server, but marked as cancelled: an undo of a
    // creation does not make the record vanish there.
    EXPECT_TRUE(fake_google::isCancelled(created()));
    EXPECT_FALSE(m_state->lastUndo->has_value());
}

TEST_F(MainWindowFrameTest, TheWebCalendarOpensOnTheShownDayOfTheApplicationZone) {
    // The opener is not handed to the window, so it has to exist before the calendar is opened for
    // the address to land in it.
    RecordingUrlOpener opener;
    openWindow();
    m_state->viewingAccount = std::nullopt;
    // 23:30 in Tokyo on the 6th is still the 6th in Tokyo but the morning of the 6th in Los Angeles;
    // 01:30 on the 7th in Tokyo is the 6th in Los Angeles.
    m_state->anchorDate = tokyo(2024, 3, 7, 1, 30);
    m_window->openInGoogleCalendar();
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_TRUE(opener.opened().at(0).path().endsWith(QStringLiteral("/calendar/r/month/2024/3/7")))
        << opener.opened().at(0).toString().toStdString();
    settle();
}

// Off until mended: on a screen no larger than the window's smallest frame (the test screen, 800 x 600),
// the first frame does not lie inside the screen's free area.
TEST_F(MainWindowFrameTest, TheFrameIsKeptForTheNextRunAndMadeToFitTheScreen) {
    openWindow();
    const QRect available = m_window->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(m_window->frameGeometry()))
        << "the first window lies on the screen with its frame";
    const QRect outer = m_window->frameGeometry();
    const QRect inner = m_window->geometry();
    // The width of the window manager's border on each side: frameGeometry includes it, geometry
    // does not. If the outer left edge is 100 and the inner one 104, the left margin is 4.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());

    // A little beside and larger than the smallest window, as far as the screen has room for it.
    const QRect area = available.marginsRemoved(frame);
    // How much the free area exceeds the smallest window. On a small screen the difference can be
    // negative, and expandedTo raises it to zero.
    const QSize room = (area.size() - m_window->minimumSize()).expandedTo(QSize(0, 0));
    const QPoint offset(std::min(7, room.width()), std::min(5, room.height()));
    // Offset and growth share the same room. With 8 pixels to spare in width the offset takes 7
    // and the growth gets 1 instead of 3, so the right edge still fits.
    const QRect chosen(area.topLeft() + offset,
                       m_window->minimumSize() + QSize(std::min(3, room.width() - offset.x()),
                                                       std::min(2, room.height() - offset.y())));
    m_window->setGeometry(chosen);
    m_window->close();
    // The first window is closed and destroyed before the second is built, so the frame can reach
    // the second one only through what was stored.
    m_window.reset();
    m_window = std::make_unique<MainWindow>(*m_state);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    EXPECT_EQ(m_window->geometry(), chosen) << "size and place as they were";

    // A frame kept from a larger screen, partly off this one: as large as this screen allows, inside it.
    PreferencesStore::shared().setValue(QStringLiteral("mainWindowFrame"),
                                        QVariantMap{{QStringLiteral("x"), available.right() - 100},
                                                    {QStringLiteral("y"), available.top() - 50},
                                                    {QStringLiteral("width"), available.width() * 2},
                                                    {QStringLiteral("height"), available.height() * 2}});
    // The new window is built before the assignment destroys the old one, so it reads the frame
    // written just above. It is checked without a show, so the fitting has to be done by the
    // constructor.
    m_window = std::make_unique<MainWindow>(*m_state);
    EXPECT_TRUE(available.contains(m_window->geometry()))
        << m_window->geometry().x() << "," << m_window->geometry().y();
    // Normally 40 less than the free width, but not below the minimum, which is itself capped by
    // the screen. With a minimum of 900, a free width of 1920 gives 1880 and one of 800 gives 800.
    EXPECT_EQ(m_window->width(),
              std::max(available.width() - 40, std::min(m_window->minimumWidth(), available.width())));

    // Something unreadable is no frame: the first size again.
    PreferencesStore::shared().setValue(QStringLiteral("mainWindowFrame"), QStringLiteral("wide"));
    m_window = std::make_unique<MainWindow>(*m_state);
    EXPECT_TRUE(available.contains(m_window->geometry()));
    // The string is taken out of the shared store so that the next window built in this process
    // does not start from it.
    PreferencesStore::shared().remove(QStringLiteral("mainWindowFrame"));
}

}  // namespace

}  // namespace main_window_frame_test
