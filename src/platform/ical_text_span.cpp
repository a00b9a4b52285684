#include "platform/ical_text_span.h"

#include <QByteArray>
#include <QDate>

#include <algorithm>
#include <optional>

namespace {

constexpr qint64 kSecondsPerDay = 86400;
// Any time zone's day lies within this many days of the UTC day of the same name: no zone of the system is
// a day away from UTC, and a file's own zone is taken only with offsets of less than a day.
constexpr qint64 kZoneSlackDays = 2;

qint64 utcDayOf(qint64 seconds) {
    return seconds >= 0 ? seconds / kSecondsPerDay : (seconds - kSecondsPerDay + 1) / kSecondsPerDay;
}

bool allDigits(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The day of a DATE ("YYYYMMDD") or DATE-TIME ("YYYYMMDDTHHMMSS", "Z" after it for UTC) value, counted
// from 1970-01-01; nothing for any other form.
std::optional<qint64> dayOf(QByteArrayView value) {
    const bool date = value.size() == 8;
    const bool dateTime = (value.size() == 15 || (value.size() == 16 && value.back() == 'Z')) &&
                          value[8] == 'T' && allDigits(value.sliced(9, 6));
    if ((!date && !dateTime) || !allDigits(value.first(8))) {
        return std::nullopt;
    }
    const QDate day(value.first(4).toInt(), value.sliced(4, 2).toInt(), value.sliced(6, 2).toInt());
    if (!day.isValid()) {
        return std::nullopt;
    }
    return day.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
}

// A content line's name: what stands before its parameters and value.
QByteArrayView nameOf(QByteArrayView line) {
    return line.first(std::find_if(line.begin(), line.end(), [](char c) { return c == ';' || c == ':'; }) -
                      line.begin());
}

// A content line's value: what follows the first colon that is not inside a quoted parameter.
QByteArrayView valueOf(QByteArrayView line, qsizetype nameEnd) {
    bool quoted = false;
    for (qsizetype i = nameEnd; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == ':' && !quoted) {
            return line.sliced(i + 1);
        }
    }
    return {};
}

// A UTC offset as RFC 5545 writes it ("+HHMM", "-HHMMSS") of less than a day.
bool isPlainOffset(QByteArrayView value) {
    return (value.size() == 5 || value.size() == 7) && (value.front() == '+' || value.front() == '-') &&
           allDigits(value.sliced(1)) && value.sliced(1, 2).toInt() < 24;
}

bool is(QByteArrayView text, QByteArrayView upper) {
    return text.compare(upper, Qt::CaseInsensitive) == 0;
}

bool startsWith(QByteArrayView text, QByteArrayView upper) {
    return text.size() >= upper.size() && is(text.first(upper.size()), upper);
}

// A name as RFC 5545 writes them: letters, digits and dashes. Parsers read other forms in their own ways
// (a blank before the colon dropped, say), so a name of any other form leaves the scan in doubt.
bool isPlainName(QByteArrayView name) {
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// Hands each content line to `take`, its folds undone (a line break followed by a blank or a tab joins
// the next line to it), until `take` returns false.
template <typename Take>
void forEachUnfoldedLine(QByteArrayView text, Take take) {
    QByteArray joined;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at;
        bool folded = false;
        // The line ends at a line break that no blank or tab follows.
        for (;;) {
            end = text.indexOf('\n', end);
            if (end < 0 || end + 1 >= text.size() || (text[end + 1] != ' ' && text[end + 1] != '\t')) {
                break;
            }
            folded = true;
            ++end;
        }
        if (end < 0) {
            end = text.size();
        }
        QByteArrayView line = text.sliced(at, end - at);
        at = end + 1;
        if (folded) {
            joined.clear();
            for (qsizetype from = 0; from <= line.size();) {
                qsizetype lineEnd = line.indexOf('\n', from);
                if (lineEnd < 0) {
                    lineEnd = line.size();
                }
                QByteArrayView part = line.sliced(from, lineEnd - from);
                if (from > 0) {
                    part = part.sliced(1);  // the blank or tab that marks the fold
                }
                if (part.endsWith('\r')) {
                    part.chop(1);
                }
                joined.append(part);
                from = lineEnd + 1;
            }
            line = joined;
        } else if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (!take(line)) {
            return;
        }
    }
}

// What the scan has found so far of the one event it may leave out.
struct EventScan {
    int events = 0;
    bool inEvent = false;
    bool inAlarm = false;
    int starts = 0;
    int ends = 0;
    std::optional<qint64> startDay;
    std::optional<qint64> endDay;
    bool doubt = false;  // a form or a content that only a parser can place
};

// Takes one content line; false once the scan is in doubt.
bool scanLine(EventScan& scan, QByteArrayView line) {
    if (line.isEmpty()) {
        return true;
    }
    const QByteArrayView name = nameOf(line);
    if (!isPlainName(name)) {
        scan.doubt = true;
        return false;
    }
    // Most lines name nothing the scan reads: their first letter tells.
    switch (name.front() & ~0x20) {
        case 'B':
        case 'E':
            if (startsWith(name, "BEGIN") || startsWith(name, "END")) {
                const bool begins = is(name, "BEGIN");
                if ((!begins && !is(name, "END")) || name.size() == line.size() || line[name.size()] != ':') {
                    scan.doubt = true;  // a name that merely starts like one, or parameters
                    return false;
                }
                // Parsers take a component by a name it starts with: only the exact names are understood.
                const QByteArrayView kind = line.sliced(name.size() + 1);
                if (scan.inAlarm) {
                    scan.inAlarm = begins || !is(kind, "VALARM");
                    scan.doubt = begins || scan.inAlarm;
                } else if (scan.inEvent) {
                    if (begins && is(kind, "VALARM")) {
                        scan.inAlarm = true;
                    } else if (!begins && is(kind, "VEVENT")) {
                        scan.inEvent = false;
                    } else {
                        scan.doubt = true;
                    }
                } else if (begins && is(kind, "VEVENT")) {
                    ++scan.events;
                    scan.inEvent = true;
                } else if (!is(kind, "VCALENDAR") && !is(kind, "VTIMEZONE") && !is(kind, "STANDARD") &&
                           !is(kind, "DAYLIGHT")) {
                    scan.doubt = true;  // to-dos, journals and anything unknown
                }
                return !scan.doubt;
            }
            scan.doubt = scan.inEvent && !scan.inAlarm && startsWith(name, "EXRULE");
            return !scan.doubt;
        case 'R':
            scan.doubt =
                scan.inEvent && !scan.inAlarm &&
                (startsWith(name, "RRULE") || startsWith(name, "RDATE") || startsWith(name, "RECURRENCE-ID"));
            return !scan.doubt;
        case 'T':
            // A zone of the file's own moves its times by its offsets.
            if (startsWith(name, "TZOFFSET")) {
                scan.doubt = !isPlainOffset(valueOf(line, name.size()));
            }
            return !scan.doubt;
        case 'D':
            if (!scan.inEvent || scan.inAlarm) {
                return true;
            }
            if (startsWith(name, "DURATION")) {
                scan.doubt = true;
            } else if (startsWith(name, "DTSTART") || startsWith(name, "DTEND")) {
                const bool start = is(name, "DTSTART");
                if (!start && !is(name, "DTEND")) {
                    scan.doubt = true;
                    return false;
                }
                std::optional<qint64>& day = start ? scan.startDay : scan.endDay;
                ++(start ? scan.starts : scan.ends);
                day = dayOf(valueOf(line, name.size()));
                scan.doubt = !day;
            }
            return !scan.doubt;
        default:
            return true;
    }
}

}  // namespace

bool icalTextMayShowIn(QByteArrayView text, qint64 fromUtc, qint64 toUtc) {
    EventScan scan;
    forEachUnfoldedLine(text, [&scan](QByteArrayView line) { return scanLine(scan, line); });
    if (scan.doubt || scan.events != 1 || scan.inEvent || scan.starts != 1 || scan.ends > 1) {
        return true;
    }
    const qint64 firstDay = *scan.startDay;
    const qint64 lastDay = std::max(firstDay, scan.endDay.value_or(firstDay));
    return lastDay >= utcDayOf(fromUtc) - kZoneSlackDays && firstDay <= utcDayOf(toUtc) + kZoneSlackDays;
}
