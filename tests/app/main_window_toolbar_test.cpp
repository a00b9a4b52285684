// The toolbar header in the main window: placed in the header area, folding into two rows as the window
// narrows without ever holding the window wide, and its buttons reaching the window's editor, slot finder
// and stock chart overlay.
#include "app/fake_window_contents.h"
#include "app/main_window.h"
#include "app/main_window_overlays.h"
#include "state/behaviour_fakes.h"
#include "support/patience.h"
#include "views/stocks/stock_chart_panel.h"
#include "views/toolbar/stocks_widget.h"
#include "views/toolbar/toolbar_header.h"

#include <QTest>
#include <QToolButton>

namespace main_window_toolbar_test {

namespace {

// Checks that the toolbar header folds with the width it is given and that its controls act on the
// window. The constructor builds a state with fixed dates, then the window over it, and gives the
// window's modals fake contents. Showing the window is left to the tests, which choose its width.
// They then change the state or click in the header and read the result from the window's editor
// values, slot finder flag and overlays.
class MainWindowToolbarTest : public StateFixture {
protected:
    MainWindowToolbarTest() {
        AppStateServices quiet = services();  // the feed and background hooks reach no network
        quiet.feeds = &m_subsystems;
        quiet.backgrounds = &m_subsystems;
        m_state = std::make_unique<AppState>(quiet);
        // The anchor and the selected day differ, 1 and 5 March, so that the draft date of a new
        // event shows which of them was used.
        m_state->anchorDate = QDateTime(QDate(2026, 3, 1), QTime(3, 0), Qt::UTC);
        m_state->selectedDate = QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC);
        m_window = std::make_unique<MainWindow>(*m_state);
        m_window->modals().setMakers(m_contents.makers());
    }
    // Returns void because the ASSERT macros leave the function with a plain return.
    void showAt(int width) {
        m_window->resize(width, 800);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // Lets layout work still queued after the exposure run before a test measures or clicks.
        QCoreApplication::processEvents();
    }
    ToolbarHeader* header() const { return m_window->toolbarHeader(); }

    SubsystemLog m_subsystems;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<MainWindow> m_window;
    FakeWindowContents m_contents;
};

TEST_F(MainWindowToolbarTest, TheHeaderFoldsWithTheWindowAndNeverHoldsItWide) {
    ASSERT_TRUE(header());
    EXPECT_TRUE(m_window->headerArea()->isAncestorOf(header()));
    EXPECT_TRUE(header()->isOneRow()) << "before the first measurement";
    // Everything the header can hold at once.
    m_state->travelModeEnabled = true;
    m_state->backgroundLoading = true;
    m_state->calendars =
        QList<CalendarInfo>{googleCalendar("a@example.com", "1"), googleCalendar("a@example.com", "2")};
    m_state->showStocks = true;
    m_state->stocks =
        QList<StockQuote>{{"AAPL", "Apple", 105, 100, "USD"}, {"MSFT", "Microsoft", 99, 100, "USD"}};

    showAt(1700);
    EXPECT_GE(m_window->toolbarWidth(), 1080);
    EXPECT_TRUE(header()->isOneRow());

    m_window->resize(1000, 800);
    // The header may fold on a later turn than the resize, so the test polls.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !header()->isOneRow(); }, kTestPatienceMs));
    EXPECT_LT(m_window->toolbarWidth(), 1080);
    // A header that demanded its full one-row width would raise this minimum, and the window could
    // no longer be narrowed to the point where the header folds.
    EXPECT_LE(m_window->minimumSizeHint().width(), 900) << "the header leaves the window's minimum alone";

    m_window->resize(1700, 800);
    EXPECT_TRUE(QTest::qWaitFor([this] { return header()->isOneRow(); }, kTestPatienceMs));
}

TEST_F(MainWindowToolbarTest, TheButtonsReachTheWindow) {
    showAt(1400);
    QTest::mouseClick(header()->newEventButton(), Qt::LeftButton);
    EXPECT_TRUE(m_window->editor().showingEditor);
    EXPECT_EQ(m_window->editor().draftDate, m_state->selectedDate.value())
        << "the selected day, not the anchor";
    EXPECT_FALSE(m_window->editor().editingEvent);
    // Ends the editing begun by the first click, so the slot finder is tried without an editor
    // open.
    m_window->editorDismissed();

    QTest::mouseClick(header()->findATimeButton(), Qt::LeftButton);
    EXPECT_TRUE(m_window->showingSlotFinder());
    m_window->setShowingSlotFinder(false);

    m_state->showStocks = true;
    m_state->stocks =
        QList<StockQuote>{{"AAPL", "Apple", 105, 100, "USD"}, {"MSFT", "Microsoft", 99, 100, "USD"}};
    // The chips have to be built and laid out before their number and rectangles are read.
    QCoreApplication::processEvents();
    StocksWidget* stocks = header()->stocks();
    // Asserted, because the next line asks for the chip at index 1, which is the second quote,
    // MSFT.
    ASSERT_EQ(stocks->shownChipCount(), 2);
    // The click goes to the whole widget at the centre of the chip's rectangle, as the chips are
    // addressed by position.
    QTest::mouseClick(stocks, Qt::LeftButton, {}, stocks->chipRect(1).center().toPoint());
    EXPECT_EQ(m_state->chartSymbol.value(), QStringLiteral("MSFT"));
    ASSERT_TRUE(m_window->overlays().stockChartPanel());
    EXPECT_EQ(m_window->overlays().stockChartPanel()->chart()->objectName(), QStringLiteral("MSFT"));
}

}  // namespace

}  // namespace main_window_toolbar_test
