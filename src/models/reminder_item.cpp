#include "models/reminder_item.h"

#include "models/value_hash.h"

QString ReminderItem::priorityMark() const {
    if (priority >= 1 && priority <= 4) {
        return QStringLiteral("！！！");
    }
    if (priority == 5) {
        return QStringLiteral("！！");
    }
    if (priority >= 6 && priority <= 9) {
        return QStringLiteral("！");
    }
    return {};
}

size_t qHash(const ReminderItem& item, size_t seed) {
    return ValueHasher(seed)
        .add(item.id)
        .add(item.title)
        .add(item.due)
        .add(item.hasTime)
        .add(item.completed)
        .add(item.priority)
        .add(item.listName)
        .add(item.listColorHex)
        .add(item.notes)
        .result();
}
