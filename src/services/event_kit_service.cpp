#include "services/event_kit_service.h"

#include "foundation/color_text.h"
#include "services/local_event_kit_service.h"

#include <algorithm>

using SharedEventKitService = ReplaceableShared<EventKitService, LocalEventKitService>;

EventKitService& EventKitService::shared() {
    return SharedEventKitService::get();
}

void EventKitService::setShared(EventKitService* service) {
    SharedEventKitService::set(service);
}

StoreSpan storeSpanForRepeatScope(int scope) {
    switch (scope) {
        case 0:
            return StoreSpan::thisEvent;
        case 2:
            return StoreSpan::allEvents;
        default:
            return StoreSpan::futureEvents;
    }
}

std::optional<QString> calendarColorHex(const std::optional<QColor>& color) {
    if (!color || !color->isValid()) {
        return std::nullopt;
    }
    return hexString(*color);
}

std::optional<QColor> calendarColorFromHex(const QString& hex) {
    const QString digits = hex.startsWith(QLatin1Char('#')) ? hex.mid(1) : hex;
    if (digits.size() != 6) {
        return std::nullopt;
    }
    const bool allHex = std::all_of(digits.cbegin(), digits.cend(), [](QChar character) {
        const char16_t c = character.unicode();
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
    if (!allHex) {
        return std::nullopt;
    }
    const uint value = digits.toUInt(nullptr, 16);
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

EventKitSourceKind eventKitSourceKind(const StoreSource& source) {
    switch (source.type) {
        case StoreSourceType::local:
            return EventKitSourceKind::onThisMac;
        case StoreSourceType::exchange:
            return EventKitSourceKind::internetAccount;
        case StoreSourceType::calDAV:
            return source.title.compare(QStringLiteral("iCloud"), Qt::CaseInsensitive) == 0
                       ? EventKitSourceKind::iCloud
                       : EventKitSourceKind::internetAccount;
        case StoreSourceType::mobileMe:
            return EventKitSourceKind::iCloud;
        case StoreSourceType::subscribed:
            return EventKitSourceKind::subscribed;
        case StoreSourceType::birthdays:
            return EventKitSourceKind::birthdays;
    }
    return EventKitSourceKind::onThisMac;
}
