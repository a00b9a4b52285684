#include "platform/ical_text_span.h"

#include <QDate>

#include <algorithm>
#include <optional>

namespace {

constexpr qint64 kSecondsPerDay = 86400;
// Any time zone's day lies within this many days of the UTC day of the same name.
constexpr qint64 kZoneSlackDays = 2;

qint64 utcDayOf(qint64 seconds) {
    return seconds >= 0 ? seconds / kSecondsPerDay : (seconds - kSecondsPerDay + 1) / kSecondsPerDay;
}

// The day "YYYYMMDD" at the start of a value names, counted from 1970-01-01.
std::optional<qint64> dayOf(QByteArrayView value) {
    if (value.size() < 8 ||
        !std::all_of(value.begin(), value.begin() + 8, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int year = value.first(4).toInt();
    const int month = value.sliced(4, 2).toInt();
    const int day = value.sliced(6, 2).toInt();
    const QDate date(year, month, day);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
}

// A content line's name (before its parameters and value) and its value (after the first colon that
// is not inside a quoted parameter).
struct ContentLine {
    QByteArrayView name;
    QByteArrayView value;
};

ContentLine split(QByteArrayView line) {
    ContentLine parts;
    const qsizetype nameEnd =
        std::find_if(line.begin(), line.end(), [](char c) { return c == ';' || c == ':'; }) - line.begin();
    parts.name = line.first(nameEnd);
    bool quoted = false;
    for (qsizetype i = nameEnd; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == ':' && !quoted) {
            parts.value = line.sliced(i + 1).trimmed();
            break;
        }
    }
    return parts;
}

bool is(QByteArrayView text, QByteArrayView upper) {
    return text.compare(upper, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool icalTextMayShowIn(QByteArrayView text, qint64 fromUtc, qint64 toUtc) {
    int events = 0;
    bool inEvent = false;
    int nested = 0;  // components open inside the event (alarms)
    int starts = 0;
    int ends = 0;
    std::optional<qint64> startDay;
    std::optional<qint64> endDay;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype lineEnd = text.indexOf('\n', at);
        if (lineEnd < 0) {
            lineEnd = text.size();
        }
        QByteArrayView line = text.sliced(at, lineEnd - at);
        at = lineEnd + 1;
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.isEmpty() || line.front() == ' ' || line.front() == '\t') {
            continue;  // the rest of a folded line: the values read here sit in the first part
        }
        const ContentLine content = split(line);
        if (is(content.name, "BEGIN")) {
            if (is(content.value, "VTODO") || is(content.value, "VJOURNAL") ||
                (inEvent && is(content.value, "VEVENT"))) {
                return true;
            }
            if (is(content.value, "VEVENT")) {
                ++events;
                inEvent = true;
                nested = 0;
            } else if (inEvent) {
                ++nested;
            }
            continue;
        }
        if (is(content.name, "END")) {
            if (inEvent && nested > 0) {
                --nested;
            } else if (inEvent && is(content.value, "VEVENT")) {
                inEvent = false;
            }
            continue;
        }
        if (!inEvent || nested > 0) {
            continue;
        }
        for (const char* repeating : {"RRULE", "RDATE", "EXRULE", "RECURRENCE-ID", "DURATION"}) {
            if (is(content.name, repeating)) {
                return true;
            }
        }
        if (is(content.name, "DTSTART")) {
            ++starts;
            startDay = dayOf(content.value);
            if (!startDay) {
                return true;
            }
        } else if (is(content.name, "DTEND")) {
            ++ends;
            endDay = dayOf(content.value);
            if (!endDay) {
                return true;
            }
        }
    }
    if (events != 1 || inEvent || starts != 1 || ends > 1) {
        return true;
    }
    const qint64 firstDay = *startDay;
    const qint64 lastDay = std::max(firstDay, endDay.value_or(firstDay));
    return lastDay >= utcDayOf(fromUtc) - kZoneSlackDays && firstDay <= utcDayOf(toUtc) + kZoneSlackDays;
}
