// The month grid over a loaded state: what each cell holds, the picture (probed where the pixels carry
// meaning), and every gesture: clicks, double clicks, menus, the hover card and drops.
#include "month_fixture.h"
#include "support/patience.h"

#include "logic/series_rule_move.h"
#include "views/hover/event_hover_preview.h"
#include "views/style/app_palette.h"
#include "views/style/named_colors.h"

#include <QAction>
#include <QCryptographicHash>
#include <QCursor>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>

namespace month_view_test {

namespace {

QColor over(const QColor& top, double alpha, const QColor& bottom) {
    return QColor::fromRgbF(float(top.redF() * alpha + bottom.redF() * (1 - alpha)),
                            float(top.greenF() * alpha + bottom.greenF() * (1 - alpha)),
                            float(top.blueF() * alpha + bottom.blueF() * (1 - alpha)));
}

void expectNear(const QColor& actual, const QColor& expected, int tolerance, const char* what) {
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << what;
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << what;
}

class MonthViewTest : public MonthFixture {
protected:
    QImage picture() const {
        const QImage image = m_month->grab().toImage().convertToFormat(QImage::Format_RGB32);
        image.save(QCoreApplication::applicationDirPath() + QStringLiteral("/month-view.png"));
        return image;
    }
    // The first column right of `from` in the row whose pixel is dark (text on a pale chip).
    static int firstDarkColumn(const QImage& image, int from, int to, int top, int bottom) {
        for (int x = from; x < to; ++x) {
            for (int y = top; y <= bottom; ++y) {
                const QColor c = image.pixelColor(x, y);
                if (std::min({c.red(), c.green(), c.blue()}) < 110) {
                    return x;
                }
            }
        }
        return -1;
    }
};

TEST_F(MonthViewTest, SixWeeksOfCellsWithTheDayIndexsEventsInItsOrder) {
    addTimed(QStringLiteral("Late"), tokyo(2024, 3, 5, 18), tokyo(2024, 3, 5, 19));
    addTimed(QStringLiteral("Early"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 10));
    addAllDay(QStringLiteral("Trip"), QDate(2024, 3, 5), QDate(2024, 3, 7));
    addLocal(QStringLiteral("Overnight"), tokyo(2024, 3, 7, 22), tokyo(2024, 3, 8, 2));
    showMonth();

    const QList<MonthView::Cell>& cells = m_month->cells();
    ASSERT_EQ(cells.size(), 42);
    EXPECT_EQ(cells.first().day, tokyo(2024, 2, 26)) << "the Monday before the 1st";
    EXPECT_FALSE(cells.first().inMonth);
    EXPECT_TRUE(cells[cellOf(tokyo(2024, 3, 31))].inMonth);
    EXPECT_FALSE(cells.last().inMonth);
    EXPECT_TRUE(cells[cellOf(tokyo(2024, 3, 4))].isToday);
    EXPECT_EQ(titlesOn(tokyo(2024, 3, 5)), (QStringList{"Trip", "Early", "Late"})) << "all-day first";
    EXPECT_EQ(titlesOn(tokyo(2024, 3, 6)), (QStringList{"Trip"})) << "one chip on each day it covers";
    EXPECT_EQ(titlesOn(tokyo(2024, 3, 8)), (QStringList{"Overnight"}));
    const EventChipInfo& overnight = m_month->cells()[cellOf(tokyo(2024, 3, 8))].chips.first();
    EXPECT_EQ(overnight.timeText, QStringLiteral("10:00\u202FPM")) << "its own start on every day";

    // The first weekday moves the grid.
    m_state->weekStartsMonday = false;
    drainEvents();
    EXPECT_EQ(m_month->cells().first().day, tokyo(2024, 2, 25));
}

TEST_F(MonthViewTest, ChipsAsFarAsTheyFitThenHowManyMore) {
    for (int i = 0; i < 6; ++i) {
        addTimed(QStringLiteral("Busy %1").arg(i), tokyo(2024, 3, 13, 9 + i), tokyo(2024, 3, 13, 10 + i));
    }
    showMonth();
    const int busy = cellOf(tokyo(2024, 3, 13));
    m_month->resize(1000, 16 + 28 + 6 * 100);  // rows of 100: three chips fit
    EXPECT_DOUBLE_EQ(m_month->rowHeight(), 100);
    EXPECT_EQ(m_month->chipsShown(busy), (MonthCellChips{2, 4}));
    // The hidden chips are not hit; the more line is, and a click on it opens the day in the day view.
    EXPECT_EQ(m_month->hitTest(m_month->chipRect(busy, 1).center()), (MonthView::Hit{busy, 1}));
    EXPECT_EQ(m_month->hitTest(m_month->chipRect(busy, 2).center()),
              (MonthView::Hit{busy, std::nullopt, true}));

    using namespace time_grid_test;
    press(*m_month, m_month->chipRect(busy, 2).center());
    release(*m_month, m_month->chipRect(busy, 2).center());
    EXPECT_EQ(m_state->viewMode.value(), CalendarViewMode::day);
    EXPECT_EQ(m_state->anchorDate.value(), tokyo(2024, 3, 13));
    EXPECT_EQ(m_state->selectedDate.value(), tokyo(2024, 3, 13));
    EXPECT_TRUE(m_selected.isEmpty()) << "not a selection of the day";

    m_month->resize(1000, 16 + 28 + 6 * 40);
    EXPECT_EQ(m_month->chipsShown(busy), (MonthCellChips{1, 5})) << "one chip even where none fits";
}

TEST_F(MonthViewTest, PixelProbesOnALightTheme) {
    addAllDay(QStringLiteral("Holiday"), QDate(2024, 3, 20), QDate(2024, 3, 21));
    addTimed(QStringLiteral("Alpha"), tokyo(2024, 3, 13, 9), tokyo(2024, 3, 13, 10));
    addTimed(QStringLiteral("Alpha"), tokyo(2024, 3, 14, 11, 30), tokyo(2024, 3, 14, 12));
    m_work.backgroundColorHex = QStringLiteral("#4285F4");
    loadState(tokyo(2024, 3, 6, 12));
    m_state->themeId = QStringLiteral("github-light");  // a white background
    m_state->selectedDate = tokyo(2024, 2, 28);         // a day of the month before
    m_month = std::make_unique<MonthView>(*m_state, nullptr, nullptr, nullptr);
    m_month->setPalette(appPalette(ColorScheme::light));
    m_month->resize(1000, 760);
    const QColor accent = appPalette(ColorScheme::light).color(QPalette::Highlight);
    const QColor blue(0x42, 0x85, 0xF4);
    const QColor white(Qt::white);

    QImage image = picture();
    const QColor plain = image.pixelColor(freePoint(tokyo(2024, 3, 12)).toPoint());
    // Shaded neighbouring days, and the selection tinted also in the neighbouring month.
    expectNear(image.pixelColor(freePoint(tokyo(2024, 4, 2)).toPoint()),
               over(namedColor(NamedColor::secondaryLabel, ColorScheme::light), 0.04, plain), 2,
               "a day of April is shaded");
    expectNear(image.pixelColor(freePoint(tokyo(2024, 2, 28)).toPoint()), over(accent, 0.12, plain), 2,
               "the selected day of February");
    // Today's number on an accent circle: the circle's edge, left of the number.
    const QRectF today = m_month->cellRect(cellOf(tokyo(2024, 3, 4)));
    expectNear(image.pixelColor(QPoint(int(today.right() - 4 - 17), int(today.top() + 4 + 10))), accent, 3,
               "today's circle");

    // An all-day chip is 34 % of the way to the event colour, a timed one 20 %; probed right of their
    // titles, where the chip shows only its fill.
    ASSERT_EQ(m_month->cells()[cellOf(tokyo(2024, 3, 20))].chips.first().color, blue);
    const auto fillAt = [&](const QImage& picture, const QDateTime& day) {
        const QRectF chip = m_month->chipRect(cellOf(day), 0);
        return picture.pixelColor(QPoint(int(chip.right() - 10), int(chip.center().y())));
    };
    expectNear(fillAt(image, tokyo(2024, 3, 20)), over(blue, 0.34, white), 2, "all-day chip");
    expectNear(fillAt(image, tokyo(2024, 3, 13)), over(blue, 0.2, white), 2, "timed chip");

    // The titles of timed chips start at one x, whatever the width of their times.
    const QRectF nine = m_month->chipRect(cellOf(tokyo(2024, 3, 13)), 0);
    const QRectF half = m_month->chipRect(cellOf(tokyo(2024, 3, 14)), 0);
    const double timeEnd = 5 + eventChipTimeWidth(1) + 1;
    const int nineTitle = firstDarkColumn(image, int(nine.left() + timeEnd), int(nine.right()),
                                          int(nine.top() + 2), int(nine.bottom() - 2));
    const int halfTitle = firstDarkColumn(image, int(half.left() + timeEnd), int(half.right()),
                                          int(half.top() + 2), int(half.bottom() - 2));
    ASSERT_GE(nineTitle, 0);
    // "9:00 AM" is a digit narrower than "11:30 AM"; the cells' left edges lie at fractions of a pixel.
    EXPECT_NEAR(nineTitle - nine.left(), halfTitle - half.left(), 1);

    // The item opacity makes the whole chip half transparent over its cell.
    m_state->itemOpacity = 0.5;
    m_month->reload();
    image = picture();
    expectNear(fillAt(image, tokyo(2024, 3, 13)), over(over(blue, 0.2, white), 0.5, plain), 2,
               "timed chip at opacity 0.5");
    expectNear(fillAt(image, tokyo(2024, 3, 20)), over(over(blue, 0.34, white), 0.5, plain), 2,
               "all-day chip at opacity 0.5");
}

TEST_F(MonthViewTest, TheDragPictureIsTheChip150Wide) {
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    showMonth();
    const EventChipInfo& chip = m_month->cells()[cellOf(tokyo(2024, 3, 5))].chips.first();
    const EventChip painter({QColor(Qt::white), 1, 1, 1.5}, m_month.get());
    const QImage drawn = painter.picture(chip, 150, 1).toImage();
    EXPECT_EQ(drawn.size(), QSize(150, 24)) << "16 points at the text scale";
    const QColor fill = drawn.pixelColor(140, 12);
    expectNear(fill, painter.fillColor(chip), 1, "the chip's fill");
    EXPECT_EQ(drawn.pixelColor(149, 0).alpha(), 0) << "rounded corners stay clear";

    std::unique_ptr<QMimeData> data(MonthView::dragData(chip.event));
    EXPECT_TRUE(data->hasFormat(QStringLiteral("text/plain")));
    EXPECT_EQ(data->text(), chip.event.eventKey());
}

TEST_F(MonthViewTest, ClicksSelectCreateAndOpen) {
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    showMonth();
    using namespace time_grid_test;

    press(*m_month, freePoint(tokyo(2024, 3, 7)));
    release(*m_month, freePoint(tokyo(2024, 3, 7)));
    EXPECT_EQ(m_selected, QList<QDateTime>{tokyo(2024, 3, 7)});

    doubleClick(*m_month, freePoint(tokyo(2024, 4, 2)));
    EXPECT_EQ(m_created, QList<QDateTime>{tokyo(2024, 4, 2)}) << "a neighbouring month's day too";
    EXPECT_EQ(m_selected.last(), tokyo(2024, 4, 2)) << "its first click selected the day";

    const qsizetype selections = m_selected.size();
    press(*m_month, chipCentre(tokyo(2024, 3, 5), QStringLiteral("Standup")));
    release(*m_month, chipCentre(tokyo(2024, 3, 5), QStringLiteral("Standup")));
    EXPECT_EQ(m_selected.size(), selections) << "a single click on a chip does nothing";
    EXPECT_TRUE(m_opened.isEmpty());

    doubleClick(*m_month, chipCentre(tokyo(2024, 3, 5), QStringLiteral("Standup")));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.first().summary, QStringLiteral("Standup"));
    EXPECT_EQ(m_created.size(), 1) << "opening creates nothing";

    // Outside the grid (the weekday row) nothing answers.
    doubleClick(*m_month, m_month->headerRect().center());
    EXPECT_EQ(m_created.size(), 1);
}

TEST_F(MonthViewTest, TheChipsMenuAndTheCellsMenu) {
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    showMonth();
    time_grid_test::contextMenu(*m_month, chipCentre(tokyo(2024, 3, 5), QStringLiteral("Standup")).toPoint());
    auto* menu = m_month->findChild<QMenu*>(QStringLiteral("eventMenu"));
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (const QAction* action : menu->actions()) {
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(titles, (QStringList{"Open", "-", "Duplicate", "Copy to next week", "Copy to next day", "-",
                                   "Delete"}));
    menu->actions().first()->trigger();
    menu->close();
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.first().summary, QStringLiteral("Standup"));
    drainEvents();

    time_grid_test::contextMenu(*m_month, freePoint(tokyo(2024, 3, 9)).toPoint());
    auto* cellMenu = m_month->findChild<QMenu*>(QStringLiteral("cellMenu"));
    ASSERT_NE(cellMenu, nullptr);
    ASSERT_EQ(cellMenu->actions().size(), 1);
    EXPECT_EQ(cellMenu->actions().first()->text(), QStringLiteral("Create an event on this day"));
    cellMenu->actions().first()->trigger();
    cellMenu->close();
    EXPECT_EQ(m_created, QList<QDateTime>{tokyo(2024, 3, 9)});
}

TEST_F(MonthViewTest, TheHoverCardFollowsThePointerAndTheChipBrightens) {
    EventHoverPreview::shared().pointerPosition = [] { return QPoint(300, 300); };
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    showMonth();
    const QPointF chip = chipCentre(tokyo(2024, 3, 5), QStringLiteral("Standup"));
    const QRectF rect = m_month->chipRect(cellOf(tokyo(2024, 3, 5)), 0);
    const QPoint probe(int(rect.right() - 10), int(rect.center().y()));
    const QColor before = m_month->grab().toImage().pixelColor(probe);

    time_grid_test::moveTo(*m_month, chip, Qt::NoButton);
    EventHoverPreview& preview = EventHoverPreview::shared();
    EXPECT_TRUE(preview.isWaiting());
    const QColor lit = m_month->grab().toImage().pixelColor(probe);
    EXPECT_NEAR(lit.red(), std::min(255, before.red() + 15), 2);
    EXPECT_NEAR(lit.green(), std::min(255, before.green() + 15), 2);
    passHoverDelays();
    ASSERT_TRUE(preview.isPanelVisible());

    time_grid_test::moveTo(*m_month, freePoint(tokyo(2024, 3, 5)), Qt::NoButton);
    EXPECT_TRUE(preview.isHiding() || !preview.isPanelVisible());
    EXPECT_EQ(m_month->grab().toImage().pixelColor(probe), before);

    time_grid_test::moveTo(*m_month, chip, Qt::NoButton);
    passHoverDelays();
    ASSERT_TRUE(preview.isPanelVisible());
    m_month->hide();
    passHoverDelays();
    EXPECT_FALSE(preview.isPanelVisible()) << "leaving the month hides the card";
    EventHoverPreview::shared().pointerPosition = [] { return QCursor::pos(); };
}

class MonthDropTest : public MonthFixture {
protected:
    // A drop of the data on the day's free space; whether the view took it.
    bool drop(const QMimeData& data, const QDateTime& day) { return dropAt(data, freePoint(day)); }
    bool dropAt(const QMimeData& data, const QPointF& at) {
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_month.get(), &enter);
        m_enterAccepted = enter.isAccepted();
        m_highlighted = m_month->dropTarget();
        QDropEvent dropped(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_month.get(), &dropped);
        EXPECT_FALSE(m_month->dropTarget().has_value()) << "the highlight goes with the drop";
        return dropped.isAccepted();
    }
    bool m_enterAccepted = false;
    std::optional<int> m_highlighted;
};

TEST_F(MonthDropTest, AChipsKeyMovesTheEventToTheDayOnTheServer) {
    const QString standup =
        addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    showMonth();
    const CalendarEvent event = m_month->cells()[cellOf(tokyo(2024, 3, 5))].chips.first().event;
    std::unique_ptr<QMimeData> data(MonthView::dragData(event));
    mark();
    EXPECT_TRUE(drop(*data, tokyo(2024, 3, 8)));
    EXPECT_TRUE(m_enterAccepted);
    EXPECT_EQ(m_highlighted, cellOf(tokyo(2024, 3, 8)));
    drainEvents();
    EXPECT_EQ(titlesOn(tokyo(2024, 3, 8)), QStringList{"Standup"}) << "shown on its new day at once";
    EXPECT_TRUE(titlesOn(tokyo(2024, 3, 5)).isEmpty());
    settle();
    EXPECT_EQ(storedTimes(standup), std::make_pair(tokyo(2024, 3, 8, 9), tokyo(2024, 3, 8, 9, 30)));

    // Onto its own day: nothing is written.
    mark();
    std::unique_ptr<QMimeData> again(MonthView::dragData(*loaded(*m_state, QStringLiteral("Standup"))));
    drop(*again, tokyo(2024, 3, 8));
    settle();
    EXPECT_TRUE(writesSinceMark().isEmpty()) << writesSinceMark().join(" | ").toStdString();
}

// Right to left the week runs leftwards from the right edge, as in Qt's own calendar: the week's first day
// is the rightmost cell, today's circle is drawn there, and a chip dropped there moves its event to that
// day, the one under the pointer.
TEST_F(MonthDropTest, RightToLeftTheWeekStartsAtTheRightAndDropsLandUnderThePointer) {
    const QString standup =
        addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    showMonth();
    m_month->setPalette(appPalette(ColorScheme::light));
    m_month->setLayoutDirection(Qt::RightToLeft);
    drainEvents();
    // Below the padding (8) and the weekday row (28), six rows of seven; the week of Monday 4 March
    // (today) is the second row.
    const double columnWidth = (m_month->width() - 16) / 7.0;
    const double rowHeight = (m_month->height() - 16 - 28) / 6.0;
    const double rowTop = 8 + 28 + rowHeight;
    const double rightmostLeft = m_month->width() - 8 - columnWidth;
    // The number's circle stands at the cell's trailing side, now its left.
    const QImage image = m_month->grab().toImage().convertToFormat(QImage::Format_RGB32);
    expectNear(image.pixelColor(QPoint(int(rightmostLeft + 4 + 3), int(rowTop + 4 + 10))),
               appPalette(ColorScheme::light).color(QPalette::Highlight), 3, "today's circle");

    const CalendarEvent event = m_month->cells()[cellOf(tokyo(2024, 3, 5))].chips.first().event;
    std::unique_ptr<QMimeData> data(MonthView::dragData(event));
    EXPECT_TRUE(dropAt(*data, QPointF(m_month->width() - 8 - 12, rowTop + rowHeight - 8)));
    EXPECT_EQ(m_highlighted, cellOf(tokyo(2024, 3, 4)));
    settle();
    EXPECT_EQ(storedTimes(standup), std::make_pair(tokyo(2024, 3, 4, 9), tokyo(2024, 3, 4, 9, 30)));
}

TEST_F(MonthDropTest, TextThatIsNoKeyAndFileDragsAreRefused) {
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    showMonth();
    mark();
    QMimeData text;
    text.setText(QStringLiteral("a@example.com::a@example.com::no-such-event"));
    EXPECT_FALSE(drop(text, tokyo(2024, 3, 8)));
    EXPECT_TRUE(m_enterAccepted) << "text is welcome until it is read";
    EXPECT_TRUE(m_highlighted.has_value());

    // A file manager's drag carries the path as text too.
    QMimeData files;
    const CalendarEvent event = m_month->cells()[cellOf(tokyo(2024, 3, 5))].chips.first().event;
    files.setText(event.eventKey());
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/agenda.pdf"))});
    EXPECT_FALSE(drop(files, tokyo(2024, 3, 8)));
    EXPECT_FALSE(m_enterAccepted);
    EXPECT_FALSE(m_highlighted.has_value());

    settle();
    EXPECT_TRUE(writesSinceMark().isEmpty());
    EXPECT_EQ(titlesOn(tokyo(2024, 3, 5)), QStringList{"Standup"});
}

TEST_F(MonthDropTest, AnOccurrenceOfARepeatingEventWaitsForTheScope) {
    addWeeklySeries(QStringLiteral("Asia/Tokyo"), QStringLiteral("2024-03-04T09:00:00"),
                    QStringLiteral("2024-03-04T10:00:00"), {"RRULE:FREQ=WEEKLY;COUNT=4"});
    showMonth();
    mark();
    const CalendarEvent second = m_month->cells()[cellOf(tokyo(2024, 3, 11))].chips.first().event;
    std::unique_ptr<QMimeData> data(MonthView::dragData(second));
    EXPECT_TRUE(drop(*data, tokyo(2024, 3, 13)));
    ASSERT_TRUE(m_state->pendingDragMove->has_value());
    EXPECT_EQ(m_state->pendingDragMove.value()->draft.start, tokyo(2024, 3, 13, 9));
    EXPECT_TRUE(writesSinceMark().isEmpty()) << "nothing is written before the answer";
    awaitTask(m_state->cancelPendingDragMove());
}

// A monthly series on the second Saturday, its chip of 9 March dropped on Friday the 8th with "All
// events", on the server and in the local calendar: each month's occurrence goes to the Friday before its
// second Saturday (7 June, before the 8th; not the second Friday, the 14th).
TEST_F(MonthDropTest, ASecondSaturdayDroppedOnTheFridayBeforeMovesEveryMonthsOccurrence) {
    addSecondSaturdays(QStringLiteral("Club"), false);
    addSecondSaturdays(QStringLiteral("Local club"), true);
    showMonth();
    for (const bool local : {false, true}) {
        const QString summary = local ? QStringLiteral("Local club") : QStringLiteral("Club");
        SCOPED_TRACE(summary.toStdString());
        const int cell = cellOf(tokyo(2024, 3, 9));
        const auto chip =
            std::find_if(m_month->cells()[cell].chips.cbegin(), m_month->cells()[cell].chips.cend(),
                         [&](const EventChipInfo& info) { return info.event.summary == summary; });
        ASSERT_NE(chip, m_month->cells()[cell].chips.cend());
        std::unique_ptr<QMimeData> data(MonthView::dragData(chip->event));
        EXPECT_TRUE(drop(*data, tokyo(2024, 3, 8)));
        expectEveryMonthOnTheFridayBefore(summary, local);
        drainEvents();
        EXPECT_TRUE(titlesOn(tokyo(2024, 3, 8)).contains(summary));
    }
}

// A repeating event as Google keeps it and as Outlook writes it into the local calendar (its zone by
// Windows name, Outlook's weekday with BYSETPOS), from 19:00 to 20:00 in Tokyo.
struct OtherProgramsSeries {
    QString googleRule;
    QString outlookRule;
    QDate first;
};

QByteArray outlookFile(const QString& summary, const OtherProgramsSeries& series) {
    const QByteArray day = series.first.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    return "BEGIN:VCALENDAR\r\nPRODID:-//Microsoft Corporation//Outlook 16.0 MIMEDIR//EN\r\nVERSION:2.0\r\n"
           "BEGIN:VTIMEZONE\r\nTZID:Tokyo Standard Time\r\nBEGIN:STANDARD\r\nDTSTART:16010101T000000\r\n"
           "TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
           "BEGIN:VEVENT\r\nCLASS:PUBLIC\r\nDTSTART;TZID=\"Tokyo Standard Time\":" +
           day + "T190000\r\nDTEND;TZID=\"Tokyo Standard Time\":" + day + "T200000\r\n" +
           series.outlookRule.toLatin1() + "\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:" + summary.toUtf8() +
           "\r\nUID:040000008200E00074C5B7101A82E0080000" +
           QCryptographicHash::hash(summary.toUtf8(), QCryptographicHash::Md5).toHex().toUpper() +
           "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Series by weekday place dropped in the month view on the server and in the local calendar, answered
// for all events or from then on. Where every occurrence as many days on would put two into a month that
// held one (the Monday after the 4th Friday of February 2027 is 1 March, beside March's own on the 29th; the
// Wednesday after the 4th Tuesday of February is 1 March where February ends on that Tuesday), a series of
// one a month dropped within the dragged one's month goes to the place of that day in every month (the 4th
// Monday, 28 December 2026, for the twelve 4th Fridays from October 2026; the 4th Monday 9 days after the
// 3rd Saturday); a drop into another month, or a series of two a month, writes nothing and the user reads
// which month would hold two. Every other drop writes a series that puts each occurrence as many days on:
// COUNT kept, Outlook's second and fourth Tuesday as its BYDAY twin moves, the first Monday and Wednesday on
// the days after them (8 December 2026, not the first Tuesday, the 1st). Dates of the month follow the same
// rule.
TEST_F(MonthDropTest, AWeekdayPlaceMovesOnlyWhereEveryMonthHasADayForItsOccurrence) {
    // The refusal of a move that would put two meetings of 19:00 into the month of `visitorTo`.
    const auto twoInAMonth = [](const QDate& visitorFrom, const QDate& visitorTo, const QDate& ownFrom,
                                const QDate& ownTo) {
        SeriesRules::MoveRefusalReason why{SeriesRules::MoveRefusalReason::Kind::crowded, {}, 0, {}};
        const QTime time(19, 0);
        why.crowding = {QDate(visitorTo.year(), visitorTo.month(), 1),
                        false,
                        {visitorFrom, time},
                        {visitorTo, time},
                        {ownFrom, time},
                        {ownTo, time}};
        return why;
    };
    const OtherProgramsSeries fourthFriday{"RRULE:FREQ=MONTHLY;BYDAY=4FR;COUNT=12",
                                           "RRULE:FREQ=MONTHLY;COUNT=12;BYDAY=FR;BYSETPOS=4",
                                           {2026, 10, 23}};
    const OtherProgramsSeries secondAndFourthTuesday{
        "RRULE:FREQ=MONTHLY;BYDAY=2TU,4TU", "RRULE:FREQ=MONTHLY;BYDAY=TU;BYSETPOS=2,4", {2026, 10, 13}};
    const OtherProgramsSeries firstMondayAndWednesday{
        "RRULE:FREQ=MONTHLY;BYDAY=1MO,1WE", "RRULE:FREQ=MONTHLY;BYDAY=1MO,1WE", {2026, 10, 5}};
    const OtherProgramsSeries thirtieth{
        "RRULE:FREQ=MONTHLY;BYMONTHDAY=30", "RRULE:FREQ=MONTHLY;BYMONTHDAY=30", {2026, 10, 30}};
    const OtherProgramsSeries fifteenth{
        "RRULE:FREQ=MONTHLY;BYMONTHDAY=15", "RRULE:FREQ=MONTHLY;BYMONTHDAY=15", {2026, 10, 15}};
    const OtherProgramsSeries first{"RRULE:FREQ=MONTHLY", "RRULE:FREQ=MONTHLY;BYMONTHDAY=1", {2026, 10, 1}};
    const OtherProgramsSeries thirdSaturday{"RRULE:FREQ=MONTHLY;BYDAY=3SA;COUNT=30",
                                            "RRULE:FREQ=MONTHLY;COUNT=30;BYDAY=SA;BYSETPOS=3",
                                            {2025, 2, 15}};
    const struct {
        const char* name;
        OtherProgramsSeries series;
        QDate dragged;
        QDate dropped;
        RepeatScope scope;
        QStringList written;  // the parts of the rule written; none where the move is refused
        QList<QDate> shown;   // days of December 2026 it shows on afterwards
        SeriesRules::MoveRefusalReason refused = {};  // why, where it is refused
    } rows[] = {
        {"4th Friday, to the Monday after in December, the 4th",
         fourthFriday,
         {2026, 12, 25},
         {2026, 12, 28},
         RepeatScope::allEvents,
         {"BYDAY=4MO", "COUNT=12"},
         {{2026, 12, 28}}},
        {"4th Friday, to the Monday after in February, from then on",
         fourthFriday,
         {2027, 2, 26},
         {2027, 3, 1},
         RepeatScope::thisAndFollowing,
         {},
         {{2026, 12, 25}},
         twoInAMonth({2027, 2, 26}, {2027, 3, 1}, {2027, 3, 26}, {2027, 3, 29})},
        {"4th Friday, to the Thursday before",
         fourthFriday,
         {2026, 12, 25},
         {2026, 12, 24},
         RepeatScope::allEvents,
         {"BYDAY=TH;BYMONTHDAY=21,22,23,24,25,26,27", "COUNT=12"},
         {{2026, 12, 24}}},
        {"2nd and 4th Tuesday, to the Monday before",
         secondAndFourthTuesday,
         {2026, 12, 22},
         {2026, 12, 21},
         RepeatScope::allEvents,
         {"BYDAY=MO;BYMONTHDAY=7,8,9,10,11,12,13,21,22,23,24,25,26,27"},
         {{2026, 12, 7}, {2026, 12, 21}}},
        {"2nd and 4th Tuesday, to the Wednesday after",
         secondAndFourthTuesday,
         {2026, 12, 22},
         {2026, 12, 23},
         RepeatScope::allEvents,
         {},
         {{2026, 12, 8}, {2026, 12, 22}},
         twoInAMonth({2034, 2, 28}, {2034, 3, 1}, {2034, 3, 14}, {2034, 3, 15})},
        {"1st Monday and Wednesday, to the day after",
         firstMondayAndWednesday,
         {2026, 12, 7},
         {2026, 12, 8},
         RepeatScope::allEvents,
         {"BYDAY=TU,TH;BYMONTHDAY=2,3,4,5,6,7,8"},
         {{2026, 12, 3}, {2026, 12, 8}}},
        // Dates of the month: the 30th of November to 1 December beside December's own on the 31st; from
        // then on, 30 April 2027 to 1 May beside May's.
        {"the 30th, to the 31st",
         thirtieth,
         {2026, 12, 30},
         {2026, 12, 31},
         RepeatScope::allEvents,
         {},
         {{2026, 12, 30}},
         twoInAMonth({2026, 11, 30}, {2026, 12, 1}, {2026, 12, 30}, {2026, 12, 31})},
        {"the 30th, to the 31st, from then on",
         thirtieth,
         {2026, 12, 30},
         {2026, 12, 31},
         RepeatScope::thisAndFollowing,
         {},
         {{2026, 12, 30}},
         twoInAMonth({2027, 4, 30}, {2027, 5, 1}, {2027, 5, 30}, {2027, 5, 31})},
        {"the 15th, to the day before",
         fifteenth,
         {2026, 12, 15},
         {2026, 12, 14},
         RepeatScope::allEvents,
         {"BYMONTHDAY=14"},
         {{2026, 12, 14}}},
        {"the 1st, to the day before: every month's last day",
         first,
         {2026, 12, 1},
         {2026, 11, 30},
         RepeatScope::allEvents,
         {"BYMONTHDAY=-1"},
         {{2026, 12, 31}}},
        // 9 days after the 3rd Saturday of February 2026 is 2 March, beside March's own on the 30th; 28
        // December is that month's 4th Monday (and its last): the 4th, counted as the 3rd Saturday is.
        {"3rd Saturday, to the Monday 9 days later, the 4th",
         thirdSaturday,
         {2026, 12, 19},
         {2026, 12, 28},
         RepeatScope::allEvents,
         {"BYDAY=4MO", "COUNT=30"},
         {{2026, 12, 28}}},
    };
    int index = 0;
    for (const auto& row : rows) {
        for (const bool local : {false, true}) {
            const QString summary =
                QStringLiteral("Series %1 %2").arg(++index).arg(local ? "local" : "Google");
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(row.name, summary).toStdString());
            if (local) {
                putFile(m_local.id, summary + QStringLiteral(".ics"), outlookFile(summary, row.series));
            } else {
                const QString day = row.series.first.toString(Qt::ISODate);
                m_google.addEvent(
                    kA, kA,
                    QJsonObject{
                        {"summary", summary},
                        {"start", QJsonObject{{"dateTime", day + "T19:00:00"}, {"timeZone", "Asia/Tokyo"}}},
                        {"end", QJsonObject{{"dateTime", day + "T20:00:00"}, {"timeZone", "Asia/Tokyo"}}},
                        {"recurrence", QJsonArray{row.series.googleRule}}});
            }
            const QString rulesBefore = heldRules(summary, local);
            showMonth(QDateTime(row.dragged, QTime(12, 0), QTimeZone("Asia/Tokyo")));
            const int cell = cellOf(tokyo(row.dragged.year(), row.dragged.month(), row.dragged.day()));
            const auto chip =
                std::find_if(m_month->cells()[cell].chips.cbegin(), m_month->cells()[cell].chips.cend(),
                             [&](const EventChipInfo& info) { return info.event.summary == summary; });
            ASSERT_NE(chip, m_month->cells()[cell].chips.cend());
            std::unique_ptr<QMimeData> data(MonthView::dragData(chip->event));
            mark();
            EXPECT_TRUE(drop(*data, tokyo(row.dropped.year(), row.dropped.month(), row.dropped.day())));
            ASSERT_TRUE(m_state->pendingDragMove->has_value());
            EXPECT_EQ(awaitTask(m_state->commitPendingDragMove(row.scope)), !row.written.isEmpty());
            settle();
            const QString held =
                heldRules(summary, local).remove(QStringLiteral("\r\n ")).remove(QStringLiteral("\n "));
            if (row.written.isEmpty()) {
                ASSERT_TRUE(m_state->errorMessage->has_value());
                EXPECT_EQ(m_state->errorMessage->value(),
                          SeriesRules::SeriesMoveRefusal(row.refused).description());
                EXPECT_EQ(heldRules(summary, local), rulesBefore) << "nothing written";
                for (const QString& request : writesSinceMark()) {
                    EXPECT_TRUE(request.startsWith(QLatin1String("GET "))) << request.toStdString();
                }
            } else {
                EXPECT_FALSE(m_state->errorMessage->has_value())
                    << m_state->errorMessage->value_or(QString()).toStdString();
                for (const QString& part : row.written) {
                    EXPECT_TRUE(held.contains(part)) << held.toStdString();
                }
            }
            showMonth(tokyo(2026, 12, 9, 12));
            drainEvents();
            QList<QDate> days;
            for (const MonthView::Cell& shownCell : m_month->cells()) {
                const bool there =
                    std::any_of(shownCell.chips.cbegin(), shownCell.chips.cend(),
                                [&](const EventChipInfo& info) { return info.event.summary == summary; });
                if (there && shownCell.day.toTimeZone(QTimeZone("Asia/Tokyo")).date().month() == 12) {
                    days.append(shownCell.day.toTimeZone(QTimeZone("Asia/Tokyo")).date());
                }
            }
            EXPECT_EQ(days, row.shown);
        }
    }
}

// Series of the local calendar with a rule of hours or minutes, or with clock hours or days of the month,
// their occurrence of Wednesday 13 March dropped on Thursday the 14th with "All events": clock hours move
// with the days they belong to, and the days of the month as far as the dropped one. Beside a weekly rule, a
// rule whose days never come (the 30th of February; the month's last day, which libical's walk of minutes
// passes over) is kept as written and the weekly one moves; a rule of
// every minute of 9 o'clock from 2015, more starts than a walk of the rules takes, and the 13th and 31st,
// whose 31sts would go into the next month, are refused with the reason and nothing is written.
TEST_F(MonthDropTest, ASeriesOfHoursOrMinutesMovesOrIsRefusedAtOnce) {
    const struct {
        const char* name;
        const char* start;
        QStringList rules;
        QStringList written;                          // rule lines written; none where the move is refused
        QList<int> shown;                             // days of March it shows on afterwards
        SeriesRules::MoveRefusalReason refused = {};  // why, where it is refused
    } rows[] = {
        {"weekly beside hours of the 30th of February",
         "20240306T190000",
         {"RRULE:FREQ=WEEKLY;BYDAY=WE", "RRULE:FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30"},
         {"RRULE:FREQ=WEEKLY;BYDAY=TH", "RRULE:FREQ=HOURLY;BYMONTHDAY=30;BYMONTH=2"},
         {7, 14, 21, 28}},
        {"weekly beside minutes of the month's last day",
         "20240306T190000",
         {"RRULE:FREQ=WEEKLY;BYDAY=WE", "RRULE:FREQ=MINUTELY;BYMONTHDAY=-1"},
         {"RRULE:FREQ=WEEKLY;BYDAY=TH", "RRULE:FREQ=MINUTELY;BYMONTHDAY=-1"},
         {7, 14, 21, 28}},
        {"every minute of 9 o'clock since 2015",
         "20150105T090000",
         {"RRULE:FREQ=MINUTELY;BYHOUR=9"},
         {},
         {},
         {SeriesRules::MoveRefusalReason::Kind::tooManyMeetings}},
        {"weekdays at 9, their hour written",
         "20240304T090000",
         {"RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=9"},
         {"RRULE:FREQ=DAILY;BYHOUR=9;BYDAY=TU,WE,TH,FR,SA"},
         {5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 19, 20, 21, 22, 23, 26, 27, 28, 29, 30}},
        {"Mondays and Wednesdays at 9 and 15",
         "20240304T090000",
         {"RRULE:FREQ=WEEKLY;BYDAY=MO,WE;BYHOUR=9,15"},
         {"RRULE:FREQ=WEEKLY;BYHOUR=9,15;BYDAY=TU,TH"},
         {5, 7, 12, 14, 19, 21, 26, 28}},
        {"the 13th of each month",
         "20240113T190000",
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=13"},
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=14"},
         {14}},
        {"the 13th and the 31st: days past the 31st",
         "20240113T190000",
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=13,31"},
         {},
         {},
         {SeriesRules::MoveRefusalReason::Kind::monthsIntoOtherMonth, {1, 3, 5, 7, 8, 10, 12}}},
    };
    int index = 0;
    for (const auto& row : rows) {
        const QString summary = QStringLiteral("Series %1").arg(++index);
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromLatin1(row.name), summary).toStdString());
        putFile(m_local.id, summary + QStringLiteral(".ics"),
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//Planner//EN\r\nBEGIN:VEVENT\r\nUID:" +
                    summary.toUtf8() +
                    "@example.com\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;TZID=Asia/Tokyo:" + row.start +
                    "\r\nDURATION:PT30M\r\n" + row.rules.join(QStringLiteral("\r\n")).toUtf8() +
                    "\r\nSUMMARY:" + summary.toUtf8() + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        const QString before = heldRules(summary, true);
        showMonth();
        const int cell = cellOf(tokyo(2024, 3, 13));
        const auto chip =
            std::find_if(m_month->cells()[cell].chips.cbegin(), m_month->cells()[cell].chips.cend(),
                         [&](const EventChipInfo& info) { return info.event.summary == summary; });
        ASSERT_NE(chip, m_month->cells()[cell].chips.cend());
        std::unique_ptr<QMimeData> data(MonthView::dragData(chip->event));
        EXPECT_TRUE(drop(*data, tokyo(2024, 3, 14)));
        ASSERT_TRUE(m_state->pendingDragMove->has_value());
        EXPECT_EQ(awaitTask(m_state->commitPendingDragMove(RepeatScope::allEvents)), !row.written.isEmpty());
        settle();
        const QString held = heldRules(summary, true);
        if (row.written.isEmpty()) {
            ASSERT_TRUE(m_state->errorMessage->has_value());
            EXPECT_EQ(m_state->errorMessage->value(),
                      SeriesRules::SeriesMoveRefusal(row.refused).description());
            EXPECT_EQ(held, before) << "nothing written";
            continue;
        }
        EXPECT_FALSE(m_state->errorMessage->has_value())
            << m_state->errorMessage->value_or(QString()).toStdString();
        const QStringList eventLines =
            held.mid(held.indexOf(QStringLiteral("BEGIN:VEVENT"))).split(QStringLiteral("\r\n"));
        EXPECT_EQ(eventLines.filter(QRegularExpression(QStringLiteral("^RRULE:"))), row.written)
            << held.toStdString();
        showMonth();
        drainEvents();
        QList<int> days;
        for (const MonthView::Cell& shownCell : m_month->cells()) {
            const QDate day = shownCell.day.toTimeZone(QTimeZone("Asia/Tokyo")).date();
            if (day.month() == 3 &&
                std::any_of(shownCell.chips.cbegin(), shownCell.chips.cend(),
                            [&](const EventChipInfo& info) { return info.event.summary == summary; })) {
                days.append(day.day());
            }
        }
        EXPECT_EQ(days, row.shown);
    }
}

TEST_F(MonthViewTest, StateChangesArriveOnTheNextTurn) {
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    showMonth();
    m_state->events.modify(
        [](QList<CalendarEvent>& events) { events.first().summary = QStringLiteral("Renamed"); });
    m_state->rebuildDayIndex();
    EXPECT_EQ(titlesOn(tokyo(2024, 3, 5)), QStringList{"Standup"}) << "not in the same turn";
    drainEvents();
    EXPECT_EQ(titlesOn(tokyo(2024, 3, 5)), QStringList{"Renamed"});

    m_state->anchorDate = tokyo(2024, 5, 20);
    drainEvents();
    EXPECT_EQ(m_month->cells().first().day, tokyo(2024, 4, 29));
}

}  // namespace

}  // namespace month_view_test
