#include "logic/series_rules.h"

#include "foundation/app_time_zone.h"
#include "foundation/date_formatting.h"
#include "logic/series_rule_forms.h"
#include "logic/series_walk.h"

#include <optional>

namespace SeriesRules {

namespace {

const QString kRulePrefix = QStringLiteral("RRULE:");
const QString kUtcPattern = QStringLiteral("yyyyMMdd'T'HHmmss'Z'");
const QString kDatePattern = QStringLiteral("yyyyMMdd");

// Where the split falls among the rule's starts, walking it from the series' start in the series' own zone
// (EXDATEs are not applied: RFC 5545 counts the occurrences they remove), up to `count` of them.
struct SplitInRule {
    int before = 0;                // starts before the split occurrence
    bool startsAtSplit = false;    // the split occurrence is one of the rule's starts
    std::optional<WallTime> last;  // its last start within `count`, where the split occurrence is none
};

SplitInRule splitInRule(const QString& line, const Split& split, int count) {
    const WallTime splitWall = wallTimeOf(split.splitStart, split.zone);
    const WallTime start = wallTimeOf(split.seriesStart, split.zone);
    RuleWalk walk({line}, split.seriesAllDay ? WallTime{start.date} : start, split.seriesAllDay);
    SplitInRule found;
    int walked = 0;
    for (std::optional<WallTime> next = walk.next(); next && walked < count; next = walk.next(), ++walked) {
        const bool earlier = split.seriesAllDay ? next->date < splitWall.date : *next < splitWall;
        const bool at = split.seriesAllDay ? next->date == splitWall.date : *next == splitWall;
        found.before += earlier ? 1 : 0;
        found.startsAtSplit = at;
        found.last = next;
        if (at) {
            break;  // its COUNT says the rest
        }
    }
    return found;
}

// The RRULE of the later half, or nothing when the rule has no occurrence left there. A rule of months
// or years on its start's day (and month) says that day where the later half starts on another.
std::optional<QString> laterRule(const QString& line, const Split& split) {
    const WallTime seriesStart = wallTimeOf(split.seriesStart, split.zone);
    const QString onItsDays = Forms::ruleWithItsStartsDays(line, seriesStart);
    const QString written =
        onItsDays == Forms::ruleWithItsStartsDays(line, wallTimeOf(split.splitStart, split.zone)) ? line
                                                                                                  : onItsDays;
    QStringList kept;
    for (const QString& part : ruleParts(written)) {
        if (isPart(part, QLatin1StringView("COUNT="))) {
            const int total = part.mid(6).toInt();
            const SplitInRule found = splitInRule(line, split, total);
            const int left = total - found.before;
            if (left <= 0) {
                return std::nullopt;
            }
            // Readers differ on whether a start that is none of the rule's counts toward its COUNT (the
            // later half of a series of two rules starts on the other's day): its last start says it.
            kept.append(found.startsAtSplit || !found.last
                            ? QStringLiteral("COUNT=%1").arg(left)
                            : QStringLiteral("UNTIL=") +
                                  (split.seriesAllDay
                                       ? found.last->date.toString(kDatePattern)
                                       : instantOf(*found.last, split.zone).toUTC().toString(kUtcPattern)));
        } else {
            kept.append(part);
        }
    }
    return kRulePrefix + kept.join(QLatin1Char(';'));
}

// Whether a value of a line of dates lies at or after the split.
bool fromTheSplitOn(const QString& text, const DateLine& line, const Split& split) {
    const std::optional<RuleTime> time = readRuleTime(text.section(QLatin1Char('/'), 0, 0), line.zone);
    if (!time) {
        return false;
    }
    if (time->form == RuleTime::Form::date) {
        return time->date >= AppCalendar(split.zone).dateOf(split.splitStart);
    }
    return time->instant >= split.splitStart;
}

// A line of dates with only its values at or after the split (`later`), or only those before it; nothing
// when none is left. Periods are not moved to the later half, so they stay with the earlier one whole.
std::optional<QString> datesOfHalf(const QString& line, const Split& split, bool later) {
    const std::optional<DateLine> read = readDateLine(line, split.zone);
    if (!read) {
        return later ? std::nullopt : std::optional<QString>(line);
    }
    if (read->periods) {
        return later ? std::nullopt : std::optional<QString>(line);
    }
    QStringList values;
    for (const QString& text : read->values) {
        if (fromTheSplitOn(text, *read, split) == later) {
            values.append(text);
        }
    }
    if (values.isEmpty()) {
        return std::nullopt;
    }
    return line.left(line.indexOf(QLatin1Char(':')) + 1) + values.join(QLatin1Char(','));
}

}  // namespace

QString untilString(const QDateTime& date, bool allDay, const QTimeZone& zone) {
    if (!allDay) {
        return date.addSecs(-1).toUTC().toString(kUtcPattern);
    }
    const AppCalendar calendar(zone);
    const QDateTime dayBefore = calendar.addDays(calendar.startOfDay(date), -1);
    const QDateTime until = dayBefore.isValid() ? dayBefore : date;
    return calendar.dateOf(until).toString(kDatePattern);
}

QString endSeriesRuleLine(const QString& line, const QString& until) {
    if (!line.startsWith(kRulePrefix)) {
        return line;
    }
    QStringList parts;
    for (const QString& part : ruleParts(line)) {
        if (!part.startsWith(QLatin1String("UNTIL=")) && !part.startsWith(QLatin1String("COUNT="))) {
            parts.append(part);
        }
    }
    parts.append(QStringLiteral("UNTIL=") + until);
    return kRulePrefix + parts.join(QLatin1Char(';'));
}

QStringList endSeriesRules(const QStringList& lines, const QString& until) {
    QStringList ended;
    ended.reserve(lines.size());
    for (const QString& line : lines) {
        ended.append(endSeriesRuleLine(line, until));
    }
    return ended;
}

QStringList earlierSeriesRules(const Split& split) {
    QStringList lines;
    for (const QString& line : split.lines) {
        const std::optional<QString> kept =
            startsWithName(line, QLatin1StringView("RDATE")) ? datesOfHalf(line, split, false) : line;
        if (kept) {
            lines.append(*kept);
        }
    }
    return endSeriesRules(lines, untilString(split.splitStart, split.seriesAllDay, split.zone));
}

Series laterHalf(const Split& split) {
    Series later;
    later.start = split.splitStart;
    later.allDay = split.seriesAllDay;
    later.zone = split.zone;
    for (const QString& line : split.lines) {
        std::optional<QString> kept;
        if (line.startsWith(kRulePrefix)) {
            kept = laterRule(line, split);
        } else if (startsWithName(line, QLatin1StringView("EXDATE")) ||
                   startsWithName(line, QLatin1StringView("RDATE"))) {
            kept = datesOfHalf(line, split, true);
        } else {
            kept = line;
        }
        if (kept) {
            later.lines.append(*kept);
        }
    }
    return later;
}

Series movedLaterHalf(const Split& split) {
    const Series later = laterHalf(split);
    if (split.newStart == split.splitStart && split.newAllDay == split.seriesAllDay) {
        return later;
    }
    return movedOrRefused(later, split.splitStart, split.newStart, split.newAllDay, appTimeZone());
}

QStringList newSeriesRules(const Split& split) {
    return movedLaterHalf(split).lines;
}

TimeShift laterHalfShift(const Split& split) {
    return timeShift(split.splitStart, split.newStart, split.zone);
}

TimeShift timeShift(const QDateTime& from, const QDateTime& to, const QTimeZone& zone) {
    const AppCalendar calendar(zone);
    const int days = int(calendar.dateOf(from).daysTo(calendar.dateOf(to)));
    return {days, calendar.addDays(from, days).secsTo(to)};
}

QDateTime shifted(const QDateTime& moment, const TimeShift& shift, const QTimeZone& zone) {
    return AppCalendar(zone).addDays(moment, shift.days).addSecs(shift.seconds).toUTC();
}

}  // namespace SeriesRules
