#pragma once

#include "platform/ical_event_edit.h"

#include <QByteArray>

#include <functional>
#include <vector>

// A calendar file parsed a piece at a time, so that a large file never stands in memory as one libical
// tree: first its VCALENDAR with everything but the events, to-dos and time zones (its properties), then
// each event or to-do on its own, parsed when it is asked for and freed once it has been looked at. The
// time zones are kept as their content lines, unparsed: most files of a store repeat the same few
// definitions, which a zone registry parses once (IcalZoneRegistry::zoneForDefinition).
//
// The pieces are what libical's parser makes of the whole text: its own reading of lines and folds feeds
// one parser with the calendar's lines and another with each event's. A BEGIN or END line of an unusual
// form (a parameter, a space before the colon, a component name that is not one plain word) is not
// routed: such a file is parsed as one tree.
class IcalCalendarParts {
public:
    IcalCalendarParts() = default;  // no calendar
    // Parses the calendar; the text is kept (shared, not copied) for the events and to-dos.
    explicit IcalCalendarParts(QByteArray text);
    // The file parsed as one tree, as libical parses a text.
    [[nodiscard]] static IcalCalendarParts whole(QByteArray text);

    // The VCALENDAR without its events, to-dos and time zones (with them when the file was parsed whole);
    // null when the text is no calendar libical can read (none, several, or one never ended).
    [[nodiscard]] icalcomponent* calendar() const { return m_calendar.get(); }
    // Each VTIMEZONE right in the calendar, in the order of the file, as its content lines (unfolded, each
    // ended by CRLF) from its BEGIN to its END: what libical's parser would have made the component of.
    // None when the file was parsed whole.
    [[nodiscard]] const std::vector<QByteArray>& zoneDefinitions() const { return m_zoneDefinitions; }
    // Whether the file was parsed as one tree.
    [[nodiscard]] bool isWhole() const { return m_whole; }
    // The events and to-dos of the calendar (none counted in a file parsed whole).
    [[nodiscard]] int itemCount() const { return m_eventCount + m_todoCount; }

    // Parses every event and to-do now, to be handed out later: for a worker thread that parses small
    // files ahead of the thread that digests them.
    void parseItems();
    // Hands each VEVENT or VTODO (`kind`) of the calendar to `take`, in the order of the file; each one
    // is freed once `take` returns (but in a file parsed whole). Once per kind.
    void forEachItem(icalcomponent_kind kind, const std::function<void(icalcomponent*)>& take);

private:
    void forEachParsedItem(icalcomponent_kind kind, const std::function<void(IcalComponentPtr)>& take) const;

    QByteArray m_text;
    IcalComponentPtr m_calendar;
    bool m_whole = false;
    bool m_itemsParsed = false;
    std::vector<IcalComponentPtr> m_events;  // parsed ahead
    std::vector<IcalComponentPtr> m_todos;
    std::vector<QByteArray> m_zoneDefinitions;
    int m_eventCount = 0;
    int m_todoCount = 0;
};
