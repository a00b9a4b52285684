// The toolbar header over a real state: its two forms, the title and loading indicator, the picker and New
// Event, the history buttons and their menus, the background controls of travel mode, the tool buttons,
// and the weather and stock chips as the state publishes them.
#include "state/behaviour_fakes.h"
#include "support/locale_scopes.h"
#include "support/patience.h"

#include "views/segmented_picker.h"
#include "views/style/busy_indicator.h"
#include "views/style/named_colors.h"
#include "views/style/symbol_icons.h"
#include "views/toolbar/shrinking_title_label.h"
#include "views/toolbar/stocks_widget.h"
#include "views/toolbar/toolbar_header.h"
#include "views/toolbar/weather_chip.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

namespace toolbar_header_test {

namespace {

// Noon in Tokyo unless told otherwise, returned in UTC: 12:00 becomes 03:00 the same day, and hour
// 0 becomes 15:00 the day before. QDateTime compares instants, so the checks don't depend on the
// zone a value is kept in.
QDateTime tokyo(int year, int month, int day, int hour = 12) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone("Asia/Tokyo")).toUTC();
}

// A header in a bare window over a real state, with the background and feed services replaced by a
// log. The order of the members matters: they are destroyed from the last to the first, so the
// window and its header go before the state they refer to, and the state goes before the log it
// points at.
class ToolbarHeaderTest : public StateFixture {
protected:
    // The expected texts are English and the dates are Tokyo's, so both are fixed for the whole
    // test. Some tests change the language on the way to see the texts follow.
    const InterfaceLanguage m_english{QStringLiteral("en")};
    const ApplicationTimeZone m_zone{QStringLiteral("Asia/Tokyo")};
    SubsystemLog m_subsystems;
    std::unique_ptr<AppState> m_state;
    QList<QDateTime> m_newEvents;
    int m_slotFinderOpenings = 0;
    int m_webCalendarOpenings = 0;
    std::unique_ptr<QWidget> m_window = std::make_unique<QWidget>();
    // Owned by the window as its child and deleted with it.
    ToolbarHeader* m_header = nullptr;

    ToolbarHeaderTest() {
        AppStateServices withLog = services();
        // Both services write to the same log, so a test can read in one list what the state asked
        // of them.
        withLog.backgrounds = &m_subsystems;
        withLog.feeds = &m_subsystems;
        m_state = std::make_unique<AppState>(withLog);
        m_state->anchorDate = tokyo(2026, 1, 7);
        m_state->selectedDate = tokyo(2026, 1, 7);
        // The history starts with the page on show as its single entry, so there is nothing to go
        // back or forward to until a test moves.
        m_state->navHistory = {{CalendarViewMode::month, tokyo(2026, 1, 7)}};
        auto* layout = new QHBoxLayout(m_window.get());
        // Without margins the header is exactly as wide as the window, which the width checks rely
        // on.
        layout->setContentsMargins(0, 0, 0, 0);
        // The callbacks just count or collect, so a test sees that a button asked for its sheet
        // without one being opened.
        m_header = new ToolbarHeader(
            *m_state,
            {.presentNewEventEditor = [this](const QDateTime& date) { m_newEvents.append(date); },
             .openSlotFinder = [this] { ++m_slotFinderOpenings; },
             .openInGoogleCalendar = [this] { ++m_webCalendarOpenings; }},
            m_window.get());
        layout->addWidget(m_header);
    }

    // Sizes the window but doesn't call setToolbarWidth(), which is what chooses between one row
    // and two; a test that wants the other form calls it itself.
    void showAt(int width) {
        m_window->resize(width, 120);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        settleLayout();
    }
    // Runs the pending events, then lays out from the outside in: the header needs its new size
    // from the window before it can divide that among its rows. Without this, geometry read right
    // after a change could be old.
    void settleLayout() {
        QApplication::processEvents();
        m_window->layout()->activate();
        m_header->layout()->activate();
    }
    // The visible widgets of a row, left to right.
    static QList<QWidget*> rowWidgets(QHBoxLayout* row) {
        // Spaces in the row have no widget and are skipped. isHidden() asks whether the widget
        // itself was hidden, so the answer is right even before the window is shown.
        QList<QWidget*> widgets;
        for (int i = 0; i < row->count(); ++i) {
            if (QWidget* widget = row->itemAt(i)->widget(); widget && !widget->isHidden()) {
                widgets.append(widget);
            }
        }
        return widgets;
    }
    // Gives null for a row without a space, so callers assert the result before they use its
    // geometry.
    static QSpacerItem* firstSpacer(QHBoxLayout* row) {
        for (int i = 0; i < row->count(); ++i) {
            if (QSpacerItem* spacer = row->itemAt(i)->spacerItem()) {
                return spacer;
            }
        }
        return nullptr;
    }
    // Picks the four tool buttons out of whichever row holds them in the present form and keeps
    // the order of the layout, so comparing the lists checks both presence and order. The calendar
    // set menu may be null, which matches no widget in a row.
    QList<QWidget*> tools() const {
        QList<QWidget*> widgets;
        for (QWidget* widget :
             rowWidgets(m_header->isOneRow() ? m_header->firstRow() : m_header->secondRow())) {
            if (widget == m_header->calendarSetMenu() || widget == m_header->importButton() ||
                widget == m_header->findATimeButton() || widget == m_header->webCalendarButton()) {
                widgets.append(widget);
            }
        }
        return widgets;
    }
    // A record for 7 January with fixed humidity and wind; the tests vary the temperature and
    // whether the place is a fallback.
    static WeatherInfo weather(double temperature, bool fallback = false) {
        WeatherInfo info;
        info.currentTemp = temperature;
        info.currentHumidity = 60;
        info.currentWind = 2;
        info.todayKey = tokyo(2026, 1, 7, 0);
        info.locationFallback = fallback;
        return info;
    }
    // QIcon has no comparison of its own, so icons are compared by the pixels they draw at 16 by
    // 16.
    static QImage picture(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }
};

TEST_F(ToolbarHeaderTest, OneRowFromTenEightyAndTheSameWidgetsInTwoRowsBelow) {
    showAt(1400);
    EXPECT_TRUE(m_header->isOneRow()) << "before the first measurement";
    // This list of pointers is the reference for the rest of the test: the other forms must show
    // these very widgets, not new ones like them.
    const QList<QWidget*> oneRow = rowWidgets(m_header->firstRow());
    EXPECT_EQ(m_header->secondRow()->count(), 0);
    ASSERT_GE(oneRow.size(), 4);
    EXPECT_EQ(oneRow.first()->objectName(), QStringLiteral("navigationControls"));
    EXPECT_EQ(oneRow.at(1), m_header->title());
    EXPECT_EQ(oneRow.last(), m_header->newEventButton());
    EXPECT_EQ(oneRow.at(oneRow.size() - 2), m_header->viewModePicker());
    const int oneRowHeight = m_header->height();

    // One pixel below the limit, while the window itself keeps its 1400.
    m_header->setToolbarWidth(1079);
    settleLayout();
    EXPECT_FALSE(m_header->isOneRow());
    const QList<QWidget*> first = rowWidgets(m_header->firstRow());
    const QList<QWidget*> second = rowWidgets(m_header->secondRow());
    // The first row must be the beginning of the single row. Together with the next check this
    // shows that the row is cut at one place and nothing is reordered.
    EXPECT_EQ(first, oneRow.mid(0, first.size()));
    EXPECT_EQ(first + second, oneRow) << "the same widgets in the same order";
    EXPECT_EQ(second.first(), m_header->importButton());
    EXPECT_EQ(second.last(), m_header->newEventButton());
    EXPECT_GT(m_header->height(), oneRowHeight);
    // In the second row the picker and New Event sit at the right end after a flexible space.
    EXPECT_EQ(m_header->newEventButton()->geometry().right(), m_header->width() - 1);
    // The test stops here if there is no space, because the next line reads its geometry.
    ASSERT_TRUE(firstSpacer(m_header->secondRow()));
    EXPECT_GE(firstSpacer(m_header->secondRow())->geometry().width(), 8);

    // Exactly at the limit the single row comes back, with the same widgets in the same order.
    m_header->setToolbarWidth(1080);
    settleLayout();
    EXPECT_TRUE(m_header->isOneRow());
    EXPECT_EQ(rowWidgets(m_header->firstRow()), oneRow);
}

TEST_F(ToolbarHeaderTest, TheFormFollowsTheGivenWidthNotTheContent) {
    // Travel mode with a search running and two calendars brings out the optional controls, so the
    // content is about as wide as it gets in these tests.
    m_state->travelModeEnabled = true;
    m_state->backgroundLoading = true;
    m_state->calendars =
        QList<CalendarInfo>{googleCalendar("a@example.com", "1"), googleCalendar("a@example.com", "2")};
    // A minimum of 0 lets the window become narrower than the content.
    EXPECT_EQ(m_header->minimumWidth(), 0);
    showAt(600);
    EXPECT_LE(m_window->minimumSizeHint().width(), 600) << "the header never widens the window";
    EXPECT_EQ(m_header->width(), 600);
}

TEST_F(ToolbarHeaderTest, TheTitleAndTheLoadingIndicatorWithoutAGap) {
    showAt(1400);
    EXPECT_EQ(m_header->title()->text(), QStringLiteral("January 2026"));
    EXPECT_TRUE(m_header->loadingIndicator()->isHidden());
    // The first space of the row is the flexible one after the title. right() is the last pixel
    // inside a rect, so the next item starts at right() + 1 plus the spacing of 12: a title ending
    // at pixel 179 puts it at 192. A hidden indicator that still took up room would move it
    // further.
    QSpacerItem* space = firstSpacer(m_header->firstRow());
    ASSERT_TRUE(space);
    EXPECT_EQ(space->geometry().left(), m_header->title()->geometry().right() + 1 + 12)
        << "the flexible space follows the title directly";

    m_state->isLoading = true;
    settleLayout();
    // Now the indicator has the place right after the title, at the same distance the space had
    // before.
    EXPECT_FALSE(m_header->loadingIndicator()->isHidden());
    EXPECT_EQ(m_header->loadingIndicator()->geometry().left(),
              m_header->title()->geometry().right() + 1 + 12);
    EXPECT_EQ(m_header->loadingIndicator()->width(), 12) << "the indicator at 0.6";

    // 7 January 2026 is a Wednesday, so a week starting on Sunday runs from the 4th to the 10th.
    // The setting is changed before the switch, so the title is read once both are in effect.
    m_state->weekStartsMonday = false;
    m_state->switchViewMode(CalendarViewMode::week);
    EXPECT_EQ(m_header->title()->text(), QStringLiteral("Jan 4, 2026 – Jan 10"));
    m_state->fontScale = 1.5;
    // Asked with far more width than the title needs, so the size is the scaled one and not a
    // shrunk one: 24 pixels at 1.5 make 36.
    EXPECT_EQ(m_header->title()->fittedAt(10000).pixelSize, 36);
    // The language changes while the header is on show; title, buttons, segments and tooltips must
    // follow without a new header.
    LocaleSettings::shared().setSelection(QStringLiteral("ja"));
    EXPECT_EQ(m_header->title()->text(), QStringLiteral("2026年1月4日 〜 1月10日"));
    EXPECT_EQ(m_header->todayButton()->text(), QStringLiteral("今日"));
    EXPECT_EQ(m_header->viewModePicker()->button(4)->text(), QStringLiteral("予定リスト"));
    EXPECT_EQ(m_header->backButton()->toolTip(), QStringLiteral("戻る（長押しで履歴）"));
}

TEST_F(ToolbarHeaderTest, TheTitleShrinksToSixTenthsBeforeItElides) {
    ShrinkingTitleLabel label;
    QFont font = QApplication::font();
    // With 30 pixels the limit of six tenths is a whole number, 18.
    font.setPixelSize(30);
    label.setTitleFont(font);
    label.setText(QStringLiteral("December 2026"));
    const int full = label.sizeHint().width();

    EXPECT_EQ(label.fittedAt(full).pixelSize, 30);
    EXPECT_EQ(label.fittedAt(full).text, label.text());
    // Three quarters of the width can be reached above the limit, so the text stays whole and the
    // size ends up between 18 and 30.
    const ShrinkingTitleLabel::Fitted shrunk = label.fittedAt(full * 3 / 4);
    EXPECT_LT(shrunk.pixelSize, 30);
    EXPECT_GE(shrunk.pixelSize, 18);
    EXPECT_EQ(shrunk.text, label.text()) << "shrunk, not cut";
    // A third of the width is less than six tenths, so even the smallest size is too wide. The
    // size stops at 18 and the text is cut, ending in an ellipsis (U+2026).
    const ShrinkingTitleLabel::Fitted cut = label.fittedAt(full / 3);
    EXPECT_EQ(cut.pixelSize, 18);
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026))) << cut.text.toStdString();
    // A label that asks for no minimum width can be squeezed by the layout, which is what makes it
    // shrink at all.
    EXPECT_EQ(label.minimumSizeHint().width(), 0);
}

TEST_F(ToolbarHeaderTest, ThePickerAsksForTheSwitchOnceAndFollowsTheState) {
    showAt(1400);
    SegmentedPicker* picker = m_header->viewModePicker();
    EXPECT_EQ(picker->selectedTag(), toRaw(CalendarViewMode::month));
    EXPECT_GE(picker->width(), 240);
    int segments = 0;
    // Adds up what the labels need. The picker may be 240 to 320 wide, and wider than that just
    // when this sum is larger.
    for (qsizetype i = 0; i < picker->count(); ++i) {
        segments += picker->button(i)->sizeHint().width();
    }
    EXPECT_LE(picker->width(), std::max(320, segments)) << "wider only for labels that need it";
    // The length of the history serves as a counter of switches: a click that asked twice would
    // add two entries.
    const qsizetype entries = m_state->navHistory.size();

    QTest::mouseClick(picker->button(1), Qt::LeftButton);
    EXPECT_EQ(m_state->viewMode.value(), CalendarViewMode::week);
    EXPECT_EQ(m_state->navHistory.size(), entries + 1) << "one switch";
    // Clicking the segment already selected must not add a page, nor clear the selection.
    QTest::mouseClick(picker->button(1), Qt::LeftButton);
    EXPECT_EQ(m_state->navHistory.size(), entries + 1) << "the mode on show changes nothing";
    EXPECT_EQ(picker->selectedTag(), toRaw(CalendarViewMode::week));

    // This change comes from the state and not from a click, and the picker has to follow it.
    m_state->goBack();
    EXPECT_EQ(picker->selectedTag(), toRaw(CalendarViewMode::month));

    // A crowded row takes its room from the title, never from the segments' labels.
    m_state->travelModeEnabled = true;
    // Together with travel mode and the weather chip, the running search makes the row too full
    // for 1100 pixels.
    m_state->backgroundLoading = true;
    m_state->weather = weather(20);
    m_window->resize(1100, 120);
    settleLayout();
    // Each segment keeps at least the width its label asks for, while the title ends up narrower
    // than its own wish.
    for (qsizetype i = 0; i < picker->count(); ++i) {
        EXPECT_GE(picker->button(i)->width(), picker->button(i)->sizeHint().width()) << i;
    }
    EXPECT_LT(m_header->title()->width(), m_header->title()->sizeHint().width());
}

TEST_F(ToolbarHeaderTest, NewEventOpensTheSelectedDayAndTheToolsTheirSheets) {
    showAt(1400);
    // The anchor stays on the 7th, so the two dates can be told apart in the next check.
    m_state->selectedDate = tokyo(2026, 1, 20);
    QTest::mouseClick(m_header->newEventButton(), Qt::LeftButton);
    EXPECT_EQ(m_newEvents, QList<QDateTime>{tokyo(2026, 1, 20)}) << "the selected day, not the anchor";
    EXPECT_EQ(m_header->newEventButton()->toolTip(), QStringLiteral("New Event"));

    QTest::mouseClick(m_header->importButton(), Qt::LeftButton);
    // The import sheet is opened through the state, unlike the two tools after it, which call back
    // to the owner of the header.
    EXPECT_TRUE(m_state->showImportSheet.value());
    QTest::mouseClick(m_header->findATimeButton(), Qt::LeftButton);
    EXPECT_EQ(m_slotFinderOpenings, 1);
    QTest::mouseClick(m_header->webCalendarButton(), Qt::LeftButton);
    EXPECT_EQ(m_webCalendarOpenings, 1);

    // In month view a step keeps the day of the month: 7 January goes to 7 February, and two steps
    // back cross the year to 7 December 2025.
    QTest::mouseClick(m_header->nextButton(), Qt::LeftButton);
    EXPECT_EQ(m_state->anchorDate.value(), tokyo(2026, 2, 7));
    QTest::mouseClick(m_header->previousButton(), Qt::LeftButton);
    QTest::mouseClick(m_header->previousButton(), Qt::LeftButton);
    EXPECT_EQ(m_state->anchorDate.value(), tokyo(2025, 12, 7));
}

TEST_F(ToolbarHeaderTest, ToolOrderWithOneAndTwoCalendars) {
    // With a single calendar there is nothing to choose a set from, so the menu doesn't exist at
    // all and its accessor gives null.
    m_state->calendars = QList<CalendarInfo>{googleCalendar("a@example.com", "1")};
    showAt(1400);
    EXPECT_FALSE(m_header->calendarSetMenu());
    EXPECT_EQ(tools(), (QList<QWidget*>{m_header->importButton(), m_header->findATimeButton(),
                                        m_header->webCalendarButton()}));

    m_state->calendars =
        QList<CalendarInfo>{googleCalendar("a@example.com", "1"), googleCalendar("a@example.com", "2")};
    // The menu must appear as soon as the second calendar arrives, with no layout pass in between.
    ASSERT_TRUE(m_header->calendarSetMenu());
    EXPECT_EQ(tools(), (QList<QWidget*>{m_header->calendarSetMenu(), m_header->importButton(),
                                        m_header->findATimeButton(), m_header->webCalendarButton()}));
    m_header->setToolbarWidth(900);
    EXPECT_EQ(tools().first(), m_header->calendarSetMenu()) << "first in the second row too";

    // Without calendars the menu goes away again. The header is still in its two-row form, so
    // tools() reads the second row.
    m_state->calendars = QList<CalendarInfo>{};
    EXPECT_FALSE(m_header->calendarSetMenu());
    EXPECT_EQ(tools().first(), m_header->importButton());
}

// History A, B, C, D: the four months from January 2026.
TEST_F(ToolbarHeaderTest, HistoryMenusListTheEntriesNearestFirstAndJump) {
    showAt(1400);
    // Sends aboutToShow by hand and then reads the actions, so the list is brought up to date
    // without opening a popup that would wait for input.
    const auto menuTexts = [](QToolButton* button) {
        QMetaObject::invokeMethod(button->menu(), "aboutToShow");
        QStringList texts;
        for (QAction* action : button->menu()->actions()) {
            texts.append(action->text());
        }
        return texts;
    };
    EXPECT_FALSE(m_header->backButton()->isEnabled());
    EXPECT_FALSE(m_header->forwardButton()->isEnabled());
    EXPECT_TRUE(menuTexts(m_header->backButton()).isEmpty());
    // Three steps forward from January leave four entries with April on show.
    for (int step = 0; step < 3; ++step) {
        m_state->stepPeriod(1);
    }
    const QString a = QStringLiteral("Month・January 2026"), b = QStringLiteral("Month・February 2026"),
                  c = QStringLiteral("Month・March 2026"), d = QStringLiteral("Month・April 2026");
    // The page on show isn't listed. The nearest one comes first, so the back menu runs from March
    // down to January.
    EXPECT_EQ(menuTexts(m_header->backButton()), (QStringList{c, b, a}));
    EXPECT_FALSE(m_header->forwardButton()->isEnabled());

    QTest::mouseClick(m_header->backButton(), Qt::LeftButton);
    EXPECT_EQ(m_header->title()->text(), QStringLiteral("March 2026"));
    EXPECT_EQ(menuTexts(m_header->backButton()), (QStringList{b, a}));
    EXPECT_EQ(menuTexts(m_header->forwardButton()), QStringList{d});

    // The last entry is the furthest away, so this jumps three pages from the newest end of the
    // history to its start in one go, past February.
    m_header->backButton()->menu()->actions().last()->trigger();  // A
    EXPECT_EQ(m_state->navIndex, 0);
    EXPECT_EQ(m_header->title()->text(), QStringLiteral("January 2026"));
    EXPECT_FALSE(m_header->backButton()->isEnabled());
    // Nearest first holds in the forward menu as well, which here means February, March, April.
    EXPECT_EQ(menuTexts(m_header->forwardButton()), (QStringList{b, c, d}));
    EXPECT_EQ(m_state->navHistory.size(), 4) << "moving in the history keeps its entries";
}

// Right to left the earlier periods and pages lie to the right: the buttons trade places in the layout,
// and previous and back show the glyphs that next and forward show left to right, so each arrow points
// the way it moves; they turn back with the direction.
TEST_F(ToolbarHeaderTest, ArrowsPointTheWayTheyMoveInBothDirections) {
    showAt(1200);
    const auto glyph = [](QToolButton* button) { return button->icon().pixmap(QSize(16, 16)).toImage(); };
    // Positions are taken relative to the window, because x() alone is relative to a button's own
    // parent.
    const auto x = [this](QWidget* widget) { return widget->mapTo(m_window.get(), QPoint(0, 0)).x(); };
    const QImage previous = glyph(m_header->previousButton());
    const QImage next = glyph(m_header->nextButton());
    const QImage back = glyph(m_header->backButton());
    const QImage forward = glyph(m_header->forwardButton());
    // If the two glyphs looked the same, the comparisons after the change of direction would prove
    // nothing.
    ASSERT_NE(previous, next);
    ASSERT_NE(back, forward);

    // Set on the window and inherited by the header and its buttons, as when the whole application
    // runs right to left.
    m_window->setLayoutDirection(Qt::RightToLeft);
    settleLayout();
    // previous now lies to the right of next, and back to the right of forward.
    EXPECT_GT(x(m_header->previousButton()), x(m_header->nextButton()));
    EXPECT_GT(x(m_header->backButton()), x(m_header->forwardButton()));
    EXPECT_EQ(glyph(m_header->previousButton()), next);
    EXPECT_EQ(glyph(m_header->nextButton()), previous);
    EXPECT_EQ(glyph(m_header->backButton()), forward);
    EXPECT_EQ(glyph(m_header->forwardButton()), back);

    // Back to the first direction, to see that the glyphs are chosen anew and not swapped once for
    // good.
    m_window->setLayoutDirection(Qt::LeftToRight);
    settleLayout();
    EXPECT_EQ(glyph(m_header->previousButton()), previous);
    EXPECT_EQ(glyph(m_header->backButton()), back);
}

TEST_F(ToolbarHeaderTest, PressAndHoldOpensTheMenuOnlyOnAnEnabledButton) {
    showAt(1400);
    // One step gives back a single entry to list and leaves forward with none.
    m_state->stepPeriod(1);
    ASSERT_FALSE(m_header->forwardButton()->isEnabled());
    // With this mode a click goes back, and the menu opens after the button has been held for a
    // while.
    EXPECT_EQ(m_header->backButton()->popupMode(), QToolButton::DelayedPopup);

    QTest::mousePress(m_header->forwardButton(), Qt::LeftButton);
    // Waits for the style's own delay and 300 ms more, so a menu that was going to open would be
    // there by now.
    QTest::qWait(QApplication::style()->styleHint(QStyle::SH_ToolButton_PopupDelay) + 300);
    EXPECT_FALSE(QApplication::activePopupWidget()) << "a disabled button opens no menu";
    QTest::mouseRelease(m_header->forwardButton(), Qt::LeftButton);

    QStringList shown;
    // An open menu can keep control in an event loop of its own, so the code after the press might
    // not run until it closes. The timer must therefore be started first: every 20 ms it looks for
    // a popup, notes its entries, closes it and stops itself.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions()) {
                shown.append(action->text());
            }
            menu->close();
            closer.stop();
        }
    });
    closer.start();
    QTest::mousePress(m_header->backButton(), Qt::LeftButton);
    // A stopped timer means that the menu was seen and closed; if none appears, the wait gives up
    // after kTestPatienceMs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.isActive(); }, kTestPatienceMs));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Month・January 2026")});
    // A click would have gone back to January.
    EXPECT_EQ(m_header->title()->text(), QStringLiteral("February 2026")) << "holding is not a click";
}

TEST_F(ToolbarHeaderTest, BackgroundControlsOnlyInTravelMode) {
    showAt(1400);
    // The casts give the three different pointers one type, which the list in this loop needs.
    for (QWidget* control : {static_cast<QWidget*>(m_header->likeButton()),
                             static_cast<QWidget*>(m_header->refreshBackgroundButton()),
                             static_cast<QWidget*>(m_header->backgroundNotice())}) {
        EXPECT_TRUE(control->isHidden()) << control->objectName().toStdString();
    }
    m_state->travelModeEnabled = true;
    EXPECT_FALSE(m_header->likeButton()->isHidden());
    EXPECT_FALSE(m_header->refreshBackgroundButton()->isHidden());
    // Travel mode alone shows the two buttons; the notice and the spinner also need a running
    // search.
    EXPECT_TRUE(m_header->backgroundNotice()->isHidden()) << "no search running";
    EXPECT_TRUE(m_header->refreshSpinner()->isHidden());
    // The outlined heart in the muted colour stands for a background not yet liked.
    EXPECT_EQ(picture(m_header->likeButton()->icon()),
              picture(QIcon(symbolPixmap(QStringLiteral("heart"), 16, mutedTextColor(m_header)))));

    settleLayout();  // the switch's own background task
    // Drops what switching on travel mode has logged, so the next check sees the click's request
    // and nothing else.
    m_subsystems.calls.clear();
    QTest::mouseClick(m_header->refreshBackgroundButton(), Qt::LeftButton);
    // One request, and a forced one.
    EXPECT_EQ(m_subsystems.calls, QStringList{QStringLiteral("refreshAutoBackground force=yes")});

    m_state->backgroundLoading = true;
    // While a search runs the button is disabled, so no second search can be asked for from here.
    EXPECT_FALSE(m_header->refreshBackgroundButton()->isEnabled());
    EXPECT_FALSE(m_header->refreshSpinner()->isHidden());
    EXPECT_FALSE(m_header->backgroundNotice()->isHidden());
    EXPECT_EQ(m_header->backgroundNotice()->text(), QStringLiteral("Looking for a background…"));
    // Doubling the scale must leave the notice at 11 pixels.
    m_state->fontScale = 2;
    EXPECT_EQ(m_header->backgroundNotice()->font().pixelSize(), 11) << "the notice does not scale";

    // The like still works while a search runs, and the heart follows the state.
    m_state->currentAutoTags = {QStringLiteral("beach")};
    QTest::mouseClick(m_header->likeButton(), Qt::LeftButton);
    // Liking stores the tags of the background on show, here the single tag set above.
    EXPECT_EQ(m_state->likedBackgroundTags.value(), QStringList{QStringLiteral("beach")});
    EXPECT_EQ(picture(m_header->likeButton()->icon()),
              picture(QIcon(symbolPixmap(QStringLiteral("heart.fill"), 16,
                                         namedColor(NamedColor::systemPink, m_header)))));
    // Clearing the flag brings back the outlined heart, though the liked tag stays stored.
    m_state->currentBackgroundLiked = false;  // a new background
    EXPECT_EQ(picture(m_header->likeButton()->icon()),
              picture(QIcon(symbolPixmap(QStringLiteral("heart"), 16, mutedTextColor(m_header)))));

    // When the search ends the button works again and the notice goes, while travel mode is still
    // on.
    m_state->backgroundLoading = false;
    EXPECT_TRUE(m_header->refreshBackgroundButton()->isEnabled());
    EXPECT_TRUE(m_header->backgroundNotice()->isHidden());
    m_state->travelModeEnabled = false;
    EXPECT_TRUE(m_header->likeButton()->isHidden());
    EXPECT_TRUE(m_header->refreshBackgroundButton()->isHidden());
}

TEST_F(ToolbarHeaderTest, TheWeatherChipBySettingAndRecord) {
    showAt(1400);
    WeatherChip* chip = m_header->weather();
    EXPECT_TRUE(chip->isHidden()) << "no record yet";

    // 21.6 is rounded to the nearest degree and shown as 22°.
    m_state->weather = weather(21.6);
    EXPECT_FALSE(chip->isHidden());
    EXPECT_EQ(chip->texts()->temperature, QStringLiteral("22°"));
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Weather for your location (current, high/low, humidity)"));
    EXPECT_GT(chip->width(), 0);

    // The same temperature with the fallback flag: the tooltip has to say that the place isn't the
    // user's own.
    m_state->weather = weather(21.6, true);
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Location unavailable: showing the weather for Tokyo"));
    LocaleSettings::shared().setSelection(QStringLiteral("ja"));
    EXPECT_EQ(chip->toolTip(), QStringLiteral("位置情報を取得できないため、東京の天気を表示しています"));
    // Back to English before the remaining checks.
    LocaleSettings::shared().setSelection(QStringLiteral("en"));

    // The record is set again after the setting is turned off, so what hides the chip is the
    // setting and not a missing record.
    m_state->showWeather = false;
    m_state->weather = weather(21.6);  // as the menu bar's weather keeps it
    EXPECT_TRUE(chip->isHidden()) << "the setting off hides a present record";
    m_state->showWeather = true;
    EXPECT_FALSE(chip->isHidden());
    // The record is there but its temperature is not a number, which hides the chip just as having
    // no record does.
    m_state->weather = weather(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(chip->isHidden()) << "no chip without a temperature";
}

TEST_F(ToolbarHeaderTest, StockChipsGiveWayAsTheHeaderNarrowsAndOpenTheChart) {
    // Six quotes, one more than the widget shows at most.
    QList<StockQuote> quotes;
    for (const char* symbol : {"AAPL", "MSFT", "GOOG", "AMZN", "NVDA", "TSLA"}) {
        quotes.append({QString::fromLatin1(symbol),
                       QStringLiteral("Smith & Sons ") + QString::fromLatin1(symbol), 105, 100,
                       QStringLiteral("USD")});
    }
    m_state->stocks = quotes;
    showAt(2400);
    StocksWidget* stocks = m_header->stocks();
    // Quotes alone don't bring out the chips; the setting has to be on as well.
    EXPECT_TRUE(stocks->isHidden()) << "the setting is off";
    m_state->showStocks = true;
    settleLayout();
    EXPECT_FALSE(stocks->isHidden());
    EXPECT_EQ(stocks->shownChipCount(), 5) << "never more than five";
    EXPECT_EQ(stocks->toolTip(), QStringLiteral("Stocks (change from yesterday). Click for a chart."));

    // Chips count from 0, so the middle of chip 2 is the third symbol, GOOG.
    QTest::mouseClick(stocks, Qt::LeftButton, {}, stocks->chipRect(2).center().toPoint());
    EXPECT_EQ(m_state->chartSymbol.value(), QStringLiteral("GOOG"));

    // Narrowing the window gives the chips up one by one, down to none.
    QList<int> counts;
    // 171 widths in steps of 10 pixels, laid out anew each time. Larger steps could jump over a
    // count that holds for a short range.
    for (int width = 2400; width >= 700; width -= 10) {
        m_window->resize(width, 120);
        settleLayout();
        // Notes a count when it differs from the last one, so a chip that came back while the
        // window narrowed would show up as an extra number.
        if (counts.isEmpty() || counts.last() != stocks->shownChipCount()) {
            counts.append(stocks->shownChipCount());
        }
    }
    EXPECT_EQ(counts, (QList<int>{5, 4, 3, 2, 1, 0}));
    // With no chip left there is nothing to point at, so the tooltip is empty too.
    EXPECT_TRUE(stocks->toolTip().isEmpty());

    // An empty list hides the widget although the setting is still on.
    m_state->stocks = QList<StockQuote>{};
    EXPECT_TRUE(stocks->isHidden());
}

}  // namespace

}  // namespace toolbar_header_test
