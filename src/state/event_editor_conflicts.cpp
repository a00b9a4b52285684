// The event editor's overlap check: which loaded events the edited range overlaps, the free slots of
// the same length to move to, and the key that spares the search while nothing it reads has changed.
#include "foundation/date_formatting.h"
#include "foundation/date_texts.h"
#include "foundation/locale_settings.h"
#include "logic/overlap_finder.h"
#include "state/app_state.h"
#include "state/event_editor_model.h"

#include <QLocale>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// The free slots offered beside an overlap: three of the event's length, between 9:00 and 18:00 of its
// day and the six days after it, every day of the week, all-day events leaving the time free.
SlotFinderConfig openSlotSearch(int durationMinutes) {
    SlotFinderConfig config;
    config.durationMinutes = durationMinutes;
    config.days = 7;
    config.workStartHour = 9;
    config.workEndHour = 18;
    config.weekdaysOnly = false;
    config.stepMinutes = 30;
    config.bufferMinutes = 0;
    config.ignoreAllDay = true;
    config.maxSlots = 3;
    return config;
}

QString secondsText(const QDateTime& moment) {
    return QString::number(double(moment.toMSecsSinceEpoch()) / 1000.0, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

QString EventEditorModel::conflictKey() const {
    return QStringList{secondsText(start.value()), secondsText(end.value()),
                       isAllDay.value() ? QStringLiteral("true") : QStringLiteral("false"),
                       m_event ? m_event->id : QString(), QString::number(m_eventsGeneration)}
        .join(u'|');
}

void EventEditorModel::recheckConflicts() {
    QString key = conflictKey();
    if (key == conflict->key) {
        return;
    }
    EditorConflictResult result;
    result.key = std::move(key);
    if (isAllDay.value() || end.value() <= start.value()) {
        conflict = std::move(result);
        return;
    }
    // Only events that reach into the range (for the overlaps) or into the searched days (for the slots)
    // can count: picked out first, so the searches sort and scan a few hundred events, not every one.
    const QList<CalendarEvent>& events = m_app.events.value();
    const AppCalendar calendar = AppCalendar::current();
    const QDateTime searchStart = calendar.startOfDay(start.value());
    const QDateTime searchEnd = calendar.addDays(searchStart, 8);
    QList<CalendarEvent> overlapping;
    QList<CalendarEvent> busy;  // the edited event's own stored copy blocks nothing; its mirrored copies do
    for (const CalendarEvent& event : events) {
        if (event.start < end.value() && event.end > start.value()) {
            overlapping.append(event);
        }
        if (event.start < searchEnd && event.end > searchStart && !(m_event && event.id == m_event->id)) {
            busy.append(event);
        }
    }
    result.conflicts =
        findOverlappingEvents(start.value(), end.value(), m_event ? std::optional(m_event->id) : std::nullopt,
                              m_event ? m_event->mirrorGroup : std::nullopt, overlapping);
    if (!result.conflicts.isEmpty()) {
        const qint64 minutes = std::max<qint64>(start->secsTo(end.value()) / 60, 5);
        const int length = int(std::min<qint64>(minutes, std::numeric_limits<int>::max()));
        result.slots = findFreeSlots(busy, start.value(), openSlotSearch(length), calendar,
                                     LocaleSettings::shared().code(), BusyLookup::merged);
    }
    conflict = std::move(result);
}

QString EventEditorModel::openSlotLabel(const TimeInterval& slot) const {
    if (AppCalendar::current().isSameDay(slot.start, start.value())) {
        return timeRangeText(slot.start, slot.end);
    }
    return makeDateFormatter(QStringLiteral("MMMdE")).format(slot.start) + u' ' +
           makeDateFormatter(QStringLiteral("jmm")).format(slot.start);
}

void EventEditorModel::moveToSlot(const TimeInterval& slot) {
    // Written directly, not through the start field: the end does not follow, and the schedule does not
    // count as edited by hand.
    const bool checks = std::exchange(m_checksConflicts, false);  // one check for the pair, not two
    start = slot.start;
    end = slot.end;
    m_checksConflicts = checks;
    if (checks) {
        recheckConflicts();
    }
}
