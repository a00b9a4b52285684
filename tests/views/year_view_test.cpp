// The year of small months over a loaded state: the months and their grids, dots only in a day's own
// month, today's circle, the hover highlight, clicks on days and month names, and a short window.
#include "views/year/year_view.h"
#include "views/week_fixture.h"

#include "views/style/app_palette.h"

namespace year_view_test {

namespace {

class YearViewTest : public WeekFixture {
protected:
    void showYear() {
        loadState(tokyo(2024, 3, 6, 12));
        m_state->viewMode = CalendarViewMode::year;
        m_state->loadYearEventDays(true);
        settle();
        m_year = std::make_unique<YearView>(
            *m_state, [this](const QDateTime& day) { m_days.append(day); },
            [this](const QDateTime& month) { m_monthsOpened.append(month); });
        m_year->setPalette(appPalette(ColorScheme::light));
        m_year->resize(1000, 900);
        m_year->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_year.get()));
    }
    [[nodiscard]] MiniMonth& month(int number) const { return *m_year->months()[number - 1]; }
    [[nodiscard]] static int indexOf(const MiniMonth& month, const QDateTime& day) {
        return int(month.values().days.indexOf(day));
    }
    [[nodiscard]] static QColor pixelAt(MiniMonth& month, const QPointF& at) {
        return month.grab().toImage().pixelColor(at.toPoint());
    }

    std::unique_ptr<YearView> m_year;
    QList<QDateTime> m_days;
    QList<QDateTime> m_monthsOpened;
};

TEST_F(YearViewTest, TwelveMonthsInRowsOfThreeWithSixWeeksEach) {
    showYear();
    ASSERT_EQ(m_year->months().size(), 12);
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(month(m).values().month, tokyo(2024, m, 1));
        EXPECT_EQ(month(m).values().days.size(), 42);
    }
    EXPECT_LT(month(1).x(), month(2).x());
    EXPECT_EQ(month(1).y(), month(3).y());
    EXPECT_LT(month(3).y(), month(4).y()) << "April begins the second row";
    EXPECT_EQ(month(3).values().days.first(), tokyo(2024, 2, 26)) << "Monday first";
    EXPECT_TRUE(month(3).values().isCurrentMonth);
    EXPECT_FALSE(month(4).values().isCurrentMonth);

    m_state->weekStartsMonday = false;
    drainEvents();
    EXPECT_EQ(month(3).values().days.first(), tokyo(2024, 2, 25));
}

TEST_F(YearViewTest, DotsOnlyInTheirOwnMonthAndTodaysCircle) {
    // May's grid begins on Monday 29 April; April's runs to 12 May.
    addTimed(QStringLiteral("Review"), tokyo(2024, 4, 29, 10), tokyo(2024, 4, 29, 11));
    addTimed(QStringLiteral("Kickoff"), tokyo(2024, 5, 2, 10), tokyo(2024, 5, 2, 11));
    showYear();
    // The light accent is a strong blue; the card and the numbers around are grey or dark.
    const auto isAccent = [](const QColor& c) { return c.blue() - c.red() > 60; };
    const int inApril = indexOf(month(4), tokyo(2024, 4, 29));
    const int inMay = indexOf(month(5), tokyo(2024, 4, 29));
    ASSERT_GE(inMay, 0);
    EXPECT_TRUE(month(4).values().marked[inApril]);
    EXPECT_FALSE(month(5).values().marked[inMay]);
    EXPECT_TRUE(isAccent(pixelAt(month(4), month(4).dotCenter(inApril))));
    EXPECT_FALSE(isAccent(pixelAt(month(5), month(5).dotCenter(inMay))));
    // 2 May the other way round.
    EXPECT_TRUE(isAccent(pixelAt(month(5), month(5).dotCenter(indexOf(month(5), tokyo(2024, 5, 2))))));
    EXPECT_FALSE(isAccent(pixelAt(month(4), month(4).dotCenter(indexOf(month(4), tokyo(2024, 5, 2))))));
    EXPECT_FALSE(month(4).values().marked[indexOf(month(4), tokyo(2024, 4, 28))]);

    // Today (4 March) is circled in March and in February's trailing days too.
    for (const int m : {2, 3}) {
        const int today = indexOf(month(m), tokyo(2024, 3, 4));
        ASSERT_EQ(month(m).values().today, today);
        const QPointF centre = month(m).dayCenter(today);
        EXPECT_TRUE(isAccent(pixelAt(month(m), centre + QPointF(6, 0)))) << m;
    }
}

TEST_F(YearViewTest, ClicksOpenTheDayOrTheMonth) {
    showYear();
    MiniMonth& march = month(3);
    QTest::mouseClick(&march, Qt::LeftButton, Qt::NoModifier, march.titleRect().center().toPoint());
    EXPECT_EQ(m_monthsOpened, QList<QDateTime>{tokyo(2024, 3, 1)});

    const int fifteenth = indexOf(march, tokyo(2024, 3, 15));
    QTest::mouseClick(&march, Qt::LeftButton, Qt::NoModifier, march.dayCenter(fifteenth).toPoint());
    // A leading day of the next month opens that date.
    QTest::mouseClick(&march, Qt::LeftButton, Qt::NoModifier, march.dayCenter(41).toPoint());
    // Exactly on the grid's right and bottom edges: the last cell.
    const QRectF grid = march.gridRect();
    time_grid_test::press(march, QPointF(grid.right(), grid.bottom()));
    EXPECT_EQ(m_days, (QList<QDateTime>{tokyo(2024, 3, 15), tokyo(2024, 4, 7), tokyo(2024, 4, 7)}));
}

// Right to left each small month runs leftwards from its right edge: the week's first day in the rightmost
// column, today circled there, and a press there selects that day. The months themselves follow the
// grid layout's mirroring (January at the top right).
TEST_F(YearViewTest, RightToLeftTheMonthsStartTheirWeeksAtTheRight) {
    showYear();
    m_year->setLayoutDirection(Qt::RightToLeft);
    drainEvents();
    EXPECT_GT(month(1).x(), month(2).x());
    MiniMonth& march = month(3);
    const QRectF grid = march.gridRect();
    const double cellWidth = grid.width() / 7;
    const double rowHeight = grid.height() / 6;
    // Today, Monday 4 March, opens the second week.
    const auto isAccent = [](const QColor& c) { return c.blue() - c.red() > 60; };
    const QPointF todayCentre(grid.right() - cellWidth / 2, grid.top() + 1.4 * rowHeight);
    EXPECT_TRUE(isAccent(pixelAt(march, todayCentre + QPointF(6, 0))));
    EXPECT_FALSE(isAccent(pixelAt(march, QPointF(grid.left() + cellWidth / 2 + 6, todayCentre.y()))));

    time_grid_test::press(march, QPointF(grid.right() - 2, grid.top() + 2));
    time_grid_test::press(march, QPointF(grid.left() + 2, grid.top() + 2));
    EXPECT_EQ(m_days, (QList<QDateTime>{tokyo(2024, 2, 26), tokyo(2024, 3, 3)}));
}

TEST_F(YearViewTest, TheDayUnderThePointerIsHighlightedButNotToday) {
    showYear();
    MiniMonth& march = month(3);
    const int twelfth = indexOf(march, tokyo(2024, 3, 12));
    const QPointF corner = march.dayCenter(twelfth) + QPointF(-march.gridRect().width() / 7 / 2 + 5, 0);
    const QColor before = pixelAt(march, corner);
    time_grid_test::moveTo(march, march.dayCenter(twelfth), Qt::NoButton);
    EXPECT_EQ(march.hoveredIndex(), twelfth);
    EXPECT_EQ(march.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_NE(pixelAt(march, corner), before) << "the cell is tinted";

    const int today = indexOf(march, tokyo(2024, 3, 4));
    time_grid_test::moveTo(march, march.dayCenter(today), Qt::NoButton);
    EXPECT_EQ(march.hoveredIndex(), today);
    const QPointF todayCorner = march.dayCenter(today) + QPointF(-march.gridRect().width() / 7 / 2 + 5, 0);
    EXPECT_EQ(pixelAt(march, todayCorner), before) << "today shows no highlight";

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&march, &leave);
    EXPECT_FALSE(march.hoveredIndex().has_value());
    EXPECT_NE(march.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(YearViewTest, AShortWindowShrinksTheGridsInsteadOfGrowing) {
    showYear();
    EXPECT_NEAR(month(1).gridRect().height(), 6 * 21, 0.5) << "a tall window: the full grid";
    EXPECT_LT(m_year->minimumSizeHint().height(), 420) << m_year->minimumSizeHint().height();
    m_year->resize(1000, 420);
    drainEvents();
    EXPECT_LE(m_year->height(), 420);
    EXPECT_LT(month(1).gridRect().height(), 6 * 21);
    EXPECT_GT(month(1).gridRect().height(), 0);
    EXPECT_LE(month(1).cardRect().bottom(), month(1).height());
}

}  // namespace

}  // namespace year_view_test
