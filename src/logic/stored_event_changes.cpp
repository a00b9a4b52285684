#include "logic/stored_event_changes.h"

#include "foundation/date_formatting.h"

#include <QSet>

#include <algorithm>

namespace {

// An absent text and an empty one say the same: nothing written.
bool sameText(const std::optional<QString>& a, const std::optional<QString>& b) {
    return a.value_or(QString()) == b.value_or(QString());
}

bool sameTimes(const EventDraft& a, const EventDraft& b) {
    return a.isAllDay == b.isAllDay && a.start == b.start && a.end == b.end;
}

// The alerts the store holds, less those the user took away and with those the user added; alerts of
// another program's that the user never saw stay.
QList<qint64> alertsOverStored(const QList<qint64>& readAs, const QList<qint64>& edited,
                               const QList<qint64>& stored) {
    QList<qint64> merged;
    for (const qint64 minutes : stored) {
        if (!readAs.contains(minutes) || edited.contains(minutes)) {
            merged.append(minutes);
        }
    }
    for (const qint64 minutes : edited) {
        if (!readAs.contains(minutes) && !stored.contains(minutes)) {
            merged.append(minutes);
        }
    }
    return merged;
}

qint64 minuteOfDay(const QDateTime& moment, const QTimeZone& zone) {
    const QTime clock = AppCalendar(zone).timeOf(moment);
    return clock.hour() * 60 + clock.minute();
}

// The minutes before a series' start of an alert chosen `minutes` before an occurrence of the other
// kind: all-day ones count back from the start of their day.
qint64 minutesInSeriesKind(qint64 minutes, const EventDraft& occurrence, bool seriesAllDay,
                           const EventDraft& series, const QTimeZone& zone) {
    if (occurrence.isAllDay && !seriesAllDay) {
        return minutes + minuteOfDay(series.start, zone);
    }
    if (!occurrence.isAllDay && seriesAllDay) {
        return std::clamp<qint64>(minutes - minuteOfDay(occurrence.start, zone), 0, minutes);
    }
    return minutes;
}

}  // namespace

EventDraft draftOverSeries(const EventDraft& readAs, const EventDraft& edited, const EventDraft& series,
                           const QTimeZone& zone) {
    EventDraft merged = draftOverStoredEvent(readAs, edited, series);
    merged.start = series.start;
    merged.end = series.end;
    merged.isAllDay = series.isAllDay;
    merged.reminderMinutes = series.reminderMinutes;
    if (edited.reminderMinutes == readAs.reminderMinutes) {
        return merged;
    }
    if (!edited.reminderMinutes || edited.reminderMinutes->isEmpty()) {
        merged.reminderMinutes = edited.reminderMinutes;
        return merged;
    }
    // The alert chosen: the one the editor added, or, where it was among the occurrence's others, the
    // one it shows now.
    const QList<qint64> shownBefore = readAs.reminderMinutes.value_or(QList<qint64>());
    QList<qint64> chosen;
    for (const qint64 minutes : *edited.reminderMinutes) {
        if (!shownBefore.contains(minutes)) {
            chosen.append(minutes);
        }
    }
    if (chosen.isEmpty()) {
        chosen.append(*std::max_element(edited.reminderMinutes->cbegin(), edited.reminderMinutes->cend()));
    }
    const bool seriesAllDay = edited.isAllDay != readAs.isAllDay ? edited.isAllDay : series.isAllDay;
    QList<qint64> minutes = series.reminderMinutes.value_or(QList<qint64>());
    if (!minutes.isEmpty()) {
        minutes.removeAll(*std::max_element(minutes.cbegin(), minutes.cend()));
    }
    for (const qint64 each : std::as_const(chosen)) {
        const qint64 converted = minutesInSeriesKind(each, edited, seriesAllDay, series, zone);
        if (!minutes.contains(converted)) {
            minutes.append(converted);
        }
    }
    std::sort(minutes.begin(), minutes.end());
    merged.reminderMinutes = minutes;
    return merged;
}

EventDraft draftOverStoredEvent(const EventDraft& readAs, const EventDraft& edited,
                                const EventDraft& stored) {
    EventDraft merged = edited;
    if (edited.summary == readAs.summary) {
        merged.summary = stored.summary;
    }
    if (sameText(edited.description, readAs.description)) {
        merged.description = stored.description;
    }
    if (sameText(edited.location, readAs.location)) {
        merged.location = stored.location;
    }
    if (sameTimes(edited, readAs)) {
        merged.start = stored.start;
        merged.end = stored.end;
        merged.isAllDay = stored.isAllDay;
    }
    if (edited.reminderMinutes == readAs.reminderMinutes) {
        merged.reminderMinutes = std::nullopt;
    } else if (edited.reminderMinutes) {
        merged.reminderMinutes =
            alertsOverStored(readAs.reminderMinutes.value_or(QList<qint64>()), *edited.reminderMinutes,
                             stored.reminderMinutes.value_or(QList<qint64>()));
    }
    if (guestAddresses(edited.attendees) == guestAddresses(readAs.attendees)) {
        merged.attendees = stored.attendees;
    }
    return merged;
}
