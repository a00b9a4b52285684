#pragma once

#include "logic/event_menu_items.h"

#include <functional>

class AppState;
class QMenu;
class QWidget;

// A menu of event entries; choosing an entry (a travel-time choice inside its submenu too) calls
// `choose` with it. Each action carries its symbol's name in the property "symbol".
[[nodiscard]] QMenu* makeEventMenu(const QList<EventMenuItem>& items,
                                   std::function<void(const EventMenuItem&)> choose,
                                   QWidget* parent = nullptr);

// The menu of an event wired to the state's operations, each started without waiting for it: open through
// `onOpen` (none: no Open entry in a context menu), the copies, the web map, travel time, the meeting
// and deletion (which asks the scope for an occurrence of a series, over `parent`).
[[nodiscard]] QMenu* eventMenu(const CalendarEvent& event, AppState& state,
                               std::function<void(const CalendarEvent&)> onOpen, EventMenuStyle style,
                               QWidget* parent = nullptr);
