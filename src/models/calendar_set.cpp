#include "models/calendar_set.h"

#include "models/strict_json.h"
#include "models/value_hash.h"

size_t qHash(const CalendarSet& set, size_t seed) {
    return ValueHasher(seed).add(set.id).add(set.name).add(set.symbol).add(set.calendarKeys).result();
}

QJsonObject toJson(const CalendarSet& set) {
    return QJsonObject{{QStringLiteral("id"), set.id},
                       {QStringLiteral("name"), set.name},
                       {QStringLiteral("symbol"), set.symbol},
                       {QStringLiteral("calendarKeys"), StrictJsonWriter::textArray(set.calendarKeys)}};
}

template <>
std::optional<CalendarSet> fromJson<CalendarSet>(const QJsonObject& object) {
    StrictJsonReader reader(object);
    CalendarSet set{
        reader.text(QStringLiteral("id")),
        reader.text(QStringLiteral("name")),
        reader.text(QStringLiteral("symbol")),
        reader.textList(QStringLiteral("calendarKeys")),
    };
    if (!reader.ok()) {
        return std::nullopt;
    }
    return set;
}
