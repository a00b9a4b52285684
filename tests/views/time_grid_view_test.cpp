// The week and day views over a state loaded from the fake Google server and a real local store: which
// days they show, which blocks and chips are drawn where, and what double clicks reach.
#include "week_fixture.h"

#include "foundation/sync_log.h"

namespace time_grid_view_test {

namespace {

class TimeGridViewTest : public WeekFixture {};

TEST_F(TimeGridViewTest, AWeekOfBothSourcesLandsInItsColumnsWithTheOvernightEventCutAtMidnight) {
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    // Four hours across midnight, so it should give two blocks, one on Wednesday and one on
    // Thursday.
    addTimed(QStringLiteral("Release"), tokyo(2024, 3, 6, 22), tokyo(2024, 3, 7, 2));
    // The Monday after the week on show. It must be absent at first and appears once the anchor
    // moves at the end of the test.
    addTimed(QStringLiteral("Next week"), tokyo(2024, 3, 11, 9), tokyo(2024, 3, 11, 10));
    // The end date of an all-day event is exclusive in the Google Calendar API: the 8th to the 9th
    // is Friday the 8th alone.
    m_google.addEvent(kA, kA,
                      QJsonObject{{"summary", "Holiday"},
                                  {"start", QJsonObject{{"date", "2024-03-08"}}},
                                  {"end", QJsonObject{{"date", "2024-03-09"}}}});
    addLocal(QStringLiteral("Dentist"), tokyo(2024, 3, 7, 15), tokyo(2024, 3, 7, 16));
    showWeek();

    EXPECT_EQ(m_view->grid()->days(), WeekView::days(tokyo(2024, 3, 6), true));
    EXPECT_EQ(m_view->grid()->days().first(), tokyo(2024, 3, 4));
    // Column 0 is Monday the 4th. Friday stays empty here because its all-day event belongs to the
    // header, not to the hours.
    EXPECT_EQ(blocksByColumn(),
              (QList<QStringList>{{}, {"Standup"}, {"Release"}, {"Release", "Dentist"}, {}, {}, {}}));
    // A block's y counts from midnight without the canvas's top padding, so 22:00 is 22 hour
    // heights and the piece after midnight begins at 0.
    const double hour = canvas().values().hourHeight;
    const TimeGridBlock evening = blockOf(QStringLiteral("Release"), 2)->second;
    EXPECT_DOUBLE_EQ(evening.y, 22 * hour);
    EXPECT_DOUBLE_EQ(evening.height, 2 * hour) << "cut at midnight, not running past 24:00";
    EXPECT_TRUE(evening.endsAfterDay);
    const TimeGridBlock night = blockOf(QStringLiteral("Release"), 3)->second;
    EXPECT_DOUBLE_EQ(night.y, 0);
    EXPECT_DOUBLE_EQ(night.height, 2 * hour);
    EXPECT_TRUE(night.startsBeforeDay);
    EXPECT_EQ(night.event.start, tokyo(2024, 3, 6, 22)) << "each piece carries the whole event";

    // The header's all-day titles by column, to be compared in the same shape as the blocks.
    QList<QStringList> chips;
    for (const TimeGridHeaderView::Column& column : header().values().columns) {
        QStringList titles;
        for (const CalendarEvent& event : column.allDay) {
            titles.append(event.summary);
        }
        chips.append(titles);
    }
    EXPECT_EQ(chips, (QList<QStringList>{{}, {}, {}, {}, {"Holiday"}, {}, {}}));
    // The week view has both the selection and dragging between days turned on; the day view's
    // test expects both off.
    EXPECT_TRUE(header().values().showsSelection);
    EXPECT_TRUE(canvas().values().allowsDayDrag);
    m_view->grab().save(QStringLiteral("week_view.png"));

    // The state's changes reach the grid: a new anchor moves the week.
    m_state->anchorDate = tokyo(2024, 3, 12);
    // The grid is read after the pending events have run.
    drainEvents();
    EXPECT_EQ(m_view->grid()->days().first(), tokyo(2024, 3, 11));
    EXPECT_EQ(blocksByColumn().first(), QStringList{QStringLiteral("Next week")});
}

TEST_F(TimeGridViewTest, DoubleClicksOpenABlockOrCreateOnAnEmptyHour) {
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    showWeek();
    // At its full content height the canvas contains both spots clicked below, 09:15 and 14:30,
    // without any scrolling.
    canvas().setFixedHeight(int(canvas().contentHeight()));
    time_grid_test::doubleClick(canvas(), centreOf(QStringLiteral("Standup"), 1));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.first().summary, QStringLiteral("Standup"));

    // The click goes ten pixels into column 3, Thursday the 7th. Unlike a block's y, a position on
    // the canvas includes the top padding, so it is added.
    const TimeGridGeometry::Columns columns = canvas().columnGeometry();
    const double hour = canvas().values().hourHeight;
    time_grid_test::doubleClick(canvas(),
                                QPointF(columns.left(3) + 10, canvas().values().topPadding + 14.5 * hour));
    // A double click at 14:30 creates at 14:00, the start of the hour under the pointer.
    EXPECT_EQ(m_created, QList<QDateTime>{tokyo(2024, 3, 7, 14)});
}

TEST_F(TimeGridViewTest, WeeksStartOnMondayOrSundayAndTheDayViewShowsTheAnchorsDay) {
    ApplicationTimeZone tokyoZone(QStringLiteral("Asia/Tokyo"));
    struct Case {
        QDate anchor;
        bool monday;
        QDate first;
    };
    // 15 May 2024 is a Wednesday and the 19th a Sunday. The Sunday separates the two rules: it
    // closes the week of the 13th when weeks start on Monday, and opens its own when they start on
    // Sunday.
    const Case cases[] = {
        {{2024, 5, 15}, true, {2024, 5, 13}},
        {{2024, 5, 15}, false, {2024, 5, 12}},
        {{2024, 5, 19}, true, {2024, 5, 13}},
        {{2024, 5, 19}, false, {2024, 5, 19}},
    };
    for (const Case& c : cases) {
        const QList<QDateTime> days =
            WeekView::days(QDateTime(c.anchor, QTime(12, 0), QTimeZone("Asia/Tokyo")), c.monday);
        ASSERT_EQ(days.size(), 7);
        for (int i = 0; i < 7; ++i) {
            // The anchors are at noon, but the days must come back as midnights in Tokyo.
            EXPECT_EQ(days[i], QDateTime(c.first.addDays(i), QTime(0, 0), QTimeZone("Asia/Tokyo")))
                << c.anchor.toString().toStdString() << " " << c.monday;
        }
    }
    // 23:30 in Tokyo is still that day there, whatever the process's own zone says.
    EXPECT_EQ(DayView::days(tokyo(2024, 5, 15, 23, 30)), QList<QDateTime>{tokyo(2024, 5, 15)});

    ApplicationTimeZone berlin(QStringLiteral("Europe/Berlin"));
    const QTimeZone zone("Europe/Berlin");
    // The week of 24 to 30 March 2025, which ends with the Sunday on which Berlin's clocks go
    // forward.
    const QList<QDateTime> dst = WeekView::days(QDateTime(QDate(2025, 3, 27), QTime(9, 0), zone), true);
    ASSERT_EQ(dst.size(), 7);
    for (int i = 0; i < 7; ++i) {
        // Checked as local time and date, so a day that is off by an hour shows up even if its
        // date is right.
        EXPECT_EQ(dst[i].toTimeZone(zone).time(), QTime(0, 0)) << i;
        EXPECT_EQ(dst[i].toTimeZone(zone).date(), QDate(2025, 3, 24).addDays(i));
    }
}

TEST_F(TimeGridViewTest, TheDayViewShowsOneDayWithoutSelectionOrDayDragsAndReportsTheSwitch) {
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    // A state of its own beside the fixture's. It is refreshed before the view is built, so the
    // event is already loaded when the view appears and its log line counts it.
    auto state = makeState({m_work, m_local});
    // Half past eleven at night, yet the single column must begin at that day's midnight.
    state->anchorDate = tokyo(2024, 3, 5, 23, 30);
    awaitTask(state->refresh(true));
    state->viewSwitchStartedAt = 0;  // a switch "began" long ago: it is logged
    DayView view(*state, {}, {});
    view.resize(800, 600);
    view.show();
    // The timed switch ends when the view appears, so the window has to be really exposed before
    // the checks.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const TimeGridCanvasView& dayCanvas = *view.grid()->pane()->canvas();
    ASSERT_EQ(dayCanvas.values().columns.size(), 1);
    EXPECT_EQ(dayCanvas.values().columns.first().day, tokyo(2024, 3, 5));
    EXPECT_FALSE(dayCanvas.values().allowsDayDrag);
    EXPECT_FALSE(view.grid()->pane()->header()->values().showsSelection);
    EXPECT_FALSE(state->viewSwitchStartedAt.has_value()) << "the appearance ended the timed switch";
    drainEvents();
    // The prefix names the day view's switch, and the text looked for below says that one event is
    // on show.
    const QStringList lines = linesStartingWith(QStringLiteral("表示切替 日"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("表示中の予定1件"))) << lines.first().toStdString();
}

// No all-day event is out of reach: the header's more line of a full day opens that day.
TEST_F(TimeGridViewTest, TheHeadersMoreLineOpensItsDayInTheDayView) {
    // Six all-day events on Thursday the 7th, more than the header has places for.
    for (int i = 0; i < 6; ++i) {
        m_google.addEvent(kA, kA,
                          QJsonObject{{"summary", QStringLiteral("Holiday %1").arg(i)},
                                      {"start", QJsonObject{{"date", "2024-03-07"}}},
                                      {"end", QJsonObject{{"date", "2024-03-08"}}}});
    }
    showWeek();
    // The column is looked up by its date. If it isn't found, -1 stops the test at the assertion
    // before it is used as an index.
    int thursday = -1;
    const QList<TimeGridHeaderView::Column>& columns = header().values().columns;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].day == tokyo(2024, 3, 7)) {
            thursday = i;
        }
    }
    ASSERT_GE(thursday, 0);
    ASSERT_EQ(columns[thursday].allDay.size(), 6);
    // Places count from 0, so this is the fourth one. The next assertion makes sure that it really
    // is the more line of the 7th before it is pressed.
    const QPointF moreLine = header().chipRect(thursday, 3).center();
    ASSERT_EQ(header().moreLineDayAt(moreLine), tokyo(2024, 3, 7));

    // The press alone opens the day; no release is sent.
    time_grid_test::press(header(), moreLine);
    EXPECT_EQ(m_state->viewMode.value(), CalendarViewMode::day);
    EXPECT_EQ(m_state->anchorDate.value(), tokyo(2024, 3, 7));
}

}  // namespace

}  // namespace time_grid_view_test
