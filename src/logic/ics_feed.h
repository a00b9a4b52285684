#pragma once

#include "logic/ics_time_zones.h"
#include "models/calendar_event.h"
#include "platform/ical_series.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The repeating events of one feed, kept with the zones they were read in, so that any period can be
// filled with their occurrences without reading the feed again. Unchanged once read; used on one
// thread at a time.
class ICSFeedSeries {
public:
    struct Override {
        CalendarEvent event;  // its own fields and times
        bool cancelled = false;
    };
    struct Series {
        CalendarEvent master;  // what every occurrence shows; its start and end are those of DTSTART
        QString idPrefix;      // "sub::" and the UID: an occurrence adds "#" and its original start
        bool cancelled = false;
        IcalSeries times;
        std::vector<Override> overrides;
        std::vector<IcalOverrideTimes> overrideTimes;  // the same order as `overrides`
    };
    // A series whose occurrences in the period are not all placed, and why.
    struct Cut {
        QString title;
        IcalCut why = IcalCut::none;
        bool operator==(const Cut&) const = default;
    };
    struct Occurrences {
        QList<CalendarEvent> events;
        QList<Cut> cut;
    };

    ICSFeedSeries(std::unique_ptr<ICSTimeZones> zones, std::vector<Series> series);

    // The occurrences that overlap [from, to). Each one's id is the series' id, "#" and its original
    // start in seconds since 1970, the same in every period; an override takes the place and the id of
    // the occurrence it replaces; excluded dates and cancelled series or occurrences give none.
    [[nodiscard]] Occurrences occurrences(const QDateTime& from, const QDateTime& to) const;
    // The same occurrences appended to `events`; returns the series that were cut.
    QList<Cut> appendOccurrences(const QDateTime& from, const QDateTime& to,
                                 QList<CalendarEvent>& events) const;
    // The sync log's words for cut series: each title, and why it was cut.
    [[nodiscard]] static QString cutText(const QList<Cut>& cut);

    [[nodiscard]] const std::vector<Series>& series() const { return m_series; }

private:
    std::unique_ptr<ICSTimeZones> m_zones;  // the series' times point into its zones
    std::vector<Series> m_series;
};

// What a feed holds.
struct ICSFeed {
    QList<CalendarEvent> events;                  // events that do not repeat, in feed order
    std::shared_ptr<const ICSFeedSeries> series;  // none when no event repeats
    int eventComponents = 0;                      // VEVENTs met, also those that gave nothing
    // A VCALENDAR was met: the text is a calendar, perhaps one without events. A page that a server
    // sends in place of its feed (a sign-in or error page) holds none.
    bool isCalendar = false;

    // The events of a period: every single event, and the occurrences of the series in [from, to).
    [[nodiscard]] QList<CalendarEvent> eventsIn(const QDateTime& from, const QDateTime& to) const;
    [[nodiscard]] bool hasEvents() const {
        return !events.isEmpty() || (series && !series->series().empty());
    }
};
