// The main window's sheets and overlays with stand-in contents: which sheet is up, what each one's
// dismissal resets (by its own button, Escape or the window's close button), one sheet at a time, the
// paste sheet's hand-over to the editor, the palette's callbacks and the stock chart's backdrop.
#include "app/fake_window_contents.h"
#include "app/main_window.h"
#include "app/main_window_overlays.h"
#include "logic/stock_chart_card.h"
#include "state/state_fakes.h"
#include "views/stocks/stock_chart_panel.h"
#include "views/style/view_environment.h"

#include <QTest>

namespace main_window_modals_test {

namespace {

// Drives the window's sheets and overlays with fake contents and checks which one is up and what
// is left behind when it goes. A request, made through a window method or a property of the state,
// raises a flag; the modals answer it with one sheet at a time and let others wait. Closing a
// sheet runs its dismissal, which lowers the flag and resets that sheet's fields. The constructor
// neither installs the makers nor shows the window, so a test can choose what happens before
// either.
class MainWindowModalsTest : public StateFixture {
protected:
    MainWindowModalsTest() {
        m_state = makeState();
        m_state->selectedDate = QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC);
        m_window = std::make_unique<MainWindow>(*m_state);
    }

    void installFakeMakers() { modals().setMakers(m_contents.makers()); }
    void show() {
        m_window->show();
        // A failed ASSERT returns from this helper only; the test that called it carries on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    [[nodiscard]] MainWindowModals& modals() const { return m_window->modals(); }
    // The cast holds only while the fake makers are installed, since they are what makes each
    // sheet a FakeSheet. With no sheet up it gives null.
    [[nodiscard]] FakeSheet* sheet() const { return static_cast<FakeSheet*>(modals().sheet()); }
    [[nodiscard]] QString sheetName() const { return sheet() ? sheet()->objectName() : QString(); }
    // The turn after a sheet closed, when a waiting sheet comes up.
    static void nextTurn() {
        QCoreApplication::processEvents();
        // The second pass picks up what the first one queued.
        QCoreApplication::processEvents();
    }
    static CalendarEvent event(const QString& summary) {
        CalendarEvent event;
        // The title doubles as the id, so two calls with the same title give equal events and a
        // test can compare against a freshly built one.
        event.id = summary;
        event.summary = summary;
        event.start = QDateTime(QDate(2026, 3, 9), QTime(10, 0), Qt::UTC);
        event.end = event.start.addSecs(3600);
        return event;
    }
    static ParsedEvent parsed(const QString& title) {
        ParsedEvent parsed;
        parsed.title = title;
        // The 12th differs from the 9th used by event() and from the selected 5th, so an editor's
        // date shows which of the three it was taken from.
        parsed.start = QDateTime(QDate(2026, 3, 12), QTime(3, 0), Qt::UTC);
        parsed.end = parsed.start.addSecs(1800);
        return parsed;
    }

    // Declared before the window and so destroyed after it, because the window is built on a
    // reference to this state.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<MainWindow> m_window;
    FakeWindowContents m_contents;
};

// Each way of ending a sheet runs its dismissal: its own button, Escape (the dialog's reject) and the
// window's close button.
enum class Ending { button, escape, windowClose };

// The sheet may be gone once this returns, so callers ask sheet() again instead of keeping the
// pointer.
void end(FakeSheet* sheet, Ending ending) {
    switch (ending) {
        case Ending::button:
            sheet->pressClose();
            break;
        case Ending::escape:
            // Goes to the dialog itself, where Qt turns Escape into reject().
            QTest::keyClick(sheet, Qt::Key_Escape);
            break;
        case Ending::windowClose:
            sheet->close();
            break;
    }
}

TEST_F(MainWindowModalsTest, EverySheetEndsThroughItsDismissalHoweverItIsClosed) {
    installFakeMakers();
    show();
    for (const Ending ending : {Ending::button, Ending::escape, Ending::windowClose}) {
        SCOPED_TRACE(int(ending));

        m_window->setShowingSlotFinder(true);
        ASSERT_EQ(sheetName(), QStringLiteral("slotFinder"));
        EXPECT_TRUE(sheet()->isVisible());
        // Window modality blocks the main window under the sheet, not the whole application.
        EXPECT_EQ(sheet()->windowModality(), Qt::WindowModal);
        end(sheet(), ending);
        // Read in the same turn as the ending: the flag is down and the sheet is forgotten before
        // any event is processed.
        EXPECT_FALSE(m_window->showingSlotFinder());
        EXPECT_EQ(sheet(), nullptr);
        // Lets the closed sheet finish before the next one is asked for. A request made too early
        // would wait, and the check right after it would find no sheet.
        nextTurn();

        // The editor's dismissal drops the prefill only.
        m_window->presentEventEditor(event(QStringLiteral("Review")));
        ASSERT_EQ(sheetName(), QStringLiteral("editor"));
        EXPECT_EQ(sheet()->event, event(QStringLiteral("Review")));
        EXPECT_EQ(sheet()->initialDate, event(QStringLiteral("Review")).start);
        end(sheet(), ending);
        EXPECT_FALSE(m_window->editor().showingEditor);
        EXPECT_EQ(m_window->editor().editingEvent, event(QStringLiteral("Review")));
        EXPECT_EQ(m_window->editor().draftDate, event(QStringLiteral("Review")).start);
        nextTurn();

        // The import sheet's dismissal empties the candidates and the message and keeps the result.
        m_state->importCandidates =
            QList<DocumentEventExtractor::Candidate>{{QUuid::createUuid(), parsed("A")}};
        m_state->importError = QStringLiteral("unreadable");
        m_state->importResult = QStringLiteral("2 events added");
        m_state->showImportSheet = true;
        ASSERT_EQ(sheetName(), QStringLiteral("import"));
        end(sheet(), ending);
        EXPECT_FALSE(m_state->showImportSheet.value());
        EXPECT_TRUE(m_state->importCandidates->isEmpty());
        EXPECT_FALSE(m_state->importError->has_value());
        EXPECT_EQ(m_state->importResult.value(), QStringLiteral("2 events added"));
        nextTurn();

        // The request is a change of the counter, so raising it by one works in each round,
        // whatever value the last round left.
        m_state->pasteToEventRequest = m_state->pasteToEventRequest.value() + 1;
        ASSERT_EQ(sheetName(), QStringLiteral("paste"));
        end(sheet(), ending);
        EXPECT_FALSE(m_window->showingPasteToEvent());
        nextTurn();
        EXPECT_EQ(sheet(), nullptr);
    }
    // Four sheets in each of three rounds: each request built its content once, and none was built
    // again for a later round.
    EXPECT_EQ(m_contents.made, 12);
}

TEST_F(MainWindowModalsTest, AFlagPutDownElsewhereClosesTheSheetWithoutItsDismissal) {
    installFakeMakers();
    show();
    m_state->importCandidates = QList<DocumentEventExtractor::Candidate>{{QUuid::createUuid(), parsed("A")}};
    m_state->showImportSheet = true;
    ASSERT_EQ(sheetName(), QStringLiteral("import"));
    QPointer<QDialog> shown = sheet();
    // The flag is lowered through the state here, not by the sheet, so the sheet goes away but the
    // candidates stay.
    m_state->showImportSheet = false;
    EXPECT_EQ(sheet(), nullptr);
    // The QPointer turns null if the dialog has been deleted, so this holds both for a deleted
    // sheet and for one that is merely hidden.
    EXPECT_FALSE(shown && shown->isVisible());
    EXPECT_EQ(m_state->importCandidates->size(), 1) << "only the sheet's own dismissal empties them";
}

TEST_F(MainWindowModalsTest, ASheetAskedForWhileAnotherIsUpOpensOnTheTurnAfterThatOneClosed) {
    installFakeMakers();
    show();
    m_window->setShowingSlotFinder(true);
    // The import sheet is asked for before the editor, yet the editor comes up first below:
    // waiting sheets follow a fixed order, not the order of the requests.
    m_state->showImportSheet = true;
    m_window->presentNewEventEditor(m_state->selectedDate.value());
    nextTurn();
    EXPECT_EQ(sheetName(), QStringLiteral("slotFinder")) << "the sheet that is up stays up";
    // The contents of a waiting sheet are not built until its turn comes, so just the slot finder
    // has been made so far.
    EXPECT_EQ(m_contents.made, 1);

    sheet()->pressClose();
    EXPECT_EQ(sheet(), nullptr) << "not in the turn the slot finder went away";
    nextTurn();
    EXPECT_EQ(sheetName(), QStringLiteral("editor")) << "the editor comes before the import sheet";
    sheet()->pressClose();
    nextTurn();
    EXPECT_EQ(sheetName(), QStringLiteral("import"));
    EXPECT_EQ(m_contents.made, 3);
}

TEST_F(MainWindowModalsTest, ThePasteSheetHandsOverToTheEditorOnceItHasClosed) {
    installFakeMakers();
    m_state->pasteToEventRequest = 4;  // present at the first show: opens nothing
    show();
    nextTurn();
    EXPECT_EQ(sheet(), nullptr);

    // The dismissal keeps the event and its date, so "Earlier" and the 9th are still in the
    // editor's fields when the paste sheet hands over.
    m_window->presentEventEditor(event(QStringLiteral("Earlier")));  // an earlier edit leaves its fields
    sheet()->pressClose();
    nextTurn();
    m_state->pasteToEventRequest = 4 + 1;
    ASSERT_EQ(sheetName(), QStringLiteral("paste"));
    QPointer<QDialog> paste = sheet();
    // Calls the callback as the sheet's content would. The paste sheet is gone when it returns,
    // but the editor has to wait for the next turn because two sheets are not up together.
    sheet()->onOpenEditor(parsed(QStringLiteral("Dinner")));
    EXPECT_FALSE(m_window->showingPasteToEvent());
    EXPECT_FALSE(paste && paste->isVisible());
    EXPECT_EQ(sheet(), nullptr);
    nextTurn();
    ASSERT_EQ(sheetName(), QStringLiteral("editor"));
    EXPECT_EQ(sheet()->prefill, parsed(QStringLiteral("Dinner")));
    // The event from the earlier edit must have been cleared, and the date below must be the 12th
    // of the pasted event, not the 9th.
    EXPECT_FALSE(sheet()->event.has_value());
    EXPECT_EQ(sheet()->initialDate, parsed(QStringLiteral("Dinner")).start);
}

TEST_F(MainWindowModalsTest, WithoutMakersNothingShowsAndEveryFlagGoesBackDown) {
    show();
    // With nothing to build a sheet from, the flag goes up and straight down again within the
    // call. If it stayed up, the window would count as having a sheet that nobody could close.
    m_window->presentNewEventEditor(m_state->selectedDate.value());
    EXPECT_FALSE(m_window->editor().showingEditor);
    m_window->setShowingSlotFinder(true);
    EXPECT_FALSE(m_window->showingSlotFinder());
    m_state->pasteToEventRequest = m_state->pasteToEventRequest.value() + 1;
    EXPECT_FALSE(m_window->showingPasteToEvent());
    m_state->showImportSheet = true;
    EXPECT_FALSE(m_state->showImportSheet.value());
    m_state->showCommandPalette = true;
    EXPECT_FALSE(m_state->showCommandPalette.value()) << "else the arrows and undo stay disabled";
    m_state->chartSymbol = QStringLiteral("AAPL");
    // For the chart it is the missing panel that is checked, not the symbol.
    EXPECT_EQ(m_window->overlays().stockChartPanel(), nullptr);
    EXPECT_EQ(modals().sheet(), nullptr);
}

TEST_F(MainWindowModalsTest, ThePaletteCoversTheWindowAndItsCallbacksCloseItFirst) {
    installFakeMakers();
    show();
    m_state->showCommandPalette = true;
    QPointer<QWidget> palette = m_window->overlays().commandPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->isVisible());
    // Both rectangles are compared in the window's coordinates, so the palette covers the whole
    // central area and not just part of it.
    EXPECT_EQ(palette->geometry(), m_window->centralWidget()->geometry());
    m_window->resize(1300, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(palette->geometry(), m_window->centralWidget()->geometry()) << "it follows the window";

    // Without a parsed event this is a plain new event: the editor starts on the selected date and
    // has no prefill.
    m_contents.palette.openEditor(std::nullopt);
    EXPECT_FALSE(m_state->showCommandPalette.value());
    EXPECT_FALSE(palette && palette->isVisible());
    EXPECT_TRUE(m_window->editor().showingEditor);
    EXPECT_EQ(m_window->editor().draftDate, m_state->selectedDate.value());
    EXPECT_FALSE(m_window->editor().prefill);
    sheet()->pressClose();
    nextTurn();

    m_state->showCommandPalette = true;
    // With a parsed event the same callback passes it on as the prefill.
    m_contents.palette.openEditor(parsed(QStringLiteral("Lunch")));
    EXPECT_FALSE(m_state->showCommandPalette.value());
    EXPECT_EQ(m_window->editor().prefill, parsed(QStringLiteral("Lunch")));
    sheet()->pressClose();
    nextTurn();

    m_state->showCommandPalette = true;
    m_contents.palette.openExistingEvent(event(QStringLiteral("Standup")));
    EXPECT_FALSE(m_state->showCommandPalette.value());
    EXPECT_EQ(m_window->editor().editingEvent, event(QStringLiteral("Standup")));
    // The anchor moves from wherever it was to the 9th, the start of the event, as with
    // openExistingEvent on the window.
    EXPECT_EQ(m_state->anchorDate.value(), event(QStringLiteral("Standup")).start);
    sheet()->pressClose();
    nextTurn();

    m_state->showCommandPalette = true;
    m_contents.palette.close();
    EXPECT_FALSE(m_state->showCommandPalette.value());
    EXPECT_EQ(m_window->overlays().commandPalette(), nullptr);
    // Deferred deletions are delivered by hand, as no event loop is running here to do it. The
    // palette cannot be deleted at once, since the callback that closes it may still be running
    // inside it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(palette, nullptr) << "deleted once its callback returned";
}

TEST_F(MainWindowModalsTest, TheChartLiesInACardOverABackdropThatClosesItWhenClicked) {
    installFakeMakers();
    m_window->resize(1200, 900);
    show();
    // A scale other than 1 is needed to tell the calendar, which follows it, from the chart, which
    // stays at 1.0.
    m_state->fontScale = 1.5;
    m_state->showCommandPalette = true;
    m_state->chartSymbol = QStringLiteral("AAPL");
    StockChartPanel* panel = m_window->overlays().stockChartPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->chart()->objectName(), QStringLiteral("AAPL"));
    EXPECT_EQ(panel->geometry(), m_window->centralWidget()->geometry());
    // The expected size comes from the same function for the panel's current size, so the test
    // holds for whatever size the window really gets.
    EXPECT_EQ(QSizeF(panel->card()->size()), stockChartCardSize(QSizeF(panel->size())));
    EXPECT_EQ(panel->card()->geometry().center(), panel->rect().center());
    EXPECT_TRUE(m_window->overlays().commandPalette()->geometry().intersects(panel->geometry()));
    EXPECT_EQ(viewStyle(panel->chart()).fontScale, 1.0) << "the overlays sit outside the text scale";
    EXPECT_EQ(viewStyle(m_window->calendarView()).fontScale, 1.5);

    m_window->activateWindow();
    // The focus is checked only where the platform lets the window become active; the rest of the
    // test runs either way.
    if (QTest::qWaitForWindowActive(m_window.get())) {
        EXPECT_EQ(QApplication::focusWidget(), panel->chart())
            << "its keys, Escape among them, go to the chart";
    }

    // Qt passes a mouse press that a widget ignores on to its parent, so a click on the chart
    // could reach the backdrop and close it if nothing stopped it on the way.
    QTest::mouseClick(panel->chart(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(m_state->chartSymbol.value(), QStringLiteral("AAPL")) << "a click on the chart stays there";

    QPointer<StockChartPanel> shown = panel;
    // This point is near the panel's corner, outside the centred card, so the click lands on the
    // backdrop.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(m_state->chartSymbol->has_value());
    EXPECT_FALSE(shown && shown->isVisible());
    m_state->showCommandPalette = false;
}

TEST_F(MainWindowModalsTest, TheThemesAccentIsTheWindowsHighlightAndItsBackgroundBacksTheHeader) {
    // Taken before a theme is set, so that the return to "system" can be compared with the colour
    // the desktop gave.
    const QColor desktop = QApplication::palette().color(QPalette::Highlight);
    m_state->themeId = QStringLiteral("dracula");
    EXPECT_EQ(m_window->palette().color(QPalette::Highlight), QColor(QStringLiteral("#bd93f9")));
    // The calendar has to show the accent as well, so setting it on the window must carry down to
    // its children.
    EXPECT_EQ(m_window->calendarView()->palette().color(QPalette::Highlight),
              QColor(QStringLiteral("#bd93f9")));
    EXPECT_EQ(m_window->headerArea()->palette().color(QPalette::Window), QColor(QStringLiteral("#282a36")));
    // Going back must undo both the accent and the header's background; a colour left over from
    // the earlier theme would fail here.
    m_state->themeId = QStringLiteral("system");
    EXPECT_EQ(m_window->palette().color(QPalette::Highlight), desktop);
    EXPECT_EQ(m_window->headerArea()->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Window));
}

}  // namespace

}  // namespace main_window_modals_test
