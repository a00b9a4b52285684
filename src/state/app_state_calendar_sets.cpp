// Named sets of visible calendars. Stored under "calendarSets" element by element, so a set this
// version cannot read is kept as it was instead of being erased by the next save.
#include "state/app_state.h"

#include <QUuid>

QStringList AppState::selectedCalendarKeys() const {
    QStringList keys;
    for (const CalendarInfo& calendar : calendars.value()) {
        if (calendar.selected) {
            keys.append(calendar.calendarKey());
        }
    }
    return keys;
}

void AppState::loadCalendarSets() {
    calendarSets = m_calendarSetStore.load();
}

void AppState::saveCalendarSets() {
    m_calendarSetStore.save(calendarSets.value());
}

std::optional<QString> AppState::activeCalendarSetId() const {
    const QStringList selected = selectedCalendarKeys();
    const QSet<QString> selection(selected.begin(), selected.end());
    for (const CalendarSet& set : calendarSets.value()) {
        if (QSet<QString>(set.calendarKeys.begin(), set.calendarKeys.end()) == selection) {
            return set.id;
        }
    }
    return std::nullopt;
}

void AppState::applyCalendarSet(const CalendarSet& set) {
    const QSet<QString> keys(set.calendarKeys.begin(), set.calendarKeys.end());
    const qsizetype count = calendars->size();
    for (qsizetype i = 0; i < count; ++i) {
        calendars.modify([i, &keys](QList<CalendarInfo>& list) {
            list[i].selected = keys.contains(list[i].calendarKey());
        });
    }
    loadYearEventDays(true);
    startRefresh(true);
}

CalendarSet AppState::saveViewAsCalendarSet(const QString& name, const QString& symbol) {
    const CalendarSet set{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), name, symbol,
                          selectedCalendarKeys()};
    calendarSets.modify([&set](QList<CalendarSet>& list) { list.append(set); });
    saveCalendarSets();
    return set;
}

void AppState::updateCalendarSet(const QString& setId) {
    const QList<CalendarSet>& sets = calendarSets.value();
    for (qsizetype i = 0; i < sets.size(); ++i) {
        if (sets[i].id == setId) {
            const QStringList keys = selectedCalendarKeys();
            calendarSets.modify([i, &keys](QList<CalendarSet>& list) { list[i].calendarKeys = keys; });
            saveCalendarSets();
            return;
        }
    }
}

void AppState::renameCalendarSet(const QString& setId, const QString& name, const QString& symbol) {
    const QList<CalendarSet>& sets = calendarSets.value();
    for (qsizetype i = 0; i < sets.size(); ++i) {
        if (sets[i].id == setId) {
            calendarSets.modify([i, &name](QList<CalendarSet>& list) { list[i].name = name; });
            calendarSets.modify([i, &symbol](QList<CalendarSet>& list) { list[i].symbol = symbol; });
            saveCalendarSets();
            return;
        }
    }
}

void AppState::deleteCalendarSet(const QString& setId) {
    calendarSets.modify([&setId](QList<CalendarSet>& list) {
        list.removeIf([&setId](const CalendarSet& set) { return set.id == setId; });
    });
    saveCalendarSets();
}
