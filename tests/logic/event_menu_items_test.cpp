// The entries of an event's menu for kinds of events, in both places menus are shown.
#include "logic/event_menu_items.h"
#include "support/event_builder.h"
#include "support/locale_scopes.h"

#include <gtest/gtest.h>

namespace event_menu_items_test {

namespace {

// "Title [symbol]" per entry, "-" for a separator, submenus indented by "> ".
QStringList outline(const QList<EventMenuItem>& items, const QString& indent = {}) {
    QStringList lines;
    for (const EventMenuItem& item : items) {
        // Separators are handled before the title and symbol are read, so one shows as "-" alone
        // behind the indent of its level.
        if (item.kind == EventMenuItem::Kind::separator) {
            lines.append(indent + QStringLiteral("-"));
            continue;
        }
        // A trailing " !" marks a destructive entry, and the brackets appear only when there is a
        // symbol. "Delete [trash] !" and "15 min before" both come from this one expression.
        lines.append(
            indent + item.title +
            (item.symbol.isEmpty() ? QString() : QStringLiteral(" [") + item.symbol + QStringLiteral("]")) +
            (item.destructive ? QStringLiteral(" !") : QString()));
        // The recursion adds one "> " per level. An entry with an empty submenu adds no lines
        // here.
        lines.append(outline(item.submenu, indent + QStringLiteral("> ")));
    }
    return lines;
}

// Each case compares the whole menu as text, so a missing, extra or reordered entry, a stray
// separator or a changed symbol makes it fail.
TEST(EventMenuItems, EntriesPerKindOfEventAndPlace) {
    // The expected titles are English, so the language has to be set before any entry is built.
    InterfaceLanguage english(QStringLiteral("en"));
    const CalendarEvent plain = timedEvent("p", juneInTokyo(9, 10), juneInTokyo(9, 11));
    CalendarEvent placed = plain;
    placed.location = QStringLiteral("Shibuya");
    // Copied from the event with a place, so the all-day flag is the only difference and must be
    // what removes the travel time entries.
    CalendarEvent allDay = placed;
    allDay.isAllDay = true;
    CalendarEvent blanks = plain;
    blanks.location = QStringLiteral("  ");
    // Here the link stands only in the notes, while the Zoom event below carries its link in
    // conferenceUrl. Both ways must lead to a Join entry.
    CalendarEvent teams = plain;
    teams.description = QStringLiteral("Join: https://teams.microsoft.com/l/meetup-join/19%3ameeting_abc");
    CalendarEvent zoomPlaced = placed;
    zoomPlaced.conferenceUrl = QStringLiteral("https://zoom.us/j/123456789");

    // These three entries are expected in every case below, read-only ones included, because
    // copying leaves the event itself as it is.
    const QStringList copies{"Duplicate [plus.square.on.square]", "Copy to next week [calendar.badge.plus]",
                             "Copy to next day [arrow.right.to.line]"};
    const QStringList open{"Open [square.and.pencil]", "-"};
    // The two travel lists differ only in the clock symbol: the grid's choices have it, the
    // context menu's do not.
    const QStringList travelGrid{"Add travel time [figure.walk]", "> 15 min before [clock]",
                                 "> 30 min before [clock]",       "> 45 min before [clock]",
                                 "> 60 min before [clock]",       "> 90 min before [clock]"};
    const QStringList travelMenu{"Add travel time [figure.walk]",
                                 "> 15 min before",
                                 "> 30 min before",
                                 "> 45 min before",
                                 "> 60 min before",
                                 "> 90 min before"};
    struct Case {
        const char* name;
        CalendarEvent event;
        // Matters for the context menu only: the grid cases pass false and still expect Open at
        // the top, even the read-only one.
        bool offersOpen;
        EventMenuStyle style;
        QStringList expected;
        // Kept last with a default, so that only the read-only cases have to spell it out.
        bool canChange = true;
    };
    // Delete is marked destructive in the context menu but not in the grid. A separator stands
    // only between groups: the read-only menus lose Delete together with the separator before it,
    // so none is left at the end.
    const Case cases[] = {
        {"plain, grid", plain, false, EventMenuStyle::timeGrid,
         open + copies + QStringList{"-", "Delete [trash]"}},
        {"plain, context menu without open", plain, false, EventMenuStyle::contextMenu,
         copies + QStringList{"-", "Delete [trash] !"}},
        {"plain, context menu with open", plain, true, EventMenuStyle::contextMenu,
         open + copies + QStringList{"-", "Delete [trash] !"}},
        {"with a place, grid", placed, false, EventMenuStyle::timeGrid,
         open + copies + QStringList{"Open in Maps [map]"} + travelGrid + QStringList{"-", "Delete [trash]"}},
        {"with a place, context menu", placed, true, EventMenuStyle::contextMenu,
         open + copies + QStringList{"Open in Maps [map]"} + travelMenu +
             QStringList{"-", "Delete [trash] !"}},
        {"all-day with a place: no travel time", allDay, false, EventMenuStyle::timeGrid,
         open + copies + QStringList{"Open in Maps [map]", "-", "Delete [trash]"}},
        {"a place of blanks still counts", blanks, false, EventMenuStyle::timeGrid,
         open + copies + QStringList{"Open in Maps [map]"} + travelGrid + QStringList{"-", "Delete [trash]"}},
        {"a Teams link in the notes", teams, false, EventMenuStyle::timeGrid,
         open + copies + QStringList{"-", "Join Teams [video]", "-", "Delete [trash]"}},
        {"a place and a Zoom link", zoomPlaced, false, EventMenuStyle::timeGrid,
         open + copies + QStringList{"Open in Maps [map]"} + travelGrid +
             QStringList{"-", "Join Zoom [video]", "-", "Delete [trash]"}},
        {"read-only with a place and a Zoom link: no travel time, no Delete", zoomPlaced, false,
         EventMenuStyle::timeGrid,
         open + copies + QStringList{"Open in Maps [map]", "-", "Join Zoom [video]"}, false},
        {"read-only, context menu: the copies only", plain, false, EventMenuStyle::contextMenu, copies,
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outline(eventMenuItems(c.event, c.offersOpen, c.style, c.canChange)), c.expected) << c.name;
    }
}

// Checks the data behind the entries, which the outlines above do not show: the amounts, the
// place's text and the link.
TEST(EventMenuItems, WhatEachEntryCarriesAndJapaneseTitles) {
    CalendarEvent event = timedEvent("p", juneInTokyo(9, 10), juneInTokyo(9, 11));
    event.location = QStringLiteral("渋谷");
    event.description = QStringLiteral("https://meet.google.com/abc-defg-hij");
    InterfaceLanguage japanese(QStringLiteral("ja"));
    const QList<EventMenuItem> items = eventMenuItems(event, true, EventMenuStyle::contextMenu, true);
    QStringList titles;
    // Only the top level is gathered. Separators have an empty title, which gives the "" items in
    // the expected list and keeps the positions equal to those in the menu.
    for (const EventMenuItem& item : items) {
        titles.append(item.title);
    }
    // The positions used below follow this list: 2 to 4 are the copies, 5 the map, 6 the travel
    // time and 8 the meeting link.
    EXPECT_EQ(titles, (QStringList{"開く", "", "複製", "翌週にコピー", "翌日にコピー", "マップで開く",
                                   "移動時間を追加", "", "Google Meetに参加", "", "削除"}));
    // For the copies the amount is the number of days to move: 0 for a duplicate, 7 for next week
    // and 1 for the next day.
    EXPECT_EQ(items[2].amount, 0);
    EXPECT_EQ(items[3].amount, 7);
    EXPECT_EQ(items[4].amount, 1);
    EXPECT_EQ(items[5].text, QStringLiteral("渋谷"));
    QList<int> minutes;
    // For travel time the amount is minutes before the start, so the same field has another unit
    // than in the copies.
    for (const EventMenuItem& choice : items[6].submenu) {
        EXPECT_EQ(choice.kind, EventMenuItem::Kind::addTravelTime);
        minutes.append(choice.amount);
    }
    EXPECT_EQ(minutes, (QList<int>{15, 30, 45, 60, 90}));
    EXPECT_EQ(items[6].submenu.first().title, QStringLiteral("15分前"));
    // The link was given only in the notes, so this also shows that it is taken out of them
    // unchanged.
    EXPECT_EQ(items[8].url, QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij")));
}

}  // namespace

}  // namespace event_menu_items_test
