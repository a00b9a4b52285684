// The overlap layout of one day column of the time grid.
#include "logic/time_grid_layout.h"
#include "support/event_builder.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace time_grid_layout_test {

namespace {

QDateTime at(int hour, int minute = 0) {
    return juneInTokyo(10, hour, minute);
}

CalendarEvent event(const char* id, const QDateTime& start, const QDateTime& end) {
    return timedEvent(id, start, end);
}

struct Placed {
    std::string id;
    int column;
    int columnCount;

    bool operator==(const Placed&) const = default;
};

void PrintTo(const Placed& placed, std::ostream* out) {
    *out << placed.id << "@" << placed.column << "/" << placed.columnCount;
}

std::vector<Placed> placed(const QList<CalendarEvent>& events) {
    std::vector<Placed> result;
    for (const TimeGridLayoutPlanner::Placement& p : TimeGridLayoutPlanner::layout(events)) {
        result.push_back({p.event.id.toStdString(), p.column, p.columnCount});
    }
    return result;
}

TEST(TimeGridLayoutPlanner, ClustersAndSubColumns) {
    struct Case {
        const char* name;
        QList<CalendarEvent> events;
        std::vector<Placed> expected;
    };
    const Case cases[] = {
        {"no events", {}, {}},
        {"one event", {event("a", at(9), at(10))}, {{"a", 0, 1}}},
        {"touching events are two clusters",
         {event("a", at(10), at(11)), event("b", at(11), at(12))},
         {{"a", 0, 1}, {"b", 0, 1}}},
        {"a sub-column is free again at its last end",
         {event("long", at(9), at(12)), event("b", at(9, 30), at(10)), event("c", at(10), at(11))},
         {{"long", 0, 2}, {"b", 1, 2}, {"c", 1, 2}}},
        {"the cluster runs on through the latest end",
         {event("a", at(9), at(10)), event("b", at(9, 30), at(10, 30)), event("c", at(10, 15), at(11))},
         {{"a", 0, 2}, {"b", 1, 2}, {"c", 0, 2}}},
        {"a chain of overlaps shares the width of the whole cluster, the next cluster starts afresh",
         {event("a", at(8), at(9)), event("b", at(8, 30), at(9, 30)), event("c", at(9), at(10)),
          event("d", at(9, 15), at(9, 45)), event("e", at(10), at(11))},
         {{"a", 0, 3}, {"b", 1, 3}, {"c", 0, 3}, {"d", 2, 3}, {"e", 0, 1}}},
        {"equal starts keep their input order whatever their ends",
         {event("short", at(9), at(9, 30)), event("long", at(9), at(12))},
         {{"short", 0, 2}, {"long", 1, 2}}},
        {"placements come sorted by start, not in input order",
         {event("late", at(15), at(16)), event("early", at(8), at(9))},
         {{"early", 0, 1}, {"late", 0, 1}}},
        {"an event of no length ends its cluster at its own end",
         {event("zero", at(10), at(10)), event("next", at(10), at(11))},
         {{"zero", 0, 1}, {"next", 0, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placed(c.events), c.expected) << c.name;
    }
}

TEST(TimeGridLayoutPlanner, PlacementsCarryTheWholeEventAndLeaveTheInputAlone) {
    CalendarEvent first = event("a", at(9), at(10));
    first.summary = QStringLiteral("Standup");
    first.colorHex = QStringLiteral("#D50000");
    const QList<CalendarEvent> input = {event("b", at(9, 30), at(11)), first};
    const QList<CalendarEvent> before = input;
    const auto placements = TimeGridLayoutPlanner::layout(input);
    ASSERT_EQ(placements.size(), 2);
    EXPECT_EQ(placements[0], (TimeGridLayoutPlanner::Placement{first, 0, 2}));
    EXPECT_EQ(input, before);
}

TEST(TimeGridLayoutPlanner, SpansReportTheirInputIndex) {
    const QList<TimeGridLayoutPlanner::Span> spans = {{300, 400}, {100, 350}, {100, 200}};
    const QList<TimeGridLayoutPlanner::SpanPlacement> expected = {{1, 0, 2}, {2, 1, 2}, {0, 1, 2}};
    EXPECT_EQ(TimeGridLayoutPlanner::layoutSpans(spans), expected);
}

}  // namespace

}  // namespace time_grid_layout_test
