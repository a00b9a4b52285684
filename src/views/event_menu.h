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
