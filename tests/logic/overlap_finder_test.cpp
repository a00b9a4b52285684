/*
 * Checks which events findOverlappingEvents reports as clashing with a span of time, and in which
 * order. The helpers build events on one fixed UTC day, and the results are compared by summary.
 * One mixed list is queried with and without a hovered event, then with spans that have no length.
 */
#include "logic/overlap_finder.h"

#include "support/event_summaries.h"

#include <gtest/gtest.h>

namespace overlap_finder_test {

namespace {

QDateTime at(int hour, int minute = 0) {
    return QDateTime(QDate(2025, 6, 2), QTime(hour, minute), Qt::UTC);
}

// The id doubles as the summary, so the expected lists can name events directly.
CalendarEvent event(const QString& id, QDateTime start, QDateTime end,
                    std::optional<QString> mirrorGroup = std::nullopt) {
    CalendarEvent e;
    e.id = id;
    e.summary = id;
    e.start = std::move(start);
    e.end = std::move(end);
    e.mirrorGroup = std::move(mirrorGroup);
    return e;
}

// The other attendee has always declined, and only the second entry has the fifth field set.
// "tentative" and "waiting" stay in the result, which shows that just the own reply counts.
CalendarEvent withOwnReply(CalendarEvent e, AttendeeResponse response) {
    e.attendees = {
        Attendee{"other@example.com", std::nullopt, AttendeeResponse::declined, false, false, false},
        Attendee{"me@example.com", std::nullopt, response, false, true, false}};
    return e;
}

TEST(OverlapFinder, CountsOnlyRealClashesOnceInStartOrder) {
    CalendarEvent allDay = event("all-day", at(0), at(0).addDays(1));
    // Midnight to midnight covers the span, so this flag alone keeps the event out.
    allDay.isAllDay = true;
    CalendarEvent copyInOtherCalendar = event("same", at(10, 30), at(11, 30));
    // Same id and start but another summary, so the result shows which copy was kept.
    copyInOtherCalendar.summary = "same (second calendar)";
    const QList<CalendarEvent> events{
        event("after", at(11), at(12)),  // touches the span's end
        event("before", at(9), at(10)),  // touches its start
        event("late-overlap", at(10, 59), at(12)),
        event("around", at(9), at(12)),
        allDay,
        withOwnReply(event("declined", at(10), at(11)), AttendeeResponse::declined),
        withOwnReply(event("tentative", at(10), at(11)), AttendeeResponse::tentative),
        withOwnReply(event("waiting", at(10, 15), at(10, 45)), AttendeeResponse::needsAction),
        event("same", at(10, 30), at(11, 30)),
        copyInOtherCalendar,
        event("busy copy", at(10, 5), at(10, 50), QStringLiteral("G")),
        event("origin", at(10, 5), at(10, 50), QStringLiteral("G")),
        event("full copy", at(10), at(10, 50), QStringLiteral("G")),
    };
    // "tentative" and "full copy" both start at 10:00 and keep their input order. "full copy"
    // stands for group G although it is listed last, because the other members start at 10:05.
    EXPECT_EQ(summariesOf(findOverlappingEvents(at(10), at(11), std::nullopt, std::nullopt, events)),
              (QStringList{"around", "tentative", "full copy", "waiting", "same", "late-overlap"}))
        << "a mirror group once, by its earliest start; one id and start once, by input order";

    EXPECT_EQ(summariesOf(findOverlappingEvents(at(10), at(11), QStringLiteral("around"), QStringLiteral("G"),
                                                events)),
              (QStringList{"tentative", "waiting", "same", "late-overlap"}))
        << "the hovered event and every member of its group left out";

    // With equal starts the first member listed wins; neither the smaller id nor the earlier end
    // of "a" matters.
    const QList<CalendarEvent> equalStarts{event("b", at(10), at(11), QStringLiteral("H")),
                                           event("a", at(10), at(10, 30), QStringLiteral("H"))};
    EXPECT_EQ(summariesOf(findOverlappingEvents(at(10), at(11), std::nullopt, std::nullopt, equalStarts)),
              QStringList{"b"});

    // An empty or reversed span clashes with nothing. A plain comparison of starts and ends would
    // not be enough: "around", 9:00 to 12:00, encloses the empty span at 10:00.
    for (const QDateTime& end : {at(10), at(9)}) {
        EXPECT_TRUE(findOverlappingEvents(at(10), end, std::nullopt, std::nullopt, events).isEmpty());
    }
}

}  // namespace

}  // namespace overlap_finder_test
