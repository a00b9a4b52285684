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

std::optional<QString> unescapedValue(const ICSPropertyTable& properties, const QString& name) {
    const auto found = properties.constFind(name);
    if (found == properties.constEnd()) {
        return std::nullopt;
    }
    return ICSParser::unescapeText(found->value);
}

const QString kDtStart = QStringLiteral("DTSTART");
const QString kDtEnd = QStringLiteral("DTEND");
const QString kSummary = QStringLiteral("SUMMARY");
const QString kDescription = QStringLiteral("DESCRIPTION");
const QString kLocation = QStringLiteral("LOCATION");
const QString kUrl = QStringLiteral("URL");
const QString kUid = QStringLiteral("UID");

// The only properties an event is built from; the scan keeps no others.
bool isReadProperty(QStringView upperName) {
    static const std::array<QString, 7> names{kDtStart,  kDtEnd, kSummary, kDescription,
                                              kLocation, kUrl,   kUid};
    for (const QString& name : names) {
        if (upperName == name) {
            return true;
        }
    }
    return false;
}

// The name of a content line (up to its first ";" or ":"), upper-cased.
QString lineName(QStringView line) {
    qsizetype end = 0;
    while (end < line.size() && line[end] != u';' && line[end] != u':') {
        ++end;
    }
    return line.first(end).toString().toUpper();
}

}  // namespace

ICSEventContext ICSEventContext::current(QString accountEmail, QString calendarId, QString colorHex) {
    return ICSEventContext{std::move(accountEmail), std::move(calendarId), std::move(colorHex),
                           AppCalendar::current(), L(QStringLiteral("(無題)"), QStringLiteral("(No title)"))};
}

QStringList ICSParser::unfoldLines(const QString& text) {
    QStringList lines;
    const QStringView all(text);
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype end = start;
        while (end < all.size() && all[end] != u'\n' && all[end] != u'\r') {
            ++end;
        }
        const QStringView piece = all.sliced(start, end - start);
        if (!piece.isEmpty() && isSpaceOrTab(piece.front()) && !lines.isEmpty()) {
            lines.last().append(piece.sliced(1));
        } else {
            lines.append(piece.toString());
        }
        if (end >= all.size()) {
            break;
        }
        // A carriage return with a line feed after it ends one line, not two.
        start = (all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n') ? end + 2 : end + 1;
    }
    return lines;
}

std::optional<ICSContentLine> ICSParser::parseProperty(const QString& line) {
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0) {
        return std::nullopt;
    }
    const QStringView head = QStringView(line).first(colon);
    ICSContentLine content;
    content.value = line.sliced(colon + 1);
    bool first = true;
    for (const QStringView piece : head.split(u';')) {
        if (first) {
            content.name = piece.toString().toUpper();
            first = false;
            continue;
        }
        const qsizetype equals = piece.indexOf(u'=');
        if (equals < 0 || piece.indexOf(u'=', equals + 1) >= 0) {
            continue;
        }
        content.parameters.insert(piece.first(equals).toString().toUpper(),
                                  piece.sliced(equals + 1).toString());
    }
    return content;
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
    const QTimeZone& zone = context.calendar.zone();
    const auto dtStart = properties.constFind(kDtStart);
    if (dtStart == properties.constEnd()) {
        return std::nullopt;
    }
    const ICSDate start = parseDate(dtStart->value, dtStart->parameters, zone);
    if (!start.instant) {
        return std::nullopt;
    }

    CalendarEvent event;
    event.start = *start.instant;
    event.isAllDay = start.isAllDay;
    std::optional<QDateTime> end;
    if (const auto dtEnd = properties.constFind(kDtEnd); dtEnd != properties.constEnd()) {
        end = parseDate(dtEnd->value, dtEnd->parameters, zone).instant;
    }
    if (!end) {
        end = event.isAllDay ? context.calendar.addDays(event.start, 1) : event.start.addSecs(3600);
    }
    event.end = end->isValid() ? *end : event.start;

    event.summary = unescapedValue(properties, kSummary).value_or(context.untitledSummary);
    const auto uid = properties.constFind(kUid);
    event.id = QStringLiteral("sub::") +
               (uid != properties.constEnd() ? uid->value : secondsWithPointText(event.start));
    event.description = unescapedValue(properties, kDescription);
    event.location = unescapedValue(properties, kLocation);
    if (const auto url = properties.constFind(kUrl); url != properties.constEnd()) {
        event.htmlLink = url->value;
    }
    event.calendarId = context.calendarId;
    event.accountEmail = context.accountEmail;
    event.colorHex = context.colorHex;
    event.provider = CalendarProvider::google;
    return event;
}

QList<CalendarEvent> ICSParser::parseEvents(const QString& text, const ICSEventContext& context) {
    QList<CalendarEvent> events;
    QSet<QString> usedIds;
    ICSPropertyTable table;
    bool inEvent = false;
    int nestedDepth = 0;  // components opened inside the event and not yet closed

    for (const QString& line : unfoldLines(text)) {
        const QStringView trimmed = trimmedSpacesAndTabs(line);
        if (trimmed == u"BEGIN:VEVENT") {
            inEvent = true;
            nestedDepth = 0;
            table.clear();
            continue;
        }
        if (trimmed == u"END:VEVENT") {
            if (inEvent) {
                if (std::optional<CalendarEvent> event = makeEvent(table, context)) {
                    // A series and its changed occurrences, or untitled events at one start, share an id:
                    // the first keeps it, later ones get their start, so the ids stay the same next time.
                    if (usedIds.contains(event->id)) {
                        const QString base =
                            event->id + u'#' + QString::number(event->start.toSecsSinceEpoch());
                        QString id = base;
                        for (int n = 2; usedIds.contains(id); ++n) {
                            id = base + u'#' + QString::number(n);
                        }
                        event->id = id;
                    }
                    usedIds.insert(event->id);
                    events.append(std::move(*event));
                }
            }
            inEvent = false;
            nestedDepth = 0;
            continue;
        }
        if (!inEvent) {
            continue;
        }
        const QString name = lineName(line);
        if (name == u"BEGIN") {
            ++nestedDepth;
            continue;
        }
        if (name == u"END") {
            nestedDepth = std::max(0, nestedDepth - 1);
            continue;
        }
        if (nestedDepth > 0 || !isReadProperty(name)) {
            continue;
        }
        if (std::optional<ICSContentLine> content = parseProperty(line)) {
            table.insert(content->name,
                         ICSProperty{std::move(content->parameters), std::move(content->value)});
        }
    }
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
