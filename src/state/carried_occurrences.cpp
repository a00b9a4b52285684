#include "state/carried_occurrences.h"

#include "models/strict_json.h"

#include <QJsonArray>

#include <algorithm>

namespace {

QString instantText(const QDateTime& instant) {
    return instant.toUTC().toString(Qt::ISODate);
}

// A required instant, written as instantText writes it; an invalid one fails the record.
QDateTime instantOf(const QJsonObject& object, const QString& key, bool& ok) {
    const QDateTime instant = QDateTime::fromString(object.value(key).toString(), Qt::ISODate);
    ok = ok && instant.isValid();
    return instant.toUTC();
}

// An instant that may be absent (written empty).
QDateTime optionalInstantOf(const QJsonObject& object, const QString& key) {
    return QDateTime::fromString(object.value(key).toString(), Qt::ISODate).toUTC();
}

QString fateText(CarriedOccurrence::OldFate fate) {
    switch (fate) {
        case CarriedOccurrence::OldFate::madePlain:
            return QStringLiteral("madePlain");
        case CarriedOccurrence::OldFate::keptForAnother:
            return QStringLiteral("keptForAnother");
        case CarriedOccurrence::OldFate::removed:
            break;
    }
    return QStringLiteral("removed");
}

CarriedOccurrence::OldFate fateOf(const QString& text, bool& ok) {
    if (text == QLatin1String("madePlain")) {
        return CarriedOccurrence::OldFate::madePlain;
    }
    if (text == QLatin1String("keptForAnother")) {
        return CarriedOccurrence::OldFate::keptForAnother;
    }
    ok = ok && text == QLatin1String("removed");
    return CarriedOccurrence::OldFate::removed;
}

QJsonObject objectOf(const QJsonObject& object, const QString& key, bool& ok) {
    ok = ok && object.value(key).isObject();
    return object.value(key).toObject();
}

}  // namespace

QJsonObject toJson(const CarriedOccurrence& carried) {
    return {{QStringLiteral("id"), carried.id},
            {QStringLiteral("account"), carried.account},
            {QStringLiteral("calendarId"), carried.calendarId},
            {QStringLiteral("seriesId"), carried.seriesId},
            {QStringLiteral("seriesRules"), QJsonArray::fromStringList(carried.seriesRules)},
            {QStringLiteral("seriesStart"), instantText(carried.seriesStart)},
            {QStringLiteral("seriesRulesBefore"), QJsonArray::fromStringList(carried.seriesRulesBefore)},
            {QStringLiteral("seriesStartBefore"), instantText(carried.seriesStartBefore)},
            {QStringLiteral("seriesUnconfirmed"), carried.seriesUnconfirmed},
            {QStringLiteral("zone"), carried.zone},
            {QStringLiteral("place"), instantText(carried.place)},
            {QStringLiteral("placed"), carried.placed},
            {QStringLiteral("wanted"), carried.wanted},
            {QStringLiteral("wantedDeleted"), carried.wantedDeleted},
            {QStringLiteral("changedElsewhere"), carried.changedElsewhere},
            {QStringLiteral("oldId"), carried.oldId},
            {QStringLiteral("oldEtag"), carried.oldEtag},
            {QStringLiteral("oldSeriesId"), carried.oldSeriesId},
            {QStringLiteral("oldFields"), carried.oldFields},
            {QStringLiteral("original"), instantText(carried.original)},
            {QStringLiteral("oldFate"), fateText(carried.oldFate)},
            {QStringLiteral("oldSeriesBefore"), carried.oldSeriesBefore},
            {QStringLiteral("oldPlain"), carried.oldPlain},
            {QStringLiteral("seriesChangesKind"), carried.seriesChangesKind},
            {QStringLiteral("oldDeletionSent"), carried.oldDeletionSent},
            {QStringLiteral("oldRecordSettled"), carried.oldRecordSettled},
            {QStringLiteral("originalAllDay"),
             carried.originalAllDay ? QJsonValue(*carried.originalAllDay) : QJsonValue()}};
}

template <>
std::optional<CarriedOccurrence> fromJson<CarriedOccurrence>(const QJsonObject& object) {
    StrictJsonReader reader(object);
    bool ok = true;
    CarriedOccurrence carried{
        reader.text(QStringLiteral("id")),
        reader.text(QStringLiteral("account")),
        reader.text(QStringLiteral("calendarId")),
        reader.text(QStringLiteral("seriesId")),
        reader.textList(QStringLiteral("seriesRules")),
        instantOf(object, QStringLiteral("seriesStart"), ok),
        reader.textList(QStringLiteral("seriesRulesBefore")),
        optionalInstantOf(object, QStringLiteral("seriesStartBefore")),
        // Kept by later versions only: absent, the entry reads as before them.
        object.value(QStringLiteral("seriesUnconfirmed")).toBool(),
        reader.text(QStringLiteral("zone")),
        instantOf(object, QStringLiteral("place"), ok),
        reader.flag(QStringLiteral("placed")),
        objectOf(object, QStringLiteral("wanted"), ok),
        reader.flag(QStringLiteral("wantedDeleted")),
        reader.flag(QStringLiteral("changedElsewhere")),
        reader.text(QStringLiteral("oldId")),
        reader.text(QStringLiteral("oldEtag")),
        object.value(QStringLiteral("oldSeriesId")).toString(),
        objectOf(object, QStringLiteral("oldFields"), ok),
        instantOf(object, QStringLiteral("original"), ok),
        std::nullopt,
        fateOf(reader.text(QStringLiteral("oldFate")), ok),
        objectOf(object, QStringLiteral("oldSeriesBefore"), ok),
        objectOf(object, QStringLiteral("oldPlain"), ok),
        reader.flag(QStringLiteral("seriesChangesKind")),
        reader.flag(QStringLiteral("oldDeletionSent")),
    };
    if (!reader.ok() || !ok) {
        return std::nullopt;
    }
    // Kept by later versions only. Before them, an entry at its place under a series that stood had read
    // its old record again already.
    const QJsonValue settled = object.value(QStringLiteral("oldRecordSettled"));
    carried.oldRecordSettled =
        settled.isBool() ? settled.toBool() : carried.placed && !carried.seriesUnconfirmed;
    const QJsonValue originalAllDay = object.value(QStringLiteral("originalAllDay"));
    if (originalAllDay.isBool()) {
        carried.originalAllDay = originalAllDay.toBool();
    }
    return carried;
}

CarriedOccurrences& CarriedOccurrences::of(QObject& state) {
    auto* carried = state.findChild<CarriedOccurrences*>(QString(), Qt::FindDirectChildrenOnly);
    if (!carried) {
        carried = new CarriedOccurrences(&state);
        carried->load();
    }
    return *carried;
}

CarriedOccurrence CarriedOccurrences::current(const CarriedOccurrence& entry) const {
    for (const CarriedOccurrence& stored : m_entries) {
        if (stored.id == entry.id) {
            return stored;
        }
    }
    return entry;
}

QList<CarriedOccurrence> CarriedOccurrences::unheld() const {
    QList<CarriedOccurrence> found;
    for (const CarriedOccurrence& entry : m_entries) {
        if (!m_held.contains(entry.id)) {
            found.append(entry);
        }
    }
    return found;
}

void CarriedOccurrences::addHeld(const QList<CarriedOccurrence>& entries) {
    if (entries.isEmpty()) {
        return;
    }
    for (const CarriedOccurrence& entry : entries) {
        m_entries.append(entry);
        m_held.insert(entry.id);
    }
    save();
}

void CarriedOccurrences::hold(const QString& id) {
    m_held.insert(id);
}

void CarriedOccurrences::release(const QString& id) {
    m_held.remove(id);
}

void CarriedOccurrences::update(const CarriedOccurrence& entry) {
    for (CarriedOccurrence& stored : m_entries) {
        if (stored.id == entry.id) {
            if (stored != entry) {
                stored = entry;
                save();
            }
            return;
        }
    }
}

void CarriedOccurrences::remove(const QString& id) {
    m_held.remove(id);
    if (m_entries.removeIf([&id](const CarriedOccurrence& entry) { return entry.id == id; }) > 0) {
        save();
    }
}

void CarriedOccurrences::replace(const QStringList& ids, const QList<CarriedOccurrence>& entries) {
    for (const QString& id : ids) {
        m_held.remove(id);
    }
    m_entries.removeIf([&ids](const CarriedOccurrence& entry) { return ids.contains(entry.id); });
    for (const CarriedOccurrence& entry : entries) {
        m_entries.append(entry);
        m_held.insert(entry.id);
    }
    save();
}

bool CarriedOccurrences::hides(const CalendarEvent& event) const {
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&event](const CarriedOccurrence& entry) {
        return entry.oldFate == CarriedOccurrence::OldFate::removed && !entry.seriesUnconfirmed &&
               !entry.oldId.isEmpty() && entry.oldId == event.id && entry.calendarId == event.calendarId &&
               entry.account == event.accountEmail && event.provider == CalendarProvider::google;
    });
}

QList<CalendarEvent> CarriedOccurrences::withoutHidden(QList<CalendarEvent> events) const {
    if (std::none_of(m_entries.cbegin(), m_entries.cend(),
                     [](const CarriedOccurrence& entry) { return !entry.oldId.isEmpty(); })) {
        return events;
    }
    events.removeIf([this](const CalendarEvent& event) { return hides(event); });
    return events;
}

void CarriedOccurrences::load() {
    m_entries = m_file.load();
}

void CarriedOccurrences::save() {
    (void)m_file.save(m_entries);  // a failure is logged where it happens
}
