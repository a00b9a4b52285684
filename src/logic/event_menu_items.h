#pragma once

#include "models/calendar_event.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <array>

// The lengths of travel time offered before an event, in minutes; 0 is "none" where a choice needs one
// (the menus offer the others).
inline constexpr std::array<int, 6> kTravelTimePresets{0, 15, 30, 45, 60, 90};

// Where an event menu is shown: the context menus of the month and agenda views, or the menu of a block
// or chip of the time grid. The grid's menu always opens the event first, marks the travel choices with a
// clock and shows Delete like any other item.
enum class EventMenuStyle {
    contextMenu,
    timeGrid,
};

// One entry of an event's menu.
struct EventMenuItem {
    enum class Kind {
        open,
        duplicate,      // `amount`: days later (0: the same day)
        openInMaps,     // `text`: the place
        travelTime,     // the submenu of travel-time choices
        addTravelTime,  // `amount`: minutes
        joinMeeting,    // `url`
        remove,
        separator,
    };

    Kind kind = Kind::separator;
    QString title;
    QString symbol;  // a symbol name; empty for none
    int amount = 0;
    QString text;
    QUrl url;
    bool destructive = false;
    QList<EventMenuItem> submenu;

    bool operator==(const EventMenuItem&) const = default;
};

// The menu of `event`, in order, leaving out what does not apply: Open (when the host offers it), the
// three copies, Open in Maps and Add travel time for an event with a place (travel time only for timed
// events), Join for a meeting link found in its notes, place or conference address, and Delete. An event
// the user cannot change (`canChange` false) gets neither Delete nor Add travel time.
[[nodiscard]] QList<EventMenuItem> eventMenuItems(const CalendarEvent& event, bool offersOpen,
                                                  EventMenuStyle style, bool canChange);
