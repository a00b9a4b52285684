// The day header strip: its heights, the all-day chips' hit testing and pointer, and the weather.
#include "support/locale_scopes.h"
#include "views/style/app_font.h"
#include "views/style/app_palette.h"
#include "views/time_grid/time_grid_header_view.h"
#include "views/time_grid/time_grid_pane.h"
#include "views/time_grid_test_support.h"

#include <QCoreApplication>
#include <QFontMetricsF>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace time_grid_header_test {

namespace {

using namespace time_grid_test;

// The end is exclusive: day 11 runs from midnight on the 11th to midnight on the 12th and covers
// one column.
CalendarEvent allDay(const char* id, int day) {
    CalendarEvent e = event(id, tokyo(day), tokyo(day + 1));
    e.isAllDay = true;
    return e;
}

TimeGridHeaderView::Column column(int day, QList<CalendarEvent> events = {},
                                  std::optional<TimeGridHeaderView::Weather> weather = std::nullopt) {
    TimeGridHeaderView::Column c;
    c.day = tokyo(day);
    c.weekday = QStringLiteral("Day");
    c.dayNumber = QString::number(day);
    c.allDay = std::move(events);
    c.weather = std::move(weather);
    return c;
}

class TimeGridHeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_header.setPalette(appPalette(ColorScheme::light));
        m_header.resize(56 + 7 * 101, 120);
        m_header.show();
    }

    void setColumns(QList<TimeGridHeaderView::Column> columns) {
        TimeGridHeaderView::Values values;
        values.columns = std::move(columns);
        // The three callbacks are matched by position, so their order has to follow the struct's.
        // openDay is not among them; the test that needs it sets it afterwards.
        values.callbacks = {m_calls.callbacks().openEvent, m_calls.callbacks().contextMenu,
                            m_calls.callbacks().hover};
        // The height is worked out from the new columns at text scale 1 and rounded up, so the
        // last all-day row and its chips lie inside the widget. The width is kept, which lets a
        // test choose its own column width beforehand.
        m_header.resize(m_header.width(), int(std::ceil(TimeGridHeaderView::heightFor(values.columns, 1))));
        m_header.setValues(values);
    }

    InterfaceLanguage m_language{QStringLiteral("en")};
    TimeGridHeaderView m_header;
    Recorder m_calls;
};

TEST_F(TimeGridHeaderTest, HeightsOfTheBandAndTheAllDayArea) {
    EXPECT_GE(TimeGridHeaderView::dayBandHeight(false, 1), 48);
    EXPECT_GE(TimeGridHeaderView::dayBandHeight(true, 1), 64);
    // The band holds the weekday line and the day circle, and grows with the text scale.
    const double weekdayLine = QFontMetricsF(AppFont::pixelFont(22)).height();
    // At scale 2 the sum is at least 61 plus the text line, above the floor of 48, so this checks
    // the growing part of the formula. The line height is measured because it depends on the
    // installed font.
    EXPECT_DOUBLE_EQ(TimeGridHeaderView::dayBandHeight(false, 2), std::max(48.0, 52 + weekdayLine + 1 + 8));
    EXPECT_GT(TimeGridHeaderView::dayBandHeight(true, 2), 64);

    setColumns({});
    EXPECT_EQ(m_header.allDayAreaHeight(), 18 + 8);  // one row even without columns
    const QList<CalendarEvent> six = {allDay("a", 11), allDay("b", 11), allDay("c", 11),
                                      allDay("d", 11), allDay("e", 11), allDay("f", 11)};
    // The fullest day sets the height for the whole strip: six events ask for six rows and get
    // four, 80 points. Without that day the two events on the 10th decide, 44 points.
    setColumns({column(9), column(10, {allDay("x", 10), allDay("y", 10)}), column(11, six)});
    EXPECT_EQ(m_header.allDayAreaHeight(), 4 * 18 + 8);  // at most four rows
    setColumns({column(9), column(10, {allDay("x", 10), allDay("y", 10)})});
    EXPECT_EQ(m_header.allDayAreaHeight(), 2 * 18 + 8);
    EXPECT_EQ(m_header.sizeHint().height(),
              int(std::ceil(m_header.currentBandHeight() + m_header.allDayAreaHeight() + 1)));
}

TEST_F(TimeGridHeaderTest, ChipsAreHitOnlyWhereShown) {
    const QList<CalendarEvent> five = {allDay("a", 11), allDay("b", 11), allDay("c", 11), allDay("d", 11),
                                       allDay("fifth", 11)};
    setColumns({column(9, {allDay("monday", 9)}), column(10), column(11, five), column(12), column(13),
                column(14), column(15)});
    const double band = m_header.currentBandHeight();
    // Rows are 18 points apart and chips 16 high, which leaves 2 between them. Column 2, row 1
    // starts at 56 + 202 + 1 = 259 across and 23 below the band.
    EXPECT_EQ(m_header.chipRect(2, 1), QRectF(56 + 2 * 101 + 1, band + 5 + 18, 96, 16));

    EXPECT_EQ(m_header.eventAt(QPointF(60, band - 1)), std::nullopt);  // the day band never hits
    EXPECT_EQ(m_header.eventAt(m_header.chipRect(0, 0).center())->id, QStringLiteral("monday"));
    EXPECT_EQ(m_header.eventAt(m_header.chipRect(2, 2).center())->id, QStringLiteral("c"));
    // chipRect answers for a place without an event too, so the hit test has to look at the day's
    // events and not just at the rectangle.
    EXPECT_EQ(m_header.eventAt(m_header.chipRect(1, 0).center()), std::nullopt);
    // Five do not fit in four rows: the fourth says how many more there are and hits no event.
    EXPECT_EQ(m_header.eventAt(m_header.chipRect(2, 3).center()), std::nullopt);
    // Three chips stay and the last row stands for the other two events. It belongs to a day
    // rather than an event, hence its own lookup.
    EXPECT_EQ(m_header.moreLineDayAt(m_header.chipRect(2, 3).center()), tokyo(11));
    EXPECT_EQ(m_header.moreLineDayAt(m_header.chipRect(0, 1).center()), std::nullopt);
    const QPointF fifthRow = m_header.chipRect(2, 3).center() + QPointF(0, 18);
    EXPECT_EQ(m_header.eventAt(fifthRow), std::nullopt);

    // A single click only hides the hover card; a double click opens; the band opens nothing.
    const QPointF chip = m_header.chipRect(2, 1).center();
    press(m_header, chip);
    release(m_header, chip);
    EXPECT_TRUE(m_calls.calls.empty());
    ASSERT_EQ(m_calls.hovers.size(), 1u);
    EXPECT_EQ(m_calls.hovers[0], std::nullopt);
    doubleClick(m_header, chip);
    ASSERT_EQ(m_calls.calls.size(), 1u);
    EXPECT_EQ(m_calls.calls[0].kind, "open");
    EXPECT_EQ(m_calls.calls[0].eventId, QStringLiteral("b"));
    doubleClick(m_header, QPointF(chip.x(), band / 2));
    EXPECT_EQ(m_calls.calls.size(), 1u);

    contextMenu(m_header, chip.toPoint());
    contextMenu(m_header, fifthRow.toPoint());
    ASSERT_EQ(m_calls.calls.size(), 2u);
    EXPECT_EQ(m_calls.calls[1].kind, "menu");
    EXPECT_EQ(m_calls.calls[1].eventId, QStringLiteral("b"));

    moveTo(m_header, m_header.chipRect(0, 0).center(), Qt::NoButton);
    EXPECT_EQ(m_calls.hovers.back(), QStringLiteral("monday"));
    moveTo(m_header, fifthRow, Qt::NoButton);
    EXPECT_EQ(m_calls.hovers.back(), std::nullopt);
}

// Four all-day events fill the four rows; a fifth turns the last row into the more line, drawn with the
// month view's text, and a click on it opens its day.
TEST_F(TimeGridHeaderTest, ADayWithMoreAllDayEventsThanRowsShowsHowManyMoreAndOpensTheDay) {
    QList<QDateTime> opened;
    // setColumns builds fresh values without openDay, so the callback is added to a copy and the
    // values are set a second time.
    const auto withOpenDay = [&](QList<TimeGridHeaderView::Column> columns) {
        setColumns(std::move(columns));
        TimeGridHeaderView::Values values = m_header.values();
        values.callbacks.openDay = [&](const QDateTime& day) { opened.append(day); };
        m_header.setValues(values);
    };
    const QList<CalendarEvent> four = {allDay("a", 10), allDay("b", 10), allDay("c", 10), allDay("d", 10)};
    withOpenDay({column(9), column(10, four)});
    EXPECT_EQ(m_header.eventAt(m_header.chipRect(1, 3).center())->id, QStringLiteral("d"));
    EXPECT_EQ(m_header.moreLineDayAt(m_header.chipRect(1, 3).center()), std::nullopt);

    QList<CalendarEvent> six = four;
    six.append({allDay("e", 10), allDay("f", 10)});
    withOpenDay({column(9), column(10, six)});
    const QImage picture = m_header.grab().toImage();
    const QRectF moreLine = m_header.chipRect(1, 3);
    int inked = 0;  // text on the light theme's pale all-day area
    // The rectangle is widened to whole pixels and then cut to the picture, so that the loop
    // cannot read outside it.
    const QRect area = moreLine.toAlignedRect().intersected(picture.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            inked += QColor(picture.pixel(x, y)).lightness() < 200 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 10) << "the more text is drawn";
    press(m_header, moreLine.center());
    release(m_header, moreLine.center());
    EXPECT_EQ(opened, QList<QDateTime>{tokyo(10)});
    // opened already holds the day from the more line, so a count still at 1 means this press
    // added none.
    press(m_header, m_header.chipRect(1, 2).center());
    EXPECT_EQ(opened.size(), 1) << "a chip opens no day";
}

TEST_F(TimeGridHeaderTest, TheForecastIsRoundedForTheHeader) {
    DayForecast forecast{3, 12.5, -2.5, 64.4, 3.49, QStringLiteral("cloud.sun.fill")};
    // Halves round away from zero, so 12.5 becomes 13 and -2.5 becomes -3; 64.4 and 3.49 go to the
    // nearest whole number, 64 and 3.
    EXPECT_EQ(TimeGridPane::headerWeather(forecast),
              (TimeGridHeaderView::Weather{QStringLiteral("cloud.sun.fill"), 13, -3, 64, 3}));
    // One value that cannot become a whole number drops the entire forecast, not only the wind.
    // NaN has no integer, and 1e12 is beyond a 32-bit int, which ends at 2147483647.
    forecast.windMax = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(TimeGridPane::headerWeather(forecast), std::nullopt);
    forecast.windMax = 1e12;
    EXPECT_EQ(TimeGridPane::headerWeather(forecast), std::nullopt);
}

TEST_F(TimeGridHeaderTest, WeatherShowsItsSecondRowOnlyWhereItFits) {
    const TimeGridHeaderView::Weather usual{QStringLiteral("sun.max.fill"), 24, 17, 60, 3};
    const TimeGridHeaderView::Weather gale{QStringLiteral("wind"), 24, 17, 100, 123456789};
    m_header.resize(56 + 3 * 201, 120);
    setColumns({column(9, {}, usual), column(10, {}, gale), column(11)});
    m_header.grab().save(QCoreApplication::applicationDirPath() +
                         QStringLiteral("/time-grid-header-weather.png"));
    const QImage image = m_header.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double band = m_header.currentBandHeight();
    const double temperatureLine = QFontMetricsF(AppFont::pixelFont(14, QFont::Medium)).height();
    // Pixels that differ from the band's background in the lower part of a column's band, right of
    // its date.
    const auto inkBelowTemperature = [&](int columnIndex) {
        // left is the middle of the column, 100 points in: column 1 gives 56 + 201 + 100 = 357.
        // The scan starts 40 points before it, and the background is taken near the top right
        // corner.
        const int left = 56 + columnIndex * 201 + 100;
        const QColor background = image.pixelColor(left + 95, 2);
        int count = 0;
        // Starts below the temperature line, which is centred in the band, and stops short of the
        // band's lower edge, so that only the second row can be counted.
        for (int y = int(band / 2 + temperatureLine / 2) + 1; y < int(band) - 3; ++y) {
            for (int x = left - 40; x < left + 99; ++x) {
                const QColor c = image.pixelColor(x, y);
                count += std::abs(c.red() - background.red()) + std::abs(c.blue() - background.blue()) > 30;
            }
        }
        return count;
    };
    EXPECT_GT(inkBelowTemperature(0), 20);  // humidity and wind
    // Zero means the row is left out completely; a row merely clipped to the column would still
    // leave ink.
    EXPECT_EQ(inkBelowTemperature(1), 0);   // too wide: symbol and temperature only
}

}  // namespace

}  // namespace time_grid_header_test
