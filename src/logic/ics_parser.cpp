#include "logic/ics_parser.h"

#include "foundation/text_chooser.h"

#include <QSet>
#include <QStringView>
#include <QTimeZone>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <array>

namespace {

bool isSpaceOrTab(QChar c) {
    return c == u' ' || c == u'\t';
}

QStringView trimmedSpacesAndTabs(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isSpaceOrTab(text[first])) {
        ++first;
    }
    while (last > first && isSpaceOrTab(text[last - 1])) {
        --last;
    }
    return text.sliced(first, last - first);
}

// The digits of text[from, from + count) as a number, or -1 when any of them is not an ASCII digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count) {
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

// A wall-clock time of `zone` as an instant. A time that the clocks skip (a daylight-saving gap) is
// counted from the day's first instant, which moves it forward by the length of the gap.
QDateTime instantOf(const QDate& date, const QTime& time, const QTimeZone& zone) {
    const QDateTime local(date, time, zone);
    if (local.isValid()) {
        return local.toUTC();
    }
    return date.startOfDay(zone).toUTC().addMSecs(time.msecsSinceStartOfDay());
}

QTimeZone zoneNamed(const QString& name) {
    const QTimeZone iana(name.toUtf8());
    if (iana.isValid()) {
        return iana;
    }
    // Exchange and Outlook write Windows zone names ("Pacific Standard Time").
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString ianaId;
    icu::TimeZone::getIDForWindowsID(
        icu::UnicodeString(reinterpret_cast<const UChar*>(name.utf16()), static_cast<int32_t>(name.size())),
        nullptr, ianaId, status);
    if (U_FAILURE(status) || ianaId.isEmpty()) {
        return {};
    }
    return QTimeZone(QString(reinterpret_cast<const QChar*>(ianaId.getBuffer()), ianaId.length()).toUtf8());
}

// Zone lookups repeat for every event of a feed; the answers never change within a process.
QTimeZone cachedZoneNamed(const QString& tzid) {
    thread_local QHash<QString, QTimeZone> cache;
    const auto found = cache.constFind(tzid);
    if (found != cache.constEnd()) {
        return *found;
    }
    QString name = tzid;
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) {
        name = name.sliced(1, name.size() - 2);
    }
    const QTimeZone zone = zoneNamed(name);
    cache.insert(tzid, zone);
    return zone;
}

// Seconds since 1970 as a decimal with one fractional digit ("1714554000.0").
QString secondsWithPointText(const QDateTime& instant) {
    const qint64 milliseconds = instant.toMSecsSinceEpoch();
    const qint64 tenths = milliseconds >= 0 ? milliseconds / 100 : -((-milliseconds + 99) / 100);
    const qint64 whole = tenths >= 0 ? tenths / 10 : -((-tenths + 9) / 10);
    return QString::number(whole) + u'.' + QString::number(tenths - whole * 10);
}

// The properties an event is built from, in a fixed order; the scan keeps no others.
enum PropertySlot { dtStart, dtEnd, summary, description, location, url, uid, slotCount };
using PropertySlots = std::array<const ICSProperty*, slotCount>;

const std::array<QString, slotCount>& slotNames() {
    static const std::array<QString, slotCount> names{
        QStringLiteral("DTSTART"),     QStringLiteral("DTEND"),    QStringLiteral("SUMMARY"),
        QStringLiteral("DESCRIPTION"), QStringLiteral("LOCATION"), QStringLiteral("URL"),
        QStringLiteral("UID")};
    return names;
}

int slotOf(QStringView name) {
    const std::array<QString, slotCount>& names = slotNames();
    for (int slot = 0; slot < slotCount; ++slot) {
        if (name.compare(names[slot], Qt::CaseInsensitive) == 0) {
            return slot;
        }
    }
    return -1;
}

// The name of a content line: the text up to its first ";" or ":".
QStringView lineName(QStringView line) {
    qsizetype end = 0;
    while (end < line.size() && line[end] != u';' && line[end] != u':') {
        ++end;
    }
    return line.first(end);
}

struct ContentLineParts {
    QStringView name;  // as written
    ICSParameters parameters;
    QStringView value;
};

std::optional<ContentLineParts> splitContentLine(QStringView line) {
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0) {
        return std::nullopt;
    }
    const QStringView head = line.first(colon);
    ContentLineParts parts;
    parts.value = line.sliced(colon + 1);
    const qsizetype firstSemicolon = head.indexOf(u';');
    parts.name = firstSemicolon < 0 ? head : head.first(firstSemicolon);
    if (firstSemicolon < 0) {
        return parts;
    }
    for (const QStringView piece : head.sliced(firstSemicolon + 1).split(u';')) {
        const qsizetype equals = piece.indexOf(u'=');
        if (equals < 0 || piece.indexOf(u'=', equals + 1) >= 0) {
            continue;
        }
        parts.parameters.insert(piece.first(equals).toString().toUpper(),
                                piece.sliced(equals + 1).toString());
    }
    return parts;
}

// Calls `visit` with every unfolded line in order. A line that spans folds is joined in a buffer that
// the next line reuses: `visit` must not keep the view.
template <typename Visit>
void forEachUnfoldedLine(QStringView all, Visit&& visit) {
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
        if (!piece.isEmpty() && isSpaceOrTab(piece.front()) && hasPending) {
            if (!pendingIsJoined) {
                joined.clear();
                joined.append(pending);
                pendingIsJoined = true;
            }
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
    visit(pendingIsJoined ? QStringView(joined) : pending);
}

std::optional<QString> unescapedValue(const ICSProperty* property) {
    if (!property) {
        return std::nullopt;
    }
    return ICSParser::unescapeText(property->value);
}

std::optional<CalendarEvent> buildEvent(const PropertySlots& properties, const ICSEventContext& context) {
    const QTimeZone& zone = context.calendar.zone();
    const ICSProperty* dtStart = properties[PropertySlot::dtStart];
    if (!dtStart) {
        return std::nullopt;
    }
    const ICSDate start = ICSParser::parseDate(dtStart->value, dtStart->parameters, zone);
    if (!start.instant) {
        return std::nullopt;
    }

    CalendarEvent event;
    event.start = *start.instant;
    event.isAllDay = start.isAllDay;
    std::optional<QDateTime> end;
    if (const ICSProperty* dtEnd = properties[PropertySlot::dtEnd]) {
        end = ICSParser::parseDate(dtEnd->value, dtEnd->parameters, zone).instant;
    }
    if (!end) {
        end = event.isAllDay ? context.calendar.addDays(event.start, 1) : event.start.addSecs(3600);
    }
    event.end = end->isValid() ? *end : event.start;

    event.summary = unescapedValue(properties[PropertySlot::summary]).value_or(context.untitledSummary);
    const ICSProperty* uid = properties[PropertySlot::uid];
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

}  // namespace

ICSEventContext ICSEventContext::current(QString accountEmail, QString calendarId, QString colorHex) {
    return ICSEventContext{std::move(accountEmail), std::move(calendarId), std::move(colorHex),
                           AppCalendar::current(), L(QStringLiteral("(無題)"), QStringLiteral("(No title)"))};
}

QStringList ICSParser::unfoldLines(const QString& text) {
    QStringList lines;
    forEachUnfoldedLine(text, [&lines](QStringView line) { lines.append(line.toString()); });
    return lines;
}

std::optional<ICSContentLine> ICSParser::parseProperty(const QString& line) {
    std::optional<ContentLineParts> parts = splitContentLine(line);
    if (!parts) {
        return std::nullopt;
    }
    return ICSContentLine{parts->name.toString().toUpper(), std::move(parts->parameters),
                          parts->value.toString()};
}

ICSDate ICSParser::parseDate(const QString& value, const ICSParameters& parameters, const QTimeZone& zone) {
    const auto valueType = parameters.constFind(QStringLiteral("VALUE"));
    const bool dateOnly = valueType != parameters.constEnd() ? valueType->toUpper() == u"DATE"
                                                             : value.size() == 8 && !value.contains(u'T');
    if (dateOnly) {
        if (value.size() != 8) {
            return {std::nullopt, true};
        }
        const std::optional<QDate> date = readDate(value);
        if (!date) {
            return {std::nullopt, true};
        }
        return {date->startOfDay(zone).toUTC(), true};
    }
    if (value.endsWith(u'Z')) {
        const auto dateTime = readDateTime(QStringView(value).chopped(1));
        if (!dateTime) {
            return {std::nullopt, false};
        }
        return {QDateTime(dateTime->first, dateTime->second, Qt::UTC), false};
    }
    const auto dateTime = readDateTime(value);
    if (!dateTime) {
        return {std::nullopt, false};
    }
    QTimeZone timeZone = zone;
    const auto tzid = parameters.constFind(QStringLiteral("TZID"));
    if (tzid != parameters.constEnd()) {
        if (QTimeZone named = cachedZoneNamed(*tzid); named.isValid()) {
            timeZone = std::move(named);
        }
    }
    return {instantOf(dateTime->first, dateTime->second, timeZone), false};
}

std::optional<CalendarEvent> ICSParser::makeEvent(const ICSPropertyTable& properties,
                                                  const ICSEventContext& context) {
    PropertySlots slots{};
    for (int slot = 0; slot < slotCount; ++slot) {
        const auto found = properties.constFind(slotNames()[slot]);
        slots[slot] = found != properties.constEnd() ? &*found : nullptr;
    }
    return buildEvent(slots, context);
}

QList<CalendarEvent> ICSParser::parseEvents(const QString& text, const ICSEventContext& context) {
    QList<CalendarEvent> events;
    // Events are large: growing the list step by step would move them again and again.
    events.reserve(text.count(QStringLiteral("BEGIN:VEVENT")));
    QSet<QString> usedIds;
    usedIds.reserve(events.capacity());
    std::array<ICSProperty, slotCount> collected;
    PropertySlots present{};  // points into `collected` for the properties seen in this event
    bool inEvent = false;
    int nestedDepth = 0;  // components opened inside the event and not yet closed

    const auto finishEvent = [&] {
        std::optional<CalendarEvent> event = buildEvent(present, context);
        if (!event) {
            return;
        }
        // A series and its changed occurrences, or untitled events at one start, share an id: the first
        // keeps it, later ones get their start, so the ids stay the same on the next fetch.
        if (usedIds.contains(event->id)) {
            const QString base = event->id + u'#' + QString::number(event->start.toSecsSinceEpoch());
            QString id = base;
            for (int n = 2; usedIds.contains(id); ++n) {
                id = base + u'#' + QString::number(n);
            }
            event->id = id;
        }
        usedIds.insert(event->id);
        events.append(std::move(*event));
    };

    forEachUnfoldedLine(text, [&](QStringView line) {
        const QStringView trimmed = trimmedSpacesAndTabs(line);
        if (trimmed == u"BEGIN:VEVENT") {
            inEvent = true;
            nestedDepth = 0;
            present = {};
            return;
        }
        if (trimmed == u"END:VEVENT") {
            if (inEvent) {
                finishEvent();
            }
            inEvent = false;
            nestedDepth = 0;
            return;
        }
        if (!inEvent) {
            return;
        }
        const QStringView name = lineName(line);
        if (name.compare(u"BEGIN", Qt::CaseInsensitive) == 0) {
            ++nestedDepth;
            return;
        }
        if (name.compare(u"END", Qt::CaseInsensitive) == 0) {
            nestedDepth = std::max(0, nestedDepth - 1);
            return;
        }
        if (nestedDepth > 0) {
            return;
        }
        const int slot = slotOf(name);
        if (slot < 0) {
            return;
        }
        if (std::optional<ContentLineParts> parts = splitContentLine(line)) {
            collected[slot] = ICSProperty{std::move(parts->parameters), parts->value.toString()};
            present[slot] = &collected[slot];
        }
    });
    return events;
}

QString ICSParser::unescapeText(const QString& value) {
    if (!value.contains(u'\\')) {
        return value;
    }
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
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
        ++i;
    }
    return text;
}
