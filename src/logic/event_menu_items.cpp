#include "logic/event_menu_items.h"

#include "foundation/text_chooser.h"
#include "models/meeting_link.h"

namespace {

EventMenuItem item(EventMenuItem::Kind kind, QString title, QString symbol, int amount = 0) {
    EventMenuItem entry;
    entry.kind = kind;
    entry.title = std::move(title);
    entry.symbol = std::move(symbol);
    entry.amount = amount;
    return entry;
}

EventMenuItem separator() {
    return EventMenuItem{};
}

}  // namespace

QList<EventMenuItem> eventMenuItems(const CalendarEvent& event, bool offersOpen, EventMenuStyle style,
                                    bool canChange) {
    using Kind = EventMenuItem::Kind;
    QList<EventMenuItem> items;
    if (offersOpen || style == EventMenuStyle::timeGrid) {
        items.append(item(Kind::open, L(QStringLiteral("開く"), QStringLiteral("Open")),
                          QStringLiteral("square.and.pencil")));
        items.append(separator());
    }
    items.append(item(Kind::duplicate, L(QStringLiteral("複製"), QStringLiteral("Duplicate")),
                      QStringLiteral("plus.square.on.square"), 0));
    items.append(item(Kind::duplicate, L(QStringLiteral("翌週にコピー"), QStringLiteral("Copy to next week")),
                      QStringLiteral("calendar.badge.plus"), 7));
    items.append(item(Kind::duplicate, L(QStringLiteral("翌日にコピー"), QStringLiteral("Copy to next day")),
                      QStringLiteral("arrow.right.to.line"), 1));

    // Any text counts as a place here, blanks included: opening a place of blanks does nothing.
    if (event.location && !event.location->isEmpty()) {
        EventMenuItem maps =
            item(Kind::openInMaps, L(QStringLiteral("マップで開く"), QStringLiteral("Open in Maps")),
                 QStringLiteral("map"));
        maps.text = *event.location;
        items.append(maps);
        if (!event.isAllDay && canChange) {
            EventMenuItem travel =
                item(Kind::travelTime, L(QStringLiteral("移動時間を追加"), QStringLiteral("Add travel time")),
                     QStringLiteral("figure.walk"));
            for (const int minutes : kTravelTimePresets) {
                if (minutes > 0) {
                    travel.submenu.append(item(
                        Kind::addTravelTime,
                        Lf(QStringLiteral("%d分前"), QStringLiteral("%d min before"), minutes),
                        style == EventMenuStyle::timeGrid ? QStringLiteral("clock") : QString(), minutes));
                }
            }
            items.append(travel);
        }
    }

    if (const std::optional<MeetingLink> link =
            MeetingLink::detect(event.description, event.location, event.conferenceUrl)) {
        items.append(separator());
        EventMenuItem join =
            item(Kind::joinMeeting,
                 Lf(QStringLiteral("%@に参加"), QStringLiteral("Join %@"), providerName(link->provider)),
                 QStringLiteral("video"));
        join.url = link->url;
        items.append(join);
    }

    if (!canChange) {
        return items;
    }
    items.append(separator());
    EventMenuItem remove =
        item(Kind::remove, L(QStringLiteral("削除"), QStringLiteral("Delete")), QStringLiteral("trash"));
    remove.destructive = style == EventMenuStyle::contextMenu;
    items.append(remove);
    return items;
}
