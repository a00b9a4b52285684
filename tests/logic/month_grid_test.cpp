// The grid days of a month and a year, the chip limit of a month cell, the cell under a point and the
// rounded temperatures of a cell, with the application time zone pinned to Tokyo.
#include "logic/month_grid.h"
#include "support/locale_scopes.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace month_grid_test {

namespace {

QDateTime tokyo(int year, int month, int day, int hour = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone("Asia/Tokyo")).toUTC();
}

class MonthGridTest : public ::testing::Test {
protected:
    ApplicationTimeZone m_zone{QStringLiteral("Asia/Tokyo")};
};

TEST_F(MonthGridTest, SixWeeksFromTheWeekOfTheFirst) {
    struct Case {
        const char* name;
        QDateTime anchor;
        bool monday;
        QDateTime first;
    };
    const Case cases[] = {
        // 1 February 2026 is a Sunday: the four weeks of February and two of March.
        {"February from its 1st, Sunday start", tokyo(2026, 2, 17, 23), false, tokyo(2026, 2, 1)},
        {"February from 26 January, Monday start", tokyo(2026, 2, 1), true, tokyo(2026, 1, 26)},
        {"the 1st on a Monday with the Monday start", tokyo(2024, 4, 30), true, tokyo(2024, 4, 1)},
        {"the 1st on a Saturday, Sunday start", tokyo(2026, 8, 31, 23), false, tokyo(2026, 7, 26)},
    };
    for (const Case& c : cases) {
        const QList<QDateTime> days = monthGridDays(c.anchor, c.monday);
        ASSERT_EQ(days.size(), kMonthGridDays) << c.name;
        EXPECT_EQ(days.first(), c.first) << c.name;
        for (int k = 1; k < days.size(); ++k) {
            EXPECT_EQ(days[k].toTimeZone(QTimeZone("Asia/Tokyo")).time(), QTime(0, 0)) << c.name;
            EXPECT_EQ(days[k - 1]
                          .toTimeZone(QTimeZone("Asia/Tokyo"))
                          .date()
                          .daysTo(days[k].toTimeZone(QTimeZone("Asia/Tokyo")).date()),
                      1)
                << c.name;
        }
    }
    const QList<QDateTime> february = monthGridDays(tokyo(2026, 2, 10), false);
    EXPECT_EQ(february[28], tokyo(2026, 3, 1)) << "the fifth row begins with March";
    EXPECT_EQ(february.last(), tokyo(2026, 3, 14));
}

TEST_F(MonthGridTest, DaysFollowTheApplicationZoneAcrossClockChanges) {
    ApplicationTimeZone berlin(QStringLiteral("Europe/Berlin"));
    const QTimeZone zone("Europe/Berlin");
    const QList<QDateTime> days = monthGridDays(QDateTime(QDate(2025, 3, 15), QTime(12, 0), zone), true);
    ASSERT_EQ(days.size(), kMonthGridDays);
    EXPECT_EQ(days.first(), QDateTime(QDate(2025, 2, 24), QTime(0, 0), zone).toUTC());
    for (const QDateTime& day : days) {
        EXPECT_EQ(day.toTimeZone(zone).time(), QTime(0, 0)) << day.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(MonthGridTest, TheYearRunsJanuaryToDecember) {
    const QList<QDateTime> months = yearMonths(tokyo(2026, 7, 9, 15));
    ASSERT_EQ(months.size(), 12);
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(months[m], tokyo(2026, m + 1, 1));
    }
    // The first hours of a year in Tokyo are still the year before in UTC.
    EXPECT_EQ(yearMonths(tokyo(2026, 1, 1, 5)).first(), tokyo(2026, 1, 1));
}

TEST_F(MonthGridTest, ColumnsNameTheirWeekdays) {
    const int mondayFirst[] = {Qt::Monday, Qt::Tuesday,  Qt::Wednesday, Qt::Thursday,
                               Qt::Friday, Qt::Saturday, Qt::Sunday};
    const int sundayFirst[] = {Qt::Sunday,   Qt::Monday, Qt::Tuesday, Qt::Wednesday,
                               Qt::Thursday, Qt::Friday, Qt::Saturday};
    for (int column = 0; column < 7; ++column) {
        EXPECT_EQ(weekdayOfColumn(column, true), mondayFirst[column]) << column;
        EXPECT_EQ(weekdayOfColumn(column, false), sundayFirst[column]) << column;
    }
}

TEST(MonthChips, LimitAndMoreLine) {
    struct Case {
        double rowHeight;
        double scale;
        int events;
        int limit;
        MonthCellChips chips;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {100, 1, 3, 3, {3, 0}},  // (100 - 24 - 8) / 19 = 3.58
        {100, 1, 4, 3, {2, 2}},  // the last chip's place goes to the more line
        {100, 1, 0, 3, {0, 0}},   {40, 1, 1, 1, {1, 0}},
        {40, 1, 2, 1, {1, 1}},                               // never fewer than one chip
        {10, 1, 5, 1, {1, 4}},                               // a row too low for one chip
        {89, 1, 9, 3, {2, 7}},                               // 57 / 19 = 3 exactly
        {88.9, 1, 9, 2, {1, 8}},  {100, 1.5, 9, 1, {1, 8}},  // (100 - 36 - 8) / 28.5 = 1.96
        {200, 1.5, 9, 5, {4, 5}}, {nan, 1, 2, 1, {1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(monthChipLimit(c.rowHeight, c.scale), c.limit) << c.rowHeight << " x" << c.scale;
        EXPECT_EQ(monthCellChips(c.events, c.rowHeight, c.scale), c.chips)
            << c.rowHeight << " x" << c.scale << " with " << c.events;
    }
}

TEST(GridCells, PointsMapToCellsAndEdgesClampInside) {
    const QSizeF size(700, 126);  // cells of 100 × 21
    struct Case {
        QPointF point;
        int index;
    };
    const Case cases[] = {
        {{0, 0}, 0},    {{99.9, 20.9}, 0}, {{100, 0}, 1}, {{350, 50}, 2 * 7 + 3}, {{700, 0}, 6},
        {{0, 126}, 35}, {{700, 126}, 41},  {{-5, -5}, 0}, {{900, 300}, 41},       {{699.99, 125.99}, 41},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gridCellAt(c.point, size, 7, 6), c.index) << c.point.x() << "," << c.point.y();
    }
    EXPECT_EQ(gridCellAt({5, 5}, QSizeF(0, 0), 7, 6), 0) << "an empty grid";
}

// Right to left the first column is the rightmost; a point maps back to the cell drawn under it.
TEST(GridCells, RightToLeftGridsStartAtTheRight) {
    const CellGrid ltr{QRectF(10, 20, 700, 126)};
    const CellGrid rtl{QRectF(10, 20, 700, 126), kWeekColumns, kGridWeeks, true};
    EXPECT_EQ(rtl.cell(0), QRectF(610, 20, 100, 21));
    EXPECT_EQ(rtl.cell(6), QRectF(10, 20, 100, 21));
    EXPECT_EQ(rtl.cell(7 + 2), QRectF(410, 41, 100, 21));
    for (int i = 0; i < kMonthGridDays; ++i) {
        EXPECT_EQ(rtl.cellAt(rtl.cell(i).center()), i);
        EXPECT_EQ(ltr.cellAt(ltr.cell(i).center()), i);
        EXPECT_EQ(rtl.cell(i).left(), 10 + 710 - ltr.cell(i).right()) << i;  // mirrored in the area
    }
    // Edges belong to the nearest cell as left to right: x 710 is the first column's right edge.
    EXPECT_EQ(rtl.cellAt({710, 20}), 0);
    EXPECT_EQ(rtl.cellAt({10, 146}), 41);
    EXPECT_EQ(rtl.cellAt({610, 20}), 0) << "a cell's left edge is its own";
    EXPECT_EQ(rtl.cellAt({609.9, 20}), 1);
}

TEST(CellWeather, TemperaturesRoundHalvesAwayFromZero) {
    EXPECT_EQ(temperatureRangeText(12.5, -0.5), QStringLiteral("13°/-1°"));
    EXPECT_EQ(temperatureRangeText(12, 5), QStringLiteral("12°/5°"));
    EXPECT_EQ(temperatureRangeText(0.4, -0.4), QStringLiteral("0°/0°")) << "no minus zero";
    EXPECT_EQ(temperatureRangeText(-2.5, -7.49), QStringLiteral("-3°/-7°"));
    EXPECT_FALSE(temperatureRangeText(std::numeric_limits<double>::quiet_NaN(), 3).has_value());
    EXPECT_FALSE(temperatureRangeText(3, std::numeric_limits<double>::infinity()).has_value());
    EXPECT_FALSE(temperatureRangeText(1e12, 3).has_value());
}

}  // namespace

}  // namespace month_grid_test
