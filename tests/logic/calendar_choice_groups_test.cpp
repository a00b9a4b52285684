/*
 * Checks how calendars are gathered by account, when a calendar's name is ambiguous, which
 * calendars are writable, and what kind of move takes an event to another calendar. Small builders
 * fill plain records in memory and the functions under test take them as arguments, so the tests
 * share no state and need no order. Lists of calendars are compared through their keys, which
 * checks order and count together. The move kinds run from one table, where the same row also
 * decides the answer expected of the copy-and-delete check.
 */
#include "logic/calendar_choice_groups.h"

#include <gtest/gtest.h>

namespace calendar_choice_groups_test {

namespace {

CalendarInfo calendar(const QString& account, const QString& id, const QString& summary = {},
                      CalendarProvider provider = CalendarProvider::google, bool isMutable = true) {
    CalendarInfo info;
    info.accountEmail = account;
    info.id = id;
    info.summary = summary;
    info.provider = provider;
    info.isMutable = isMutable;
    return info;
}

// A key reads account::id, so b1 of account b gives b::b1. Repeats stay in the list, which lets a
// test see a calendar that came back twice.
QStringList keysOf(const QList<CalendarInfo>& calendars) {
    QStringList keys;
    for (const CalendarInfo& info : calendars) {
        keys.append(info.calendarKey());
    }
    return keys;
}

TEST(CalendarChoiceGroups, OneGroupPerAccountInOrderOfFirstAppearance) {
    // The two calendars of b stand apart, so joining only neighbours would give four groups; b
    // before a shows that accounts are not sorted by name.
    const QList<CalendarInfo> calendars{calendar("b", "b1"), calendar("a", "a1"), calendar("b", "b2"),
                                        calendar("c", "c1")};
    const QList<CalendarChoiceGroups::Group> groups = CalendarChoiceGroups::groups(calendars);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].account, "b");
    EXPECT_EQ(keysOf(groups[0].calendars), (QStringList{"b::b1", "b::b2"}));
    EXPECT_EQ(groups[1].account, "a");
    EXPECT_EQ(groups[2].account, "c");
    EXPECT_TRUE(CalendarChoiceGroups::groups({}).isEmpty());
}

TEST(CalendarChoiceGroups, ANameIsAmbiguousOnlyThroughAnotherCalendar) {
    const CalendarInfo home = calendar("a", "h1", "Home");
    const CalendarInfo otherHome = calendar("b", "h2", "Home");
    const CalendarInfo lowerHome = calendar("c", "h3", "home");
    EXPECT_TRUE(isCalendarNameAmbiguous(home, {home, otherHome}));
    EXPECT_TRUE(isCalendarNameAmbiguous(otherHome, {home, otherHome}));
    EXPECT_FALSE(isCalendarNameAmbiguous(home, {home}));
    EXPECT_FALSE(isCalendarNameAmbiguous(home, {home, home})) << "the same key twice";
    EXPECT_FALSE(isCalendarNameAmbiguous(home, {lowerHome})) << "letter case counts";
    EXPECT_TRUE(isCalendarNameAmbiguous(calendar("a", "h1", "Work"), {calendar("a", "w", "Work")}))
        << "the calendar itself need not be in the list";

    EXPECT_TRUE(writableCalendars({}).isEmpty());
    const CalendarInfo readOnly = calendar("a", "r", "Holidays", CalendarProvider::google, false);
    // Both entries of the read-only calendar go, and the rest keep their order.
    EXPECT_EQ(keysOf(writableCalendars({readOnly, home, readOnly, otherHome})),
              (QStringList{"a::h1", "b::h2"}));
}

TEST(CalendarMoveKinds, FollowAccountAndStore) {
    const auto event = [](const QString& account, const QString& calendarId, CalendarProvider provider) {
        CalendarEvent e;
        e.accountEmail = account;
        e.calendarId = calendarId;
        e.provider = provider;
        return e;
    };
    constexpr CalendarProvider google = CalendarProvider::google;
    constexpr CalendarProvider local = CalendarProvider::eventKit;
    struct Case {
        CalendarEvent event;
        CalendarInfo target;
        CalendarMoveKind kind;
    };
    // The id alone does not identify a calendar: work of a and work of b need a copy. A Google
    // move stays within one account, while the local store also moves from Local to Other; between
    // the two stores an event is copied and deleted.
    const QList<Case> cases{
        {event("a", "work", google), calendar("a", "work"), CalendarMoveKind::sameCalendar},
        {event("a", "work", google), calendar("b", "work"), CalendarMoveKind::copyAndDelete},
        {event("a", "work", google), calendar("a", "team"), CalendarMoveKind::googleMove},
        {event("a", "work", google), calendar("Local", "home", {}, local), CalendarMoveKind::copyAndDelete},
        {event("Local", "home", local), calendar("Local", "home", {}, local), CalendarMoveKind::sameCalendar},
        {event("Local", "home", local), calendar("Other", "gym", {}, local), CalendarMoveKind::eventKitMove},
        {event("Local", "home", local), calendar("a", "work"), CalendarMoveKind::copyAndDelete},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calendarMoveKind(c.event, c.target), c.kind) << c.target.calendarKey().toStdString();
        EXPECT_EQ(needsCopyAndDelete(c.event, c.target), c.kind == CalendarMoveKind::copyAndDelete);
    }
}

}  // namespace

}  // namespace calendar_choice_groups_test
