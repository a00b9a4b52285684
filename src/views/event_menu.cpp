/*
 * Turns a list of menu entries into a Qt menu and carries out the entry the user picks. The
 * entries come from the event menu logic; makeEventMenu builds actions from them and sends each
 * choice to one callback, and eventMenu supplies a callback that maps the entry's kind to an
 * operation. The menu may outlive the things it acts on, so the callback watches them through
 * guarded pointers.
 */
#include "views/event_menu.h"

#include "state/app_state.h"
#include "views/delete_scope_question.h"
#include "views/map/mini_map_view.h"

#include "views/style/named_colors.h"
#include "views/style/symbol_icons.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

constexpr int kIconSize = 16;

// Calls itself for a travel-time entry, so the choices in the submenu report through the same
// callback as the top level.
void addItems(QMenu& menu, const QList<EventMenuItem>& items,
              const std::shared_ptr<std::function<void(const EventMenuItem&)>>& choose) {
    for (const EventMenuItem& item : items) {
        if (item.kind == EventMenuItem::Kind::separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (item.kind == EventMenuItem::Kind::travelTime) {
            QMenu* submenu = menu.addMenu(item.title);
            addItems(*submenu, item.submenu, choose);
            // The submenu's own action stands for it in the parent menu, so the symbol and icon
            // set below land on that entry.
            action = submenu->menuAction();
        } else {
            action = menu.addAction(item.title);
            // The entry is captured by value because the list need not live as long as the menu.
            QObject::connect(action, &QAction::triggered, &menu, [choose, item] { (*choose)(item); });
        }
        action->setProperty("symbol", item.symbol);
        if (item.symbol.isEmpty()) {
            continue;
        }
        if (item.destructive) {
            // Shown in the warning colour, as a destructive item.
            action->setIcon(
                QIcon(symbolPixmap(item.symbol, kIconSize, namedColor(NamedColor::systemRed), 2.0)));
        } else {
            action->setIcon(symbolIcon(item.symbol));
        }
    }
}

}  // namespace

// With a null parent nobody owns the menu, and the caller has to delete it.
QMenu* makeEventMenu(const QList<EventMenuItem>& items, std::function<void(const EventMenuItem&)> choose,
                     QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("eventMenu"));
    // One shared copy of the callback serves all actions and lives until the last connection
    // holding it is gone.
    addItems(*menu, items, std::make_shared<std::function<void(const EventMenuItem&)>>(std::move(choose)));
    return menu;
}

QMenu* eventMenu(const CalendarEvent& event, AppState& state,
                 std::function<void(const CalendarEvent&)> onOpen, EventMenuStyle style, QWidget* parent) {
    // Read before `onOpen` is moved into the callback below, after which it could no longer tell
    // whether there was one.
    const bool offersOpen = bool(onOpen);
    QPointer<AppState> target(&state);
    QPointer<QWidget> host(parent);
    // Holds its own copy of the event, so a choice acts on the event as it was when the menu was
    // built, even if the state has since reloaded.
    const auto choose = [event, target, host, onOpen = std::move(onOpen)](const EventMenuItem& item) {
        if (!target) {
            return;
        }
        switch (item.kind) {
            case EventMenuItem::Kind::open:
                if (onOpen) {
                    onOpen(event);
                }
                break;
            case EventMenuItem::Kind::duplicate:
                target->duplicateEvent(event, item.amount);  // failures reach the error alert
                break;
            case EventMenuItem::Kind::openInMaps:
                openInMaps(item.text);
                break;
            case EventMenuItem::Kind::addTravelTime:
                target->addTravelTime(event, item.amount);
                break;
            case EventMenuItem::Kind::joinMeeting:
                target->joinMeeting(item.url);
                break;
            case EventMenuItem::Kind::remove:
                deleteFromMenu(event, *target, host);
                break;
            // Neither kind is connected to the callback: one opens a submenu, the other is a line.
            case EventMenuItem::Kind::travelTime:
            case EventMenuItem::Kind::separator:
                break;
        }
    };
    // Whether the event can be changed is asked once, as the menu is made.
    return makeEventMenu(eventMenuItems(event, offersOpen, style, state.canChange(event)), choose, parent);
}
