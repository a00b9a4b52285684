#include "platform/ical_calendar_parts.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include <strings.h>

namespace {

// The lines of a text as libical's string reader hands them out (icalparser_string_line_generator, whose
// state is not public): from a byte-order mark on, each up to and with its "\n" (or a lone "\r", read
// as "\n"), at most `size` - 1 bytes at a time, up to the first NUL.
struct TextCursor {
    const char* text = nullptr;
    const char* at = nullptr;
};

char* nextTextLine(char* out, size_t size, void* data) {
    auto* cursor = static_cast<TextCursor*>(data);
    if (!cursor->at) {
        cursor->at = cursor->text;
        if (std::strncmp(cursor->at, "\xEF\xBB\xBF", 3) == 0) {
            cursor->at += 3;
        }
    }
    if (*cursor->at == '\0') {
        return nullptr;
    }
    bool loneReturn = false;
    size_t length = 0;
    if (const char* newline = std::strchr(cursor->at, '\n')) {
        length = size_t(newline + 1 - cursor->at);
    } else if (const char* ret = std::strchr(cursor->at, '\r')) {
        length = size_t(ret + 1 - cursor->at);
        loneReturn = true;
    } else {
        length = std::strlen(cursor->at);
    }
    if (length > size - 1) {
        length = size - 1;
    }
    std::memcpy(out, cursor->at, length);
    if (loneReturn) {
        out[length - 1] = '\n';
    }
    out[length] = '\0';
    cursor->at += length;
    return out;
}

struct ParserDeleter {
    void operator()(icalparser* parser) const { icalparser_free(parser); }
};
using ParserPtr = std::unique_ptr<icalparser, ParserDeleter>;

// The content lines of a text, unfolded by libical's own reader.
class ContentLines {
public:
    explicit ContentLines(const QByteArray& text) : m_reader(icalparser_new()) {
        m_cursor.text = text.constData();
        icalparser_set_gen_data(m_reader.get(), &m_cursor);
    }
    ~ContentLines() { icalmemory_free_buffer(m_line); }
    ContentLines(const ContentLines&) = delete;
    ContentLines& operator=(const ContentLines&) = delete;

    // The next line, valid until the next call; null at the end.
    char* next() {
        icalmemory_free_buffer(m_line);
        m_line = icalparser_get_line(m_reader.get(), nextTextLine);
        return m_line;
    }

private:
    TextCursor m_cursor;
    ParserPtr m_reader;
    char* m_line = nullptr;
};

// Malformed data is noted in the components, not raised, while libical parses (as
// icalparser_parse_string has it).
class TolerantParsing {
public:
    TolerantParsing() : m_before(icalerror_get_error_state(ICAL_MALFORMEDDATA_ERROR)) {
        icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, ICAL_ERROR_NONFATAL);
    }
    ~TolerantParsing() { icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, m_before); }
    TolerantParsing(const TolerantParsing&) = delete;
    TolerantParsing& operator=(const TolerantParsing&) = delete;

private:
    icalerrorstate m_before;
};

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
    const TolerantParsing tolerant;
    ContentLines lines(m_text);
    ParserPtr parser(icalparser_new());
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
    const TolerantParsing tolerant;
    ContentLines lines(m_text);
    ParserPtr parser(icalparser_new());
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
