// The scroll host's first scroll and sizes, and the whole grid hosted with days, events, settings and
// a forecast, as the week and day views host it; the rendered week is kept for looking at.
#include "views/time_grid/time_grid_pane.h"
#include "logic/event_block_style.h"
#include "logic/time_grid_geometry.h"
#include "support/locale_scopes.h"
#include "support/settable_clock.h"
#include "views/style/app_palette.h"
#include "views/style/named_colors.h"
#include "views/time_grid/time_grid_scroll_view.h"
#include "views/time_grid_test_support.h"

#include <QCoreApplication>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace time_grid_pane_test {

namespace {

using namespace time_grid_test;

TimeGridCanvasView::Values canvasValues(double hourHeight) {
    TimeGridCanvasView::Values values;
    values.hourHeight = hourHeight;
    values.columns = {{tokyo(9), false, {}}};
    return values;
}

TEST(TimeGridScrollView, TheFirstScrollGoesToTheHourOnceAndIsClamped) {
    struct Case {
        int hour;
        double hourHeight;
        int windowHeight;
        int expected;
    };
    const Case cases[] = {
        {8, 96, 600, 8 * 96 + 14},
        {23, 96, 1200, 24 * 96 + 28 - 1200},  // the bottom of the day, not empty space
        {8, 40, 1200, 0},                     // the whole day fits
    };
    for (const Case& c : cases) {
        TimeGridScrollView scroll(canvasValues(c.hourHeight), c.hour);
        scroll.resize(800, c.windowHeight);
        EXPECT_TRUE(scroll.pendingScrollY().has_value());  // not on screen yet
        scroll.show();
        EXPECT_EQ(scroll.verticalScrollBar()->value(), c.expected) << c.hour << " at " << c.hourHeight;
        EXPECT_FALSE(scroll.pendingScrollY().has_value());
        EXPECT_EQ(scroll.canvas()->width(), scroll.viewport()->width());
        EXPECT_EQ(scroll.canvas()->height(), 24 * c.hourHeight + 28);
    }
}

TEST(TimeGridScrollView, ANewHourHeightResizesWithoutScrollingAndTheWidthFollowsTheWindow) {
    TimeGridScrollView scroll(canvasValues(96), 8);
    scroll.resize(800, 600);
    scroll.show();
    ASSERT_EQ(scroll.verticalScrollBar()->value(), 782);
    scroll.apply(canvasValues(120));
    EXPECT_EQ(scroll.canvas()->height(), 24 * 120 + 28);
    EXPECT_EQ(scroll.verticalScrollBar()->value(), 782);
    scroll.resize(1000, 600);
    EXPECT_EQ(scroll.canvas()->width(), scroll.viewport()->width());
    EXPECT_GT(scroll.canvas()->width(), 900);
}

class TimeGridPaneTest : public ::testing::Test {
protected:
    // Monday 9 to Sunday 15 June; the overnight event is listed on both days it touches.
    TimeGridPane::Values week() {
        TimeGridPane::Values values;
        for (int day = 9; day <= 15; ++day) {
            TimeGridDay shown{tokyo(day), {}, {}};
            if (day == 9 || day == 10) {
                shown.timed.append(m_overnight);
            }
            if (day == 10) {
                shown.timed.append(m_meeting);
            }
            if (day == 11) {
                shown.allDay = {m_holiday};
            }
            values.days.append(shown);
        }
        values.hourHeightSetting = 20;
        values.selectedDate = tokyo(12, 15);
        values.forecast = [](const QDateTime& day) -> std::optional<DayForecast> {
            if (day == tokyo(11)) {
                return DayForecast{2, 24.6, 17.5, 61, 2.5, QStringLiteral("cloud.sun.fill")};
            }
            return std::nullopt;
        };
        values.callbacks = m_calls.callbacks();
        return values;
    }

    ApplicationTimeZone m_zone{QStringLiteral("Asia/Tokyo")};
    InterfaceLanguage m_language{QStringLiteral("en")};
    SettableClock m_clock{tokyo(11, 10, 30)};
    const CalendarEvent m_overnight = event("overnight", tokyo(9, 22), tokyo(10, 2), "#8E24AA");
    const CalendarEvent m_meeting = event("meeting", tokyo(10, 10), tokyo(10, 11), "#D50000");
    CalendarEvent m_holiday = [] {
        CalendarEvent e = event("holiday", tokyo(11), tokyo(12), "#0B8043");
        e.isAllDay = true;
        return e;
    }();
    Recorder m_calls;
};

TEST_F(TimeGridPaneTest, TheHostedWeekBuildsBothViewsColumns) {
    TimeGridPane pane(8);
    pane.resize(900, 700);
    TimeGridPane::Values values = week();
    values.style.fontScale = 1.5;
    values.style.theme = AppTheme::themeForId(QStringLiteral("nord"));
    values.style.eventFillStrength = 0.5;
    pane.apply(values);
    pane.show();
    QCoreApplication::processEvents();

    const TimeGridCanvasView::Values& canvas = pane.canvas()->values();
    EXPECT_EQ(canvas.hourHeight, 60);  // the setting limited to 40, times the text scale
    EXPECT_EQ(canvas.fontScale, 1.5);
    EXPECT_EQ(canvas.fillStrength, 0.5);
    EXPECT_EQ(canvas.windowBackground, values.style.theme.background);
    EXPECT_TRUE(canvas.allowsDayDrag);
    ASSERT_EQ(canvas.columns.size(), 7);
    EXPECT_TRUE(canvas.columns[2].isToday);
    EXPECT_FALSE(canvas.columns[1].isToday);
    // The overnight event is cut to each of its days; both pieces carry the whole event.
    ASSERT_EQ(canvas.columns[0].blocks.size(), 1);
    ASSERT_EQ(canvas.columns[1].blocks.size(), 2);
    EXPECT_EQ(canvas.columns[0].blocks[0].event, m_overnight);
    EXPECT_TRUE(canvas.columns[0].blocks[0].endsAfterDay);
    EXPECT_EQ(canvas.columns[0].blocks[0].y + canvas.columns[0].blocks[0].height, 24 * 60);
    EXPECT_EQ(canvas.columns[1].blocks[0].event, m_overnight);
    EXPECT_TRUE(canvas.columns[1].blocks[0].startsBeforeDay);
    EXPECT_EQ(canvas.columns[1].blocks[0].height, 2 * 60);

    const TimeGridHeaderView::Values& header = pane.header()->values();
    ASSERT_EQ(header.columns.size(), 7);
    const NamedColor expectedColors[] = {NamedColor::secondaryLabel, NamedColor::secondaryLabel,
                                         NamedColor::secondaryLabel, NamedColor::secondaryLabel,
                                         NamedColor::secondaryLabel, NamedColor::systemBlue,
                                         NamedColor::systemRed};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(header.columns[i].weekdayColor, expectedColors[i]) << i;
        EXPECT_EQ(header.columns[i].dayNumber, QString::number(9 + i));
        EXPECT_EQ(header.columns[i].isToday, i == 2);
        EXPECT_EQ(header.columns[i].isSelected, i == 3);
        EXPECT_EQ(header.columns[i].weather.has_value(), i == 2);
    }
    EXPECT_EQ(header.columns[0].weekday, QStringLiteral("Mon"));
    EXPECT_EQ(header.columns[2].weather,
              (TimeGridHeaderView::Weather{QStringLiteral("cloud.sun.fill"), 25, 18, 61, 3}));
    EXPECT_EQ(header.columns[2].allDay, QList<CalendarEvent>{m_holiday});
    EXPECT_TRUE(header.showsSelection);
    EXPECT_EQ(pane.header()->height(), int(std::ceil(TimeGridHeaderView::heightFor(header.columns, 1.5))));
    EXPECT_GT(pane.header()->currentBandHeight(), 64);  // every column measured with the weather row

    // The scroll bar takes room beside the canvas: the header leaves the same, so columns line up.
    ASSERT_TRUE(pane.scrollView()->verticalScrollBar()->isVisible());
    EXPECT_EQ(pane.header()->width(), pane.canvas()->width());

    // Header chips open and offer menus through the same callbacks.
    doubleClick(*pane.header(), pane.header()->chipRect(2, 0).center());
    ASSERT_EQ(m_calls.calls.size(), 1u);
    EXPECT_EQ(m_calls.calls[0].kind, "open");
    EXPECT_EQ(m_calls.calls[0].event, m_holiday);
}

TEST_F(TimeGridPaneTest, OneDayNeitherSelectsNorDragsAcrossDays) {
    TimeGridPane pane(8);
    TimeGridPane::Values values = week();
    values.days = {values.days[1]};
    values.forecast = nullptr;
    pane.apply(values);
    EXPECT_FALSE(pane.canvas()->values().allowsDayDrag);
    EXPECT_FALSE(pane.header()->values().showsSelection);
    EXPECT_FALSE(pane.header()->values().columns[0].weather.has_value());
    EXPECT_EQ(pane.header()->currentBandHeight(), TimeGridHeaderView::dayBandHeight(false, 1));
}

// Right to left the strip and the grid are mirrored, as Qt lays out its own calendar: the hour labels and
// the first day at the right. The scroll bar then stands at the left and the header leaves its room there,
// so in both directions each heading stays over its column: the header's column lines continue the grid's.
TEST_F(TimeGridPaneTest, HeadingsStayOverTheirColumnsInBothDirections) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rightToLeft = direction == Qt::RightToLeft;
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        TimeGridPane pane(8);
        pane.setPalette(appPalette(ColorScheme::light));
        pane.setLayoutDirection(direction);
        pane.resize(900, 500);
        pane.apply(week());
        pane.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(pane.scrollView()->verticalScrollBar()->isVisible());
        const QImage image = pane.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect canvas(pane.canvas()->mapTo(&pane, QPoint(0, 0)), pane.canvas()->size());

        // The x of the vertical lines crossing a row inside the canvas's span: pixels darker than both
        // neighbours.
        const auto linesOn = [&](int y) {
            QList<int> lines;
            for (int x = canvas.left() + 1; x < canvas.right() - 1; ++x) {
                const int here = qGray(image.pixel(x, y));
                if (here + 3 < qGray(image.pixel(x - 1, y)) && here + 3 < qGray(image.pixel(x + 1, y))) {
                    lines.append(x);
                }
            }
            return lines;
        };
        const double hour = pane.canvas()->values().hourHeight;
        // The canvas's top lies above the pane by the scrolled distance.
        const int gridRow = canvas.top() + int(TimeGridGeometry::hourLineY(9, hour) + hour / 2);
        const QList<int> headerLines = linesOn(pane.header()->mapTo(&pane, QPoint(0, 1)).y());
        ASSERT_GE(headerLines.size(), 6) << "the lines between the seven days";
        EXPECT_EQ(headerLines, linesOn(gridRow));

        // The hour labels stand in the gutter at the leading edge, the first day next to them.
        const auto inkIn = [&](int left, int right) {
            int ink = 0;
            const int labelRow = canvas.top() + int(TimeGridGeometry::hourLineY(10, hour));
            for (int y = labelRow - 5; y <= labelRow + 5; ++y) {
                for (int x = left; x < right; ++x) {
                    ink += qGray(image.pixel(x, y)) < 160;
                }
            }
            return ink;
        };
        const int leftGutter = inkIn(canvas.left(), canvas.left() + 50);
        const int rightGutter = inkIn(canvas.right() - 50, canvas.right());
        EXPECT_GT(rightToLeft ? rightGutter : leftGutter, 10);
        EXPECT_EQ(rightToLeft ? leftGutter : rightGutter, 0);
        // Today, the third day, is circled in the third column from the leading edge.
        const QColor accent = appPalette(ColorScheme::light).color(QPalette::Highlight);
        const int band = pane.header()->mapTo(&pane, QPoint(0, int(pane.header()->currentBandHeight()))).y();
        double circled = 0;
        int count = 0;
        for (int y = 0; y < band; ++y) {
            for (int x = canvas.left(); x < canvas.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                        std::abs(c.blue() - accent.blue()) <
                    30) {
                    circled += x;
                    ++count;
                }
            }
        }
        ASSERT_GT(count, 100);
        const double centre = circled / count;
        const auto linesBefore = std::count_if(headerLines.cbegin(), headerLines.cend(),
                                               [&](int x) { return rightToLeft ? x > centre : x < centre; });
        EXPECT_EQ(linesBefore, 2);
    }
}

struct Look {
    const char* language;
    ColorScheme scheme;
};

class TimeGridPaneRendering : public TimeGridPaneTest, public ::testing::WithParamInterface<Look> {};

// The week as a user sees it, saved in the build folder; the header's marks are probed.
TEST_P(TimeGridPaneRendering, TheWeekAsShown) {
    const InterfaceLanguage language(QString::fromLatin1(GetParam().language));
    const ColorScheme scheme = GetParam().scheme;
    TimeGridPane pane(8);
    pane.setPalette(appPalette(scheme));
    pane.resize(900, 640);
    TimeGridPane::Values values = week();
    values.hourHeightSetting = 60;
    values.days[5].allDay = {event("trip", tokyo(14), tokyo(15), "#F4511E")};
    values.days[5].allDay[0].summary = QStringLiteral("Trip to Kyoto 京都旅行");
    pane.apply(values);
    pane.show();
    QCoreApplication::processEvents();
    const QImage image = pane.grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(QCoreApplication::applicationDirPath() +
               QStringLiteral("/time-grid-week-%1-%2.png")
                   .arg(QString::fromLatin1(GetParam().language),
                        scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light")));

    const TimeGridHeaderView* header = pane.header();
    const TimeGridGeometry::Columns columns = TimeGridGeometry::columns(header->width(), 56, 7);
    const int band = int(header->currentBandHeight());
    const auto countNear = [&](int column, int top, int bottom, const QColor& target) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = int(columns.left(column)); x < int(columns.left(column) + columns.width); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += std::abs(c.red() - target.red()) + std::abs(c.green() - target.green()) +
                             std::abs(c.blue() - target.blue()) <
                         40;
            }
        }
        return count;
    };
    const QColor accent = appPalette(scheme).color(QPalette::Highlight);
    EXPECT_GT(countNear(2, 0, band, accent), 200);  // today's filled circle
    EXPECT_EQ(countNear(1, 0, band, accent), 0);
    EXPECT_GT(countNear(3, band - 2, band, accent), int(columns.width));              // the selection bar
    EXPECT_GT(countNear(5, 0, band, namedColor(NamedColor::systemBlue, scheme)), 5);  // Saturday
    EXPECT_GT(countNear(6, 0, band, namedColor(NamedColor::systemRed, scheme)), 5);   // Sunday
    const QColor chipFill = eventFillColor(
        QColor(0xF4, 0x51, 0x1E), namedColor(NamedColor::windowBackground, scheme), 1, kAllDayChipColorShare);
    EXPECT_GT(countNear(5, band, band + 30, chipFill), 100);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndSchemes, TimeGridPaneRendering,
                         ::testing::Values(Look{"en", ColorScheme::light}, Look{"en", ColorScheme::dark},
                                           Look{"ja", ColorScheme::light}, Look{"ja", ColorScheme::dark}),
                         [](const ::testing::TestParamInfo<Look>& info) {
                             return std::string(info.param.language) +
                                    (info.param.scheme == ColorScheme::dark ? "_dark" : "_light");
                         });

}  // namespace

}  // namespace time_grid_pane_test
