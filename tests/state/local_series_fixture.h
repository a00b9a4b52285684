#pragma once

// A local calendar holding a file as another program wrote it, read by a new state; and what its files
// hold as libical itself expands them: the occurrences of every series in its folder, each where its
// override shows it.

#include "event_changes_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTimeZone>

#include <libical/ical.h>

#include <algorithm>
#include <vector>

namespace LocalStoreOccurrences {

// The zone whose midnights all-day occurrences start at.
inline const QTimeZone kOccurrenceDays("Asia/Tokyo");

// One occurrence of what a file holds: the start its series gives it, and where it shows.
struct Occurrence {
    QDateTime original;
    QDateTime shown;
    bool operator<(const Occurrence& other) const { return shown < other.shown; }
};

// Days count from their midnight in Tokyo.
inline qint64 utcOf(icaltimetype time) {
    if (time.is_date) {
        return QDateTime(QDate(time.year, time.month, time.day), QTime(0, 0), kOccurrenceDays)
            .toSecsSinceEpoch();
    }
    return icaltime_as_timet_with_zone(time, time.zone ? time.zone : icaltimezone_get_utc_timezone());
}

// A time property's value with its TZID looked up in the file (libical leaves it floating).
inline icaltimetype zonedTime(icalproperty* property, icalcomponent* file) {
    icaltimetype time = icalvalue_get_datetime(icalproperty_get_value(property));
    if (icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER)) {
        time.zone = icalcomponent_get_timezone(file, icalparameter_get_tzid(tzid));
    }
    return time;
}

inline void collectStart(icalcomponent* event, icaltime_span* span, void* data) {
    auto* starts = static_cast<std::vector<std::pair<qint64, bool>>*>(data);
    const bool isDate = icalcomponent_get_dtstart(event).is_date != 0;
    starts->emplace_back(span->start, isDate);
}

// Every occurrence the folder's files give from `from` to `to`, as libical expands each series (its
// RRULEs and RDATEs less its EXDATEs), an overridden one where its override shows; in order of start.
inline QList<Occurrence> libicalOccurrences(const QString& folder, const QDateTime& from,
                                            const QDateTime& to) {
    QList<Occurrence> found;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.ics")})) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        icalcomponent* parsed = icalparser_parse_string(file.readAll().constData());
        QMap<QString, QList<icalcomponent*>> byUid;
        for (icalcomponent* event = icalcomponent_get_first_component(parsed, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(parsed, ICAL_VEVENT_COMPONENT)) {
            byUid[QString::fromUtf8(icalcomponent_get_uid(event))].append(event);
        }
        for (const QList<icalcomponent*>& item : std::as_const(byUid)) {
            QMap<qint64, qint64> overridden;  // original start to shown start
            icalcomponent* master = nullptr;
            for (icalcomponent* event : item) {
                icalproperty* recurrenceId =
                    icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
                if (!recurrenceId) {
                    master = event;
                    continue;
                }
                icalproperty* start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
                overridden.insert(utcOf(zonedTime(recurrenceId, parsed)), utcOf(zonedTime(start, parsed)));
            }
            if (!master) {
                continue;
            }
            std::vector<std::pair<qint64, bool>> starts;
            icalcomponent_foreach_recurrence(
                master,
                icaltime_from_timet_with_zone(from.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone()),
                icaltime_from_timet_with_zone(to.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone()),
                collectStart, &starts);
            for (const auto& [start, isDate] : starts) {
                // A day's span starts at its midnight in UTC: the day itself counts.
                const qint64 original = isDate
                                            ? QDateTime(QDateTime::fromSecsSinceEpoch(start, Qt::UTC).date(),
                                                        QTime(0, 0), kOccurrenceDays)
                                                  .toSecsSinceEpoch()
                                            : start;
                found.append({QDateTime::fromSecsSinceEpoch(original, Qt::UTC),
                              QDateTime::fromSecsSinceEpoch(overridden.value(original, original), Qt::UTC)});
            }
        }
        icalcomponent_free(parsed);
    }
    std::sort(found.begin(), found.end());
    return found;
}

inline QList<QDateTime> within(QList<QDateTime> starts, const QDateTime& from, const QDateTime& to) {
    starts.removeIf([&](const QDateTime& start) { return start < from || start >= to; });
    std::sort(starts.begin(), starts.end());
    return starts;
}

}  // namespace LocalStoreOccurrences

class LocalSeriesFixture : public EventChangesFixture {
protected:
    [[nodiscard]] QString folder(const CalendarInfo& local) const {
        return root() + QLatin1Char('/') + local.id;
    }
    // The calendar with only `text` in it, and a state that has read it.
    std::unique_ptr<AppState> stateOver(const CalendarInfo& local, const QByteArray& text) {
        for (const QString& name : QDir(folder(local)).entryList({QStringLiteral("*.ics")})) {
            QFile::remove(folder(local) + QLatin1Char('/') + name);
        }
        putFile(local.id, QStringLiteral("series.ics"), text);
        auto state = makeChangingState({local});
        awaitTask(state->refresh(true));
        return state;
    }
};
