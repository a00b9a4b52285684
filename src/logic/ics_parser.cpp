/*
 * Reads the text of an iCalendar feed into single events and repeating series. Lines are unfolded
 * and handed one by one to a scan, which gathers the properties of the open event or the text of
 * the open time zone and acts on them when that component ends. Changed occurrences wait until
 * finish, which must come after the last line, because their master may stand anywhere in the
 * feed. When a zone is defined after an event that named it, a second scan reads the whole text
 * with the zones the first one filled. The public single-line and single-value functions share the
 * same splitting and time reading.
 */
#include "logic/ics_parser.h"

#include "foundation/text_chooser.h"
#include "platform/ical_text_lines.h"
#include "platform/ical_versions.h"

#include <QSet>
#include <QStringView>

#include <libical/ical.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

bool isIcsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// The second loop stops at first, so text of blanks alone gives an empty view and not a negative
// length.
QStringView trimmedSpacesAndTabs(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isIcsBlank(text[first])) {
        ++first;
    }
    while (last > first && isIcsBlank(text[last - 1])) {
        --last;
    }
    return text.sliced(first, last - first);
}

// The digits of text[from, from + count) as a number, or -1 when any of them is not an ASCII digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count) {
    // The range is not checked here: callers must first make sure that the text holds from + count
    // characters.
    int number = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return -1;
        }
        number = number * 10 + (c - u'0');
    }
    return number;
}

// Needs at least eight characters. "20240230" passes as digits (2024, 2, 30) but is refused by the
// calendar check.
std::optional<QDate> readDate(QStringView text) {
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 4, 2);
    const int day = digitsAt(text, 6, 2);
    if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day)) {
        return std::nullopt;
    }
    return QDate(year, month, day);
}

// "yyyyMMdd'T'HHmmss", exactly.
std::optional<std::pair<QDate, QTime>> readDateTime(QStringView text) {
    // The length is tested first, so that text[8] and the digit reads below stay inside the text.
    // "20240501T090000" has 15 characters; "20240501T0900" has 13 and is refused.
    if (text.size() != 15 || text[8] != u'T') {
        return std::nullopt;
    }
    const std::optional<QDate> date = readDate(text.first(8));
    const int hour = digitsAt(text, 9, 2);
    const int minute = digitsAt(text, 11, 2);
    const int second = digitsAt(text, 13, 2);
    if (!date || hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second)) {
        return std::nullopt;
    }
    return std::pair{*date, QTime(hour, minute, second)};
}

// A DATE or DATE-TIME value as written.
struct TimeValue {
    QDate date;
    std::optional<QTime> time;  // none for a date
    bool utc = false;
};

// The pointer leads into the given parameters and holds only while they exist unchanged; null
// means that no TZID was written.
const QString* tzidOf(const ICSParameters& parameters) {
    const auto found = parameters.constFind(QStringLiteral("TZID"));
    return found != parameters.constEnd() ? &*found : nullptr;
}

// VALUE=DATE, or else eight characters without "T".
bool isDateValue(const QString& value, const ICSParameters& parameters) {
    // A written VALUE wins over the shape: eight digits with VALUE=DATE-TIME are not taken as a
    // date, and then fail as a date-time. The upper-case key works because splitContentLine
    // upper-cases parameter names.
    const auto valueType = parameters.constFind(QStringLiteral("VALUE"));
    return valueType != parameters.constEnd() ? valueType->compare(u"DATE", Qt::CaseInsensitive) == 0
                                              : value.size() == 8 && !value.contains(u'T');
}

// The caller decides between date and date-time, and a value of the other form gives none:
// "20240501T090000" read as a date fails on its length instead of losing its time.
std::optional<TimeValue> readTimeValue(const QString& value, bool dateOnly) {
    if (dateOnly) {
        const std::optional<QDate> date = value.size() == 8 ? readDate(value) : std::nullopt;
        if (!date) {
            return std::nullopt;
        }
        return TimeValue{*date, std::nullopt, false};
    }
    // The "Z" is taken off before reading, since readDateTime accepts exactly 15 characters.
    const bool utc = value.endsWith(u'Z');
    const auto dateTime = readDateTime(utc ? QStringView(value).chopped(1) : QStringView(value));
    if (!dateTime) {
        return std::nullopt;
    }
    return TimeValue{dateTime->first, dateTime->second, utc};
}

// A date stands for the start of that day in the app's zone. The UTC test comes before the TZID is
// looked at, so a value ending in "Z" ignores a TZID written beside it.
QDateTime instantOf(const TimeValue& time, const ICSParameters& parameters, const ICSTimeZones& zones) {
    if (!time.time) {
        return time.date.startOfDay(zones.appZone()).toUTC();
    }
    if (time.utc) {
        return QDateTime(time.date, *time.time, Qt::UTC);
    }
    return zones.instantOf(time.date, *time.time, tzidOf(parameters));
}

// The end a DURATION gives (RFC 5545): weeks and days on the calendar, the rest exact. None for a bad
// or negative duration, and for a date start without whole days.
std::optional<QDateTime> endAfter(const TimeValue& start, const QDateTime& startInstant,
                                  const ICSParameters& startParameters, const QString& duration,
                                  const ICSTimeZones& zones) {
    const QByteArray text = duration.trimmed().toUpper().toLatin1();
    const icaldurationtype length = icaldurationtype_from_string(text.constData());
    if (icaldurationtype_is_bad_duration(length) || length.is_neg) {
        return std::nullopt;
    }
    // Days and the shorter units are kept apart because they are added differently below.
    // "P1DT2H30M" gives 1 day and 9000 seconds; "P2W" gives 14 days and 0 seconds.
    const int days = static_cast<int>(length.weeks * 7 + length.days);
    const qint64 seconds = qint64(length.hours) * 3600 + qint64(length.minutes) * 60 + length.seconds;
    // Hours and smaller units are dropped for a date start: "P1DT2H" counts as one day, and
    // "PT24H", which has no day part, gives no end.
    if (!start.time) {
        return days > 0 ? std::optional(start.date.addDays(days).startOfDay(zones.appZone()).toUTC())
                        : std::nullopt;
    }
    if (start.utc) {
        // UTC has no clock changes, so a day is exactly 86400 seconds.
        return startInstant.addSecs(qint64(days) * 86400 + seconds);
    }
    // The days move the date while the clock time stays, and only then is the instant worked out.
    // A start at 09:00 with "P1D" ends at 09:00 the next day, even when a clock change makes that
    // 23 or 25 hours.
    return zones.instantOf(start.date.addDays(days), *start.time, tzidOf(startParameters)).addSecs(seconds);
}

// Seconds since 1970 as a decimal with one fractional digit ("1714554000.0").
QString secondsWithPointText(const QDateTime& instant) {
    // The instant is cut to tenths, not rounded up: 1714554000250 milliseconds are 17145540002
    // tenths, of which 1714554000 are whole seconds, giving "1714554000.2".
    const qint64 milliseconds = instant.toMSecsSinceEpoch();
    const qint64 tenths = milliseconds >= 0 ? milliseconds / 100 : -((-milliseconds + 99) / 100);
    const qint64 whole = tenths >= 0 ? tenths / 10 : -((-tenths + 9) / 10);
    return QString::number(whole) + u'.' + QString::number(tenths - whole * 10);
}

// The properties an event is built from, in a fixed order; the scan keeps no others but the lines of
// its recurrence (kRepeatLine).
enum PropertySlot {
    // The numbers index PropertySlots and slotNames(), so the order here and there must be the
    // same. A new property needs an entry in both and a case in slotOf.
    dtStart,
    dtEnd,
    duration,
    summary,
    description,
    location,
    url,
    uid,
    status,
    recurrenceId,
    sequence,
    dtStamp,
    lastModified,
    // Must stay last: it is the size of the arrays indexed by slot.
    slotCount
};
// Equal to the array size and so not a valid index: code that gets it from slotOf must handle it
// before it touches a slot array.
constexpr int kRepeatLine = slotCount;  // RRULE, RDATE or EXDATE
using PropertySlots = std::array<const ICSProperty*, slotCount>;

const std::array<QString, slotCount>& slotNames() {
    static const std::array<QString, slotCount> names{
        QStringLiteral("DTSTART"),       QStringLiteral("DTEND"),       QStringLiteral("DURATION"),
        QStringLiteral("SUMMARY"),       QStringLiteral("DESCRIPTION"), QStringLiteral("LOCATION"),
        QStringLiteral("URL"),           QStringLiteral("UID"),         QStringLiteral("STATUS"),
        QStringLiteral("RECURRENCE-ID"), QStringLiteral("SEQUENCE"),    QStringLiteral("DTSTAMP"),
        QStringLiteral("LAST-MODIFIED")};
    return names;
}

// The slot of a property name in any case, kRepeatLine, or -1. By its first letter, since this runs for
// every line of a feed.
int slotOf(QStringView name) {
    // front() below must not be called on an empty view; blank lines of the feed arrive here with
    // an empty name.
    if (name.isEmpty()) {
        return -1;
    }
    const auto is = [name](QStringView known) { return name.compare(known, Qt::CaseInsensitive) == 0; };
    switch (name.front().toUpper().unicode()) {
        case u'D':
            return is(u"DTSTART")       ? dtStart
                   : is(u"DTEND")       ? dtEnd
                   : is(u"DURATION")    ? duration
                   : is(u"DESCRIPTION") ? description
                   : is(u"DTSTAMP")     ? dtStamp
                                        : -1;
        case u'S':
            return is(u"SUMMARY") ? summary : is(u"STATUS") ? status : is(u"SEQUENCE") ? sequence : -1;
        case u'L':
            return is(u"LOCATION") ? location : is(u"LAST-MODIFIED") ? lastModified : -1;
        case u'U':
            return is(u"UID") ? uid : is(u"URL") ? url : -1;
        case u'R':
            return is(u"RECURRENCE-ID") ? recurrenceId : (is(u"RRULE") || is(u"RDATE")) ? kRepeatLine : -1;
        case u'E':
            return is(u"EXDATE") ? kRepeatLine : -1;
        default:
            return -1;
    }
}

// The name of a content line: the text up to its first ";" or ":".
QStringView lineName(QStringView line) {
    // Without either mark the whole line is the name, which splitContentLine takes as the sign of
    // a line without a value.
    qsizetype end = 0;
    while (end < line.size() && line[end] != u';' && line[end] != u':') {
        ++end;
    }
    return line.first(end);
}

// The two views point into the line that was split and end with it; the parameters are copies.
// Whoever keeps a name or value past the line must copy it.
struct ContentLineParts {
    QStringView name;  // as written
    ICSParameters parameters;
    QStringView value;
};

// RFC 5545: parameters end at ";" and the value starts after ":", each outside double quotes; a quoted
// parameter value loses its quotes.
std::optional<ContentLineParts> splitContentLine(QStringView line) {
    const qsizetype size = line.size();
    qsizetype at = lineName(line).size();
    if (at == size) {
        return std::nullopt;
    }
    ContentLineParts parts;
    parts.name = line.first(at);
    // At the top of each round "at" stands on the mark that ended the last piece: ";" opens
    // another parameter, ":" ends the loop.
    while (line[at] == u';') {
        const qsizetype pieceStart = ++at;
        bool quoted = false;
        // Marks inside quotes do not end a piece: in X;P="a:b;c":v the parameter P is a:b;c and
        // the value is v.
        while (at < size && (quoted || (line[at] != u';' && line[at] != u':'))) {
            if (line[at] == u'"') {
                quoted = !quoted;
            }
            ++at;
        }
        // A missing colon or a quote left open runs to the end of the line, and the line is
        // refused as a whole.
        if (at == size) {
            return std::nullopt;
        }
        const QStringView piece = line.sliced(pieceStart, at - pieceStart);
        const qsizetype equals = piece.indexOf(u'=');
        // A piece without "=", or with nothing before it, is skipped, while the rest of the line
        // still counts.
        if (equals > 0) {
            QString value = piece.sliced(equals + 1).toString();
            value.remove(u'"');
            parts.parameters.insert(piece.first(equals).toString().toUpper(), value);
        }
    }
    // "at" stands on the separating colon, so later colons, as in a web address, stay in the
    // value. A line that ends with this colon has an empty value.
    parts.value = line.sliced(at + 1);
    return parts;
}

// A content line as libical reads it: the name upper-cased, parameter values quoted where they need it.
void appendNormalizedLine(QByteArray& out, QStringView name, const ICSParameters& parameters,
                          QStringView value) {
    out += name.toString().toUpper().toUtf8();
    for (auto parameter = parameters.constBegin(); parameter != parameters.constEnd(); ++parameter) {
        // splitContentLine took the quotes away. They must come back here, or a parameter value
        // such as a:b would be cut at its colon when the line is read again.
        const bool quote =
            parameter->contains(u':') || parameter->contains(u';') || parameter->contains(u',');
        out += ';';
        out += parameter.key().toUtf8();
        out += quote ? "=\"" : "=";
        out += parameter->toUtf8();
        if (quote) {
            out += '"';
        }
    }
    out += ':';
    out += value.toUtf8();
    out += "\r\n";
}

// Calls `visit` with every unfolded line in order. A line that spans folds is joined in a buffer that
// the next line reuses: `visit` must not keep the view.
template <typename Visit>
void forEachUnfoldedLine(QStringView all, Visit&& visit) {
    // A line is held as pending until the next piece shows whether it goes on. While it has no
    // fold it stays a view of the source text and nothing is copied.
    QString joined;
    QStringView pending;
    bool hasPending = false;
    bool pendingIsJoined = false;
    qsizetype start = 0;
    while (true) {
        qsizetype end = start;
        while (end < all.size() && all[end] != u'\n' && all[end] != u'\r') {
            ++end;
        }
        const QStringView piece = all.sliced(start, end - start);
        // Only a piece with a line before it can continue one, so a blank at the very start of the
        // text opens a line of its own.
        if (!piece.isEmpty() && isIcsBlank(piece.front()) && hasPending) {
            if (!pendingIsJoined) {
                joined.clear();
                joined.append(pending);
                pendingIsJoined = true;
            }
            // Only the one blank that marks the fold is dropped: "SUMMARY:ab" followed by "  cd"
            // with two blanks gives "SUMMARY:ab cd".
            joined.append(piece.sliced(1));
        } else {
            if (hasPending) {
                visit(pendingIsJoined ? QStringView(joined) : pending);
            }
            pending = piece;
            hasPending = true;
            pendingIsJoined = false;
        }
        if (end >= all.size()) {
            break;
        }
        // A carriage return with a line feed after it ends one line, not two.
        start = (all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n') ? end + 2 : end + 1;
    }
    // The last line has no successor to release it. Text that ends with a line break gives one
    // more, empty line here, and empty text gives a single empty line.
    visit(pendingIsJoined ? QStringView(joined) : pending);
}

// Keeps a missing property apart from an empty one: an event without SUMMARY gets the untitled
// text, while one with an empty SUMMARY keeps an empty title.
std::optional<QString> unescapedValue(const ICSProperty* property) {
    if (!property) {
        return std::nullopt;
    }
    return ICSParser::unescapeText(property->value);
}

// A readable DTSTART is the one thing an event cannot do without; for the rest there is a fallback
// or the field stays unset. The properties are only read during the call, and what the event keeps
// is copied.
std::optional<CalendarEvent> buildEvent(const PropertySlots& properties, const ICSEventContext& context,
                                        const ICSTimeZones& zones) {
    // This local hides the enumerator of the same name, as do others below, so the slots are
    // written with PropertySlot in front.
    const ICSProperty* dtStart = properties[PropertySlot::dtStart];
    if (!dtStart) {
        return std::nullopt;
    }
    const bool dateOnly = isDateValue(dtStart->value, dtStart->parameters);
    const std::optional<TimeValue> startValue = readTimeValue(dtStart->value, dateOnly);
    if (!startValue) {
        return std::nullopt;
    }

    CalendarEvent event;
    event.start = instantOf(*startValue, dtStart->parameters, zones);
    event.isAllDay = dateOnly;
    std::optional<QDateTime> end;
    if (const ICSProperty* dtEnd = properties[PropertySlot::dtEnd]) {
        end = ICSParser::parseDate(dtEnd->value, dtEnd->parameters, zones).instant;
    }
    // DURATION is used only when DTEND is missing or cannot be read; a readable DTEND wins even if
    // the check below then drops it.
    if (const ICSProperty* length = properties[PropertySlot::duration]; !end && length) {
        end = endAfter(*startValue, event.start, dtStart->parameters, length->value, zones);
    }
    // Without an end, or with one before the start (for dates: not after it), the default length.
    if (end && end->isValid() && (event.isAllDay ? *end <= event.start : *end < event.start)) {
        // A timed event from 09:00 to 09:00 keeps its zero length, but a date event from 20240501
        // to 20240501 loses its end and gets the default.
        end.reset();
    }
    if (!end) {
        end = event.isAllDay ? context.calendar.addDays(event.start, kDefaultDateEventDays)
                             : event.start.addSecs(kDefaultTimedEventSeconds);
    }
    // An invalid end skips the check above and gets no default, so it is caught here: the event
    // then ends where it starts.
    event.end = end->isValid() ? *end : event.start;

    event.summary = unescapedValue(properties[PropertySlot::summary]).value_or(context.untitledSummary);
    const ICSProperty* uid = properties[PropertySlot::uid];
    // The UID is used as written, without unescaping. Several components can get the same id here,
    // such as a series and its overrides, or events without a UID at one start; addSingle and the
    // occurrence ids tell them apart later.
    event.id = QStringLiteral("sub::") + (uid ? uid->value : secondsWithPointText(event.start));
    event.description = unescapedValue(properties[PropertySlot::description]);
    event.location = unescapedValue(properties[PropertySlot::location]);
    if (const ICSProperty* url = properties[PropertySlot::url]) {
        event.htmlLink = url->value;
    }
    event.calendarId = context.calendarId;
    event.accountEmail = context.accountEmail;
    event.colorHex = context.colorHex;
    event.provider = CalendarProvider::google;
    return event;
}

// Lets a unique_ptr free libical components, so that the early returns below need no cleanup of
// their own.
struct IcalComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using OwnedComponent = std::unique_ptr<icalcomponent, IcalComponentFree>;

// One pass over the lines of a feed.
class FeedScan {
public:
    FeedScan(const ICSEventContext& context, ICSTimeZones& zones, qsizetype expectedEvents)
        : m_context(context), m_zones(zones) {
        m_feed.events.reserve(expectedEvents);  // events are large: growing step by step moves them often
        m_usedIds.reserve(expectedEvents);
    }

    // BEGIN and END are handled first in every state, because they move the state that decides
    // where other lines go. Lines outside events and time zones are dropped.
    void line(QStringView line) {
        const QStringView name = lineName(line);
        if (name.size() == 5 && name.compare(u"BEGIN", Qt::CaseInsensitive) == 0) {
            begin(componentName(line), line);
        } else if (name.size() == 3 && name.compare(u"END", Qt::CaseInsensitive) == 0) {
            end(componentName(line), line);
        } else if (m_where == Where::event && m_nestedDepth == 0) {
            // Reached only at depth 0: the DESCRIPTION or DURATION of an alarm inside the event
            // must not overwrite the event's own.
            property(line, name);
        } else if (m_where == Where::timeZone) {
            appendTimeZoneLine(line);
        }
    }

    // A VTIMEZONE came after an event that named its TZID: the events must be read again.
    [[nodiscard]] bool metZoneTooLate() const { return m_zoneTooLate; }

    // To be called once, after the last line, since it moves the collected data out. Overrides are
    // matched first, then replaced masters are dropped, and the series is made last from what is
    // left.
    ICSFeed finish(std::unique_ptr<ICSTimeZones> zones) {
        for (PendingOverride& pending : shownOverrides()) {
            const auto master = m_masterOfUid.constFind(pending.uid);
            if (master != m_masterOfUid.constEnd() && master->isSeries) {
                ICSFeedSeries::Series& owner = m_series[size_t(master->index)];
                // Both vectors grow together, because the placed occurrences refer to an override
                // by one index that must fit either.
                owner.overrides.push_back(std::move(pending.detached));
                owner.overrideTimes.push_back(pending.times);
                continue;
            }
            // Of an event that does not repeat it stands for nothing; without its series, for itself.
            if (master != m_masterOfUid.constEnd() || pending.detached.cancelled) {
                continue;
            }
            CalendarEvent event = std::move(pending.detached.event);
            // Gives the id the occurrence would have had in its series: UID "a" and original start
            // 1714554000 make "sub::a#1714554000".
            event.id += u'#' + QString::number(pending.times.originalStartUtc);
            addSingle(std::move(event));
        }
        // Must follow the loop above: m_masterOfUid holds positions from before the removal, and
        // dropping entries earlier would point overrides at the wrong series. Events the loop adds
        // go to the end, so the retired positions still fit.
        dropReplacedMasters();
        if (!m_series.empty()) {
            // The zones move in together with the series, whose times point into them. Without a
            // series they are freed when this method returns.
            m_feed.series = std::make_shared<const ICSFeedSeries>(std::move(zones), std::move(m_series));
        }
        return std::move(m_feed);
    }

private:
    // What the current line belongs to. Components nested in an event or time zone do not change
    // it, but are counted in the depth fields.
    enum class Where { outside, event, timeZone };
    // Holds copies, since the view of a line is not valid after its visit.
    struct RepeatLine {
        QString name;
        ICSParameters parameters;
        QString value;
    };
    struct PendingOverride {
        QString uid;
        ICSFeedSeries::Override detached;
        IcalOverrideTimes times;
        IcalVersion version;
    };
    // The master shown for a UID (IcalVersion): a series, an event of its own, or (index -1) a cancelled
    // event that shows nothing.
    struct ShownMaster {
        bool isSeries = false;
        qsizetype index = -1;  // in m_series or m_feed.events
        IcalVersion version;
    };

    // Without a colon the name is empty and matches no component. Blanks around the name are
    // ignored, so "END: VEVENT" still closes the event.
    static QStringView componentName(QStringView line) {
        const qsizetype colon = line.indexOf(u':');
        return colon < 0 ? QStringView() : trimmedSpacesAndTabs(line.sliced(colon + 1));
    }

    // VEVENT is tested before the current state, so it also breaks off a time zone that was never
    // closed; the text gathered for that zone is then not used.
    void begin(QStringView component, QStringView line) {
        if (m_where == Where::outside && component.compare(u"VCALENDAR", Qt::CaseInsensitive) == 0) {
            m_feed.isCalendar = true;
        }
        if (component.compare(u"VEVENT", Qt::CaseInsensitive) == 0) {
            // A BEGIN inside an open event starts it afresh.
            m_where = Where::event;
            m_nestedDepth = 0;
            // Clearing the pointers is enough: old values stay in m_collected, but are read only
            // through m_present.
            m_present = {};
            m_repeatLines.clear();
        } else if (m_where == Where::event) {
            // Any other component inside an event, a VTIMEZONE too, is only counted, and its lines
            // are passed over.
            ++m_nestedDepth;
        } else if (m_where == Where::timeZone) {
            ++m_timeZoneDepth;
            appendTimeZoneLine(line);
        } else if (component.compare(u"VTIMEZONE", Qt::CaseInsensitive) == 0) {
            m_where = Where::timeZone;
            // The outer BEGIN and END lines are written as fixed text, here and in finishTimeZone;
            // only what stands between them is copied from the feed.
            m_timeZoneText = "BEGIN:VTIMEZONE\r\n";
            m_timeZoneDepth = 0;
            m_timeZoneTzid.clear();
        }
    }

    // An event is built only at its END:VEVENT, so one cut off by the end of the feed gives
    // nothing. That line closes the event even when a component inside it was left open.
    void end(QStringView component, QStringView line) {
        if (m_where == Where::event) {
            if (component.compare(u"VEVENT", Qt::CaseInsensitive) == 0) {
                finishEvent();
                m_where = Where::outside;
                m_nestedDepth = 0;
            } else {
                // An END without its BEGIN must not push the depth below zero, or the event's
                // later properties would no longer be seen at depth 0.
                m_nestedDepth = std::max(0, m_nestedDepth - 1);
            }
        } else if (m_where == Where::timeZone) {
            if (component.compare(u"VTIMEZONE", Qt::CaseInsensitive) == 0) {
                finishTimeZone();
            } else {
                m_timeZoneDepth = std::max(0, m_timeZoneDepth - 1);
                appendTimeZoneLine(line);
            }
        }
    }

    void property(QStringView line, QStringView name) {
        const int slot = slotOf(name);
        // Decided by the name alone, so that lines of no interest are not split.
        if (slot < 0) {
            return;
        }
        std::optional<ContentLineParts> parts = splitContentLine(line);
        if (!parts) {
            return;
        }
        if (slot == kRepeatLine) {
            // These are collected in a list, since an event may have several RDATE or EXDATE lines
            // and each one counts.
            m_repeatLines.push_back(
                RepeatLine{name.toString(), std::move(parts->parameters), parts->value.toString()});
            return;
        }
        // When a property comes twice in one event, the last readable line wins.
        m_collected[slot] = ICSProperty{std::move(parts->parameters), parts->value.toString()};
        m_present[slot] = &m_collected[slot];
    }

    void appendTimeZoneLine(QStringView line) {
        std::optional<ContentLineParts> parts = splitContentLine(line);
        if (!parts) {
            return;
        }
        const QStringView name = parts->name;
        // The component's own TZID as libical reads it (the first; a value with escapes is left to libical).
        if (m_timeZoneDepth == 0 && m_timeZoneTzid.isEmpty() &&
            name.compare(u"TZID", Qt::CaseInsensitive) == 0 && !parts->value.contains(u'\\')) {
            m_timeZoneTzid = parts->value.toString();
        }
        // The names of inner components are trimmed and upper-cased, so that "begin: standard"
        // reaches libical as "BEGIN:STANDARD". Other values pass unchanged.
        const bool boundary = name.compare(u"BEGIN", Qt::CaseInsensitive) == 0 ||
                              name.compare(u"END", Qt::CaseInsensitive) == 0;
        const QString upperValue =
            boundary ? trimmedSpacesAndTabs(parts->value).toString().toUpper() : QString();
        appendNormalizedLine(m_timeZoneText, name, parts->parameters, boundary ? upperValue : parts->value);
    }

    void finishTimeZone() {
        // Set before the early returns below, so that the lines after the zone are never taken as
        // part of it.
        m_where = Where::outside;
        m_timeZoneText += "END:VTIMEZONE\r\n";
        // A zone the system knows by name is read by the system's database: its definition is not read.
        if (!m_timeZoneTzid.isEmpty() && m_zones.namesSystemZone(m_timeZoneTzid)) {
            return;
        }
        // A definition already known needs no second parse, but its TZID still goes through the
        // check for late definitions.
        if (const std::optional<QString> known = m_zones.addKnownDefinition(m_timeZoneText)) {
            noteDefinedLate(*known);
            return;
        }
        // The text is taken only when it parses to a VTIMEZONE; otherwise the zones stay as they
        // were.
        const OwnedComponent component(parseIcalText(m_timeZoneText));
        if (!component || icalcomponent_isa(component.get()) != ICAL_VTIMEZONE_COMPONENT) {
            return;
        }
        icalproperty* tzid = icalcomponent_get_first_property(component.get(), ICAL_TZID_PROPERTY);
        // The component is lent, not handed over: it is freed when this method returns.
        m_zones.addDefinition(component.get(), m_timeZoneText);
        if (tzid && icalproperty_get_tzid(tzid)) {
            noteDefinedLate(QString::fromUtf8(icalproperty_get_tzid(tzid)));
        }
    }

    // A definition of a TZID that events before it named changes their times only when the system knows
    // no zone of that name: a zone the system knows is read by its database whatever the feed defines.
    void noteDefinedLate(const QString& tzid) {
        // One late zone is enough to have the feed read again, so after the first the question is
        // not asked any more.
        if (!m_zoneTooLate && m_usedZones.contains(tzid)) {
            const std::optional<ICSTimeZones::Zone> zone = m_zones.zoneNamed(tzid);
            m_zoneTooLate = !zone || !zone->system.isValid();
        }
    }

    // Remembers the TZIDs of this event: a VTIMEZONE further on may still define them.
    void noteUsedZones() {
        // Names are noted even for a value in UTC or an event that is later refused. A name too
        // many costs at most a second reading, while a missing one would leave wrong times.
        const auto note = [this](const ICSParameters& parameters) {
            if (const QString* tzid = tzidOf(parameters)) {
                m_usedZones.insert(*tzid);
            }
        };
        for (const int slot : {PropertySlot::dtStart, PropertySlot::dtEnd, PropertySlot::recurrenceId}) {
            if (m_present[slot]) {
                note(m_present[slot]->parameters);
            }
        }
        for (const RepeatLine& repeat : m_repeatLines) {
            note(repeat.parameters);
        }
    }

    // EXDATE alone does not make a series: it only takes dates away.
    [[nodiscard]] bool repeats() const {
        return std::any_of(m_repeatLines.begin(), m_repeatLines.end(), [](const RepeatLine& repeat) {
            return repeat.name.compare(u"RRULE", Qt::CaseInsensitive) == 0 ||
                   repeat.name.compare(u"RDATE", Qt::CaseInsensitive) == 0;
        });
    }

    [[nodiscard]] IcalVersion version() const {
        IcalVersion version;
        if (const ICSProperty* sequenceProperty = m_present[PropertySlot::sequence]) {
            // Text that is not a number counts as 0, which is what toInt gives on failure.
            version.sequence = trimmedSpacesAndTabs(sequenceProperty->value).toInt();
        }
        for (const int slot : {PropertySlot::dtStamp, PropertySlot::lastModified}) {
            if (const ICSProperty* stamp = m_present[slot]) {
                const ICSDate time = ICSParser::parseDate(stamp->value, stamp->parameters, m_zones);
                if (time.instant) {
                    // The later of the two stamps counts, whichever is written first: 1714554000
                    // and 1714557600 give 1714557600. An unreadable stamp is passed over.
                    version.stampUtc = std::max(version.stampUtc, time.instant->toSecsSinceEpoch());
                }
            }
        }
        return version;
    }

    // Sorts a closed event into one of three places: the waiting overrides, the series or the
    // single events. Along the way it settles which version of a UID is shown.
    void finishEvent() {
        // Counted before anything can fail, so that events which give nothing are included.
        ++m_feed.eventComponents;
        noteUsedZones();
        std::optional<CalendarEvent> event = buildEvent(m_present, m_context, m_zones);
        if (!event) {
            return;
        }
        const ICSProperty* statusProperty = m_present[PropertySlot::status];
        const bool cancelled =
            statusProperty &&
            trimmedSpacesAndTabs(statusProperty->value).compare(u"CANCELLED", Qt::CaseInsensitive) == 0;
        const ICSProperty* uidProperty = m_present[PropertySlot::uid];
        // Without a UID there is no series to look for, so the event is then treated as one of its
        // own. The same happens when the original start cannot be read.
        if (const ICSProperty* original = m_present[PropertySlot::recurrenceId]; original && uidProperty) {
            const ICSDate originalStart =
                ICSParser::parseDate(original->value, original->parameters, m_zones);
            if (originalStart.instant) {
                // The times are taken out first, because the event is moved away in the next
                // statement.
                const IcalOverrideTimes times{originalStart.instant->toSecsSinceEpoch(),
                                              event->start.toSecsSinceEpoch(), event->end.toSecsSinceEpoch()};
                m_overrides.push_back(PendingOverride{uidProperty->value,
                                                      ICSFeedSeries::Override{std::move(*event), cancelled},
                                                      times, version()});
                return;
            }
        }
        // Starts as a master that shows nothing. A cancelled event that does not repeat stays so,
        // but is still entered under its UID and can keep an older version from being shown.
        ShownMaster shown{false, -1, version()};
        if (uidProperty) {
            const auto earlier = m_masterOfUid.constFind(uidProperty->value);
            if (earlier != m_masterOfUid.constEnd()) {
                if (!shown.version.replaces(earlier->version)) {
                    return;
                }
                // Must come before the new version is stored: while the old id is in use,
                // addSingle would give the new event a longer one, and the event would change its
                // id with each update.
                retire(*earlier);
            }
        }
        // A cancelled series is stored too, since its overrides may still be shown. When libical
        // cannot read the recurrence, the event falls through and appears once, unless it is
        // cancelled.
        if (repeats() && addSeries(*event, cancelled)) {
            shown.isSeries = true;
            shown.index = qsizetype(m_series.size()) - 1;
        } else if (!cancelled) {
            addSingle(std::move(*event));
            shown.index = m_feed.events.size() - 1;
        }
        if (uidProperty) {
            // Takes the place of the earlier entry, so the next version of this UID is compared
            // with the one shown now.
            m_masterOfUid.insert(uidProperty->value, shown);
        }
    }

    // An earlier version of a UID gives way to a later one: it is dropped at the end, and its id is free.
    void retire(const ShownMaster& earlier) {
        // A master that showed nothing has no entry to drop and no id to free.
        if (earlier.index < 0) {
            return;
        }
        if (earlier.isSeries) {
            // Only the position is noted. Removing the series at once would shift those behind it
            // and spoil the positions kept in m_masterOfUid.
            m_retiredSeries.insert(earlier.index);
        } else {
            m_retiredEvents.insert(earlier.index);
            // Single events alone enter their ids in m_usedIds, so a series has nothing to free
            // here.
            m_usedIds.remove(m_feed.events[earlier.index].id);
        }
    }

    // Builds new lists without the retired positions and keeps the order of the rest. With nothing
    // retired the lists are not touched.
    void dropReplacedMasters() {
        if (!m_retiredEvents.isEmpty()) {
            QList<CalendarEvent> kept;
            kept.reserve(m_feed.events.size() - m_retiredEvents.size());
            for (qsizetype index = 0; index < m_feed.events.size(); ++index) {
                if (!m_retiredEvents.contains(index)) {
                    kept.append(std::move(m_feed.events[index]));
                }
            }
            m_feed.events = std::move(kept);
        }
        if (!m_retiredSeries.isEmpty()) {
            std::vector<ICSFeedSeries::Series> kept;
            kept.reserve(m_series.size() - size_t(m_retiredSeries.size()));
            for (size_t index = 0; index < m_series.size(); ++index) {
                if (!m_retiredSeries.contains(qsizetype(index))) {
                    kept.push_back(std::move(m_series[index]));
                }
            }
            m_series = std::move(kept);
        }
    }

    // Per UID and original start, the version of a changed occurrence that is shown, in feed order.
    std::vector<PendingOverride> shownOverrides() {
        // Maps each key to its position in the result, which stays right because entries are
        // replaced in place and never removed.
        QHash<QPair<QString, qint64>, size_t> shownAt;
        std::vector<PendingOverride> shown;
        shown.reserve(m_overrides.size());
        for (PendingOverride& pending : m_overrides) {
            const QPair<QString, qint64> key{pending.uid, pending.times.originalStartUtc};
            const auto earlier = shownAt.constFind(key);
            if (earlier == shownAt.constEnd()) {
                shownAt.insert(key, shown.size());
                shown.push_back(std::move(pending));
            } else if (pending.version.replaces(shown[*earlier].version)) {
                // The newer version takes the place of the first one met, so the order follows the
                // first appearance. The entries are moved out of m_overrides, which is not usable
                // afterwards.
                shown[*earlier] = std::move(pending);
            }
        }
        return shown;
    }

    // libical reads the times of the series from its DTSTART, end and recurrence lines.
    bool addSeries(const CalendarEvent& master, bool cancelled) {
        // Writes a small VEVENT with nothing but its time lines, so that odd text in a title or
        // description cannot disturb the parse.
        QByteArray text = "BEGIN:VEVENT\r\n";
        for (const int slot : {PropertySlot::dtStart, PropertySlot::dtEnd, PropertySlot::duration}) {
            if (const ICSProperty* property = m_present[slot]) {
                appendNormalizedLine(text, slotNames()[slot], property->parameters, property->value);
            }
        }
        for (const RepeatLine& repeat : m_repeatLines) {
            appendNormalizedLine(text, repeat.name, repeat.parameters, repeat.value);
        }
        text += "END:VEVENT\r\n";
        const OwnedComponent component(parseIcalText(text));
        if (!component || icalcomponent_isa(component.get()) != ICAL_VEVENT_COMPONENT) {
            return false;
        }
        ICSFeedSeries::Series series;
        series.times = makeIcalSeries(component.get(), m_zones.icalLookup(), m_zones.timeContext());
        // libical found no usable start, so nothing could be placed. The caller then shows the
        // event as a single one.
        if (icaltime_is_null_time(series.times.start)) {
            return false;
        }
        // Copied and not moved, because the caller still needs its event when this method returns
        // false.
        series.master = master;
        series.idPrefix = master.id;
        series.cancelled = cancelled;
        m_series.push_back(std::move(series));
        return true;
    }

    // A series and its changed occurrences, or untitled events at one start, share an id: the first
    // keeps it, later ones get their start, so the ids stay the same on the next fetch.
    void addSingle(CalendarEvent event) {
        // With "sub::a" taken and a start of 1714554000, the next event becomes
        // "sub::a#1714554000", and one more at the same start "sub::a#1714554000#2".
        if (m_usedIds.contains(event.id)) {
            const QString base = event.id + u'#' + QString::number(event.start.toSecsSinceEpoch());
            QString id = base;
            for (int n = 2; m_usedIds.contains(id); ++n) {
                id = base + u'#' + QString::number(n);
            }
            event.id = id;
        }
        m_usedIds.insert(event.id);
        m_feed.events.append(std::move(event));
    }

    // The context and the zones are borrowed and must outlive the scan.
    const ICSEventContext& m_context;
    ICSTimeZones& m_zones;
    Where m_where = Where::outside;
    int m_nestedDepth = 0;  // components opened inside the event and not yet closed
    // m_present points into this array, so a copied or moved scan would still point into the old
    // one. Slots not set in m_present may hold values of an earlier event.
    std::array<ICSProperty, slotCount> m_collected;
    PropertySlots m_present{};  // points into `m_collected` for the properties seen in this event
    std::vector<RepeatLine> m_repeatLines;
    QByteArray m_timeZoneText;
    int m_timeZoneDepth = 0;  // of components inside the VTIMEZONE
    QString m_timeZoneTzid;   // its own TZID, once met
    // The TZIDs named by the events closed so far; a definition of one of them that comes now is
    // late.
    QSet<QString> m_usedZones;
    bool m_zoneTooLate = false;

    ICSFeed m_feed;
    QSet<QString> m_usedIds;
    std::vector<ICSFeedSeries::Series> m_series;
    // The positions in it hold because m_series and m_feed.events only grow until finish.
    QHash<QString, ShownMaster> m_masterOfUid;
    QSet<qsizetype> m_retiredSeries;
    QSet<qsizetype> m_retiredEvents;
    std::vector<PendingOverride> m_overrides;
};

}  // namespace

ICSEventContext ICSEventContext::current(QString accountEmail, QString calendarId, QString colorHex) {
    return ICSEventContext{std::move(accountEmail), std::move(calendarId), std::move(colorHex),
                           AppCalendar::current(), L(QStringLiteral("(無題)"), QStringLiteral("(No title)"))};
}

QStringList ICSParser::unfoldLines(const QString& text) {
    QStringList lines;
    // Each view is copied at once, since the buffer behind it is used again for the next line.
    forEachUnfoldedLine(text, [&lines](QStringView line) { lines.append(line.toString()); });
    return lines;
}

std::optional<ICSContentLine> ICSParser::parseProperty(const QString& line) {
    std::optional<ContentLineParts> parts = splitContentLine(line);
    if (!parts) {
        return std::nullopt;
    }
    // The name is upper-cased so that it fits the names makeEvent looks up.
    return ICSContentLine{parts->name.toString().toUpper(), std::move(parts->parameters),
                          parts->value.toString()};
}

ICSDate ICSParser::parseDate(const QString& value, const ICSParameters& parameters,
                             const ICSTimeZones& zones) {
    const bool dateOnly = isDateValue(value, parameters);
    const std::optional<TimeValue> time = readTimeValue(value, dateOnly);
    if (!time) {
        // The form is reported even when the value cannot be read, so the caller still learns that
        // a date was meant.
        return {std::nullopt, dateOnly};
    }
    return {instantOf(*time, parameters, zones), dateOnly};
}

// Builds one event from a ready table of properties, without overrides, versions or series:
// recurrence lines have no slot and are not looked at.
std::optional<CalendarEvent> ICSParser::makeEvent(const ICSPropertyTable& properties,
                                                  const ICSEventContext& context) {
    PropertySlots slots{};
    for (int slot = 0; slot < slotCount; ++slot) {
        const auto found = properties.constFind(slotNames()[slot]);
        // The slots point into the caller's table, which outlives the call to buildEvent.
        slots[slot] = found != properties.constEnd() ? &*found : nullptr;
    }
    // Made anew for this event and given no VTIMEZONE, so definitions from the feed the event came
    // from play no part.
    const ICSTimeZones zones(context.calendar.zone());
    return buildEvent(slots, context, zones);
}

ICSFeed ICSParser::parseFeed(const QString& text, const ICSEventContext& context) {
    auto zones = std::make_unique<ICSTimeZones>(context.calendar.zone());
    // Only a guess for reserving space: it misses lower-case lines and may count text inside a
    // description. A wrong number changes no result.
    const qsizetype expectedEvents = text.count(QStringLiteral("BEGIN:VEVENT"));
    FeedScan scan(context, *zones, expectedEvents);
    forEachUnfoldedLine(text, [&scan](QStringView line) { scan.line(line); });
    if (!scan.metZoneTooLate()) {
        // Moving the pointer does not move the zones themselves, so the reference held by the scan
        // stays good during finish.
        return scan.finish(std::move(zones));
    }
    // Every zone is known now: read the events again.
    FeedScan again(context, *zones, expectedEvents);
    // Starts with empty lists but with the zones filled by the first scan, whose events are thrown
    // away. One repeat is enough, since no zone can be new in the same text.
    forEachUnfoldedLine(text, [&again](QStringView line) { again.line(line); });
    return again.finish(std::move(zones));
}

// Goes through the text once from left to right, so an escaped backslash cannot start another
// escape: the four characters a\\n become a\n with a plain backslash, not a line break.
QString ICSParser::unescapeText(const QString& value) {
    if (!value.contains(u'\\')) {
        return value;
    }
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has nothing to escape and stays in the text.
        if (c != u'\\' || i + 1 >= value.size()) {
            text.append(c);
            continue;
        }
        const QChar next = value[i + 1];
        if (next == u'n' || next == u'N') {
            text.append(u'\n');
        } else if (next == u',' || next == u';' || next == u'\\') {
            text.append(next);
        } else {
            text.append(c);
            continue;  // an unknown escape stays as written; its second character is read afresh
        }
        // Steps over the second character of the escape, which has been dealt with.
        ++i;
    }
    return text;
}
