#include "platform/ical_calendar_parts.h"

#include "platform/ical_text_lines.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include <strings.h>

namespace {

enum class Marker { none, begin, end, unusual };

struct LineMarker {
    Marker marker = Marker::none;
    // Of a BEGIN line whose value is one plain word (letters, digits, "-"), what libical makes of it.
    std::optional<icalcomponent_kind> kind;
};

// Whether libical takes the line for the start or the end of a component: when its name (up to the
// first ":" or ";", spaces after it dropped) is BEGIN or END in any case. Only the plain form
// "BEGIN:<word>" or "END:..." is routed; another form is unusual.
LineMarker markerOf(const char* line) {
    const size_t nameEnd = std::strcspn(line, ":;");
    if (line[nameEnd] == '\0') {
        return {};
    }
    size_t nameLength = nameEnd;
    while (nameLength > 0 && std::isspace(static_cast<unsigned char>(line[nameLength - 1]))) {
        --nameLength;
    }
    const bool begin = nameLength == 5 && strncasecmp(line, "BEGIN", 5) == 0;
    const bool end = nameLength == 3 && strncasecmp(line, "END", 3) == 0;
    if (!begin && !end) {
        return {};
    }
    if (nameLength != nameEnd || line[nameEnd] != ':') {
        return {Marker::unusual, std::nullopt};
    }
    if (end) {
        return {Marker::end, std::nullopt};
    }
    const char* value = line + nameEnd + 1;
    const bool plain = *value != '\0' && std::all_of(value, value + std::strlen(value), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
    });
    return {Marker::begin, plain ? std::optional(icalcomponent_string_to_kind(value)) : std::nullopt};
}

bool isItemKind(icalcomponent_kind kind) {
    return kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT;
}

bool isZoneKind(icalcomponent_kind kind) {
    return kind == ICAL_VTIMEZONE_COMPONENT;
}

// Where each content line goes, nesting components as libical does (an END closes the last component
// opened, whatever it names): the lines of each event, to-do and time zone right in the file's first
// top-level component, when that is a VCALENDAR, to that component; every other line to the calendar.
class LineRouter {
public:
    struct Route {
        bool routed = true;  // false: a BEGIN or END of an unusual form, or an END with nothing open
        icalcomponent_kind item = ICAL_NO_COMPONENT;  // the kind of the component the line is part of
        bool opensItem = false;
    };

    Route route(const char* line) {
        const LineMarker marker = markerOf(line);
        if (marker.marker == Marker::unusual) {
            return {false};
        }
        if (m_item != ICAL_NO_COMPONENT) {
            const Route route{true, m_item, false};
            if (marker.marker == Marker::begin) {
                ++m_depth;
            } else if (marker.marker == Marker::end && --m_depth == 1) {
                m_item = ICAL_NO_COMPONENT;
            }
            return route;
        }
        Route route;
        if (marker.marker == Marker::begin) {
            if (m_depth <= 1 && !marker.kind) {
                return {false};
            }
            if (m_depth == 0) {
                m_inCalendar = ++m_topLevel == 1 && *marker.kind == ICAL_VCALENDAR_COMPONENT;
            } else if (m_depth == 1 && m_inCalendar &&
                       (isItemKind(*marker.kind) || isZoneKind(*marker.kind))) {
                m_item = *marker.kind;
                route = {true, m_item, true};
            }
            ++m_depth;
        } else if (marker.marker == Marker::end) {
            if (m_depth == 0) {
                return {false};
            }
            if (--m_depth == 0) {
                m_inCalendar = false;
            }
        }
        return route;
    }

    // Whether the first top-level component has ended: no item follows.
    [[nodiscard]] bool pastCalendar() const { return m_topLevel > 0 && m_depth == 0; }

private:
    int m_depth = 0;
    int m_topLevel = 0;
    bool m_inCalendar = false;
    icalcomponent_kind m_item = ICAL_NO_COMPONENT;  // the component being routed, from its BEGIN to its END
};

}  // namespace

IcalCalendarParts::IcalCalendarParts(QByteArray text) : m_text(std::move(text)) {
    const IcalTolerantParsing tolerant;
    IcalContentLines lines(m_text);
    IcalParserPtr parser(icalparser_new());
    LineRouter router;
    std::vector<IcalComponentPtr> roots;
    while (char* line = lines.next()) {
        const LineRouter::Route route = router.route(line);
        if (!route.routed) {
            m_whole = true;
            break;
        }
        if (isZoneKind(route.item)) {
            if (route.opensItem) {
                m_zoneDefinitions.emplace_back();
            }
            m_zoneDefinitions.back().append(line).append("\r\n");
            continue;
        }
        if (route.item != ICAL_NO_COMPONENT) {
            if (route.opensItem) {
                ++(route.item == ICAL_VEVENT_COMPONENT ? m_eventCount : m_todoCount);
            }
            continue;
        }
        if (icalcomponent* root = icalparser_add_line(parser.get(), line)) {
            roots.emplace_back(root);
        }
    }
    if (m_whole) {
        m_zoneDefinitions.clear();
        m_calendar = parseIcalCalendar(m_text);
        return;
    }
    // Several top-level components are no calendar (libical gathers them under an XROOT).
    if (roots.size() == 1 && icalcomponent_isa(roots.front().get()) == ICAL_VCALENDAR_COMPONENT) {
        m_calendar = std::move(roots.front());
    }
}

IcalCalendarParts IcalCalendarParts::whole(QByteArray text) {
    IcalCalendarParts parts;
    parts.m_calendar = parseIcalCalendar(text);
    parts.m_text = std::move(text);
    parts.m_whole = true;
    return parts;
}

void IcalCalendarParts::forEachParsedItem(icalcomponent_kind kind,
                                          const std::function<void(IcalComponentPtr)>& take) const {
    if (!m_calendar || (kind == ICAL_VEVENT_COMPONENT ? m_eventCount : m_todoCount) == 0) {
        return;
    }
    const IcalTolerantParsing tolerant;
    IcalContentLines lines(m_text);
    IcalParserPtr parser(icalparser_new());
    LineRouter router;
    while (char* line = lines.next()) {
        const LineRouter::Route route = router.route(line);
        if (route.item == kind) {
            if (icalcomponent* item = icalparser_add_line(parser.get(), line)) {
                take(IcalComponentPtr(item));
            }
        } else if (router.pastCalendar()) {
            break;
        }
    }
}

void IcalCalendarParts::parseItems() {
    if (m_whole || m_itemsParsed) {
        return;
    }
    m_itemsParsed = true;
    m_events.reserve(size_t(m_eventCount));
    forEachParsedItem(ICAL_VEVENT_COMPONENT,
                      [this](IcalComponentPtr item) { m_events.push_back(std::move(item)); });
    m_todos.reserve(size_t(m_todoCount));
    forEachParsedItem(ICAL_VTODO_COMPONENT,
                      [this](IcalComponentPtr item) { m_todos.push_back(std::move(item)); });
}

void IcalCalendarParts::forEachItem(icalcomponent_kind kind,
                                    const std::function<void(icalcomponent*)>& take) {
    if (m_whole) {
        for (icalcomponent* item = m_calendar ? icalcomponent_get_first_component(m_calendar.get(), kind)
                                              : nullptr;
             item; item = icalcomponent_get_next_component(m_calendar.get(), kind)) {
            take(item);
        }
        return;
    }
    if (m_itemsParsed) {
        std::vector<IcalComponentPtr>& parsed = kind == ICAL_VEVENT_COMPONENT ? m_events : m_todos;
        for (IcalComponentPtr& item : parsed) {
            take(item.get());
            item.reset();
        }
        parsed = std::vector<IcalComponentPtr>();
        return;
    }
    forEachParsedItem(kind, [&take](IcalComponentPtr item) { take(item.get()); });
}
