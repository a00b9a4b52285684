#include "logic/series_rules.h"

#include "foundation/date_formatting.h"
#include "platform/ical_series.h"

#include <libical/ical.h>

#include <optional>

namespace SeriesRules {

namespace {

const QString kRulePrefix = QStringLiteral("RRULE:");
const QString kUtcPattern = QStringLiteral("yyyyMMdd'T'HHmmss'Z'");
const QString kLocalPattern = QStringLiteral("yyyyMMdd'T'HHmmss");
const QString kDatePattern = QStringLiteral("yyyyMMdd");

QStringList ruleParts(const QString& line) {
    return line.mid(kRulePrefix.size()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool isPart(const QString& part, QLatin1StringView name) {
    return part.startsWith(name, Qt::CaseInsensitive);
}

// One date or date-time value of a rule line, placed on the time line.
struct RuleTime {
    enum class Form { date, utc, local };
    Form form = Form::utc;
    QDate date;
    QDateTime instant;
};

std::optional<RuleTime> readRuleTime(const QString& text, const QTimeZone& zone) {
    RuleTime time;
    if (text.size() == 8) {
        time.form = RuleTime::Form::date;
        time.date = QDate::fromString(text, kDatePattern);
        time.instant = time.date.startOfDay(zone);
    } else if (text.endsWith(QLatin1Char('Z'), Qt::CaseInsensitive)) {
        time.form = RuleTime::Form::utc;
        time.instant = QDateTime::fromString(text.left(15), kLocalPattern);
        time.instant.setTimeZone(QTimeZone::utc());
        time.date = time.instant.date();
    } else {
        time.form = RuleTime::Form::local;
        const QDateTime wall = QDateTime::fromString(text, kLocalPattern);
        time.instant = QDateTime(wall.date(), wall.time(), zone);
        time.date = wall.date();
    }
    if (!time.date.isValid() || !time.instant.isValid()) {
        return std::nullopt;
    }
    return time;
}

// A kept UNTIL in the form the later half needs: a day for all-day series, a UTC time otherwise.
QString convertedUntil(const QString& value, bool allDay, const QTimeZone& zone) {
    const std::optional<RuleTime> until = readRuleTime(value, zone);
    if (!until) {
        return value;
    }
    const bool isDate = until->form == RuleTime::Form::date;
    if (allDay) {
        return isDate ? value : AppCalendar(zone).dateOf(until->instant).toString(kDatePattern);
    }
    if (!isDate) {
        return until->instant.toUTC().toString(kUtcPattern);
    }
    // The last second of that day still belongs to the series.
    return until->date.addDays(1).startOfDay(zone).addSecs(-1).toUTC().toString(kUtcPattern);
}

// How many starts the rule makes before the split occurrence, walking it from the series' start in
// the series' own zone (EXDATEs are not applied: RFC 5545 counts the occurrences they remove).
int startsBefore(const QString& rule, const Split& split) {
    const std::optional<icalrecurrencetype> recurrence =
        icalRuleWithoutImpossibleDays(icalrecurrencetype_from_string(rule.toUtf8().constData()));
    if (!recurrence || recurrence->freq == ICAL_NO_RECURRENCE) {
        return 0;  // no start at all
    }
    const QDateTime wall = split.seriesStart.toTimeZone(split.zone);
    icaltimetype start = icaltime_null_time();
    start.year = wall.date().year();
    start.month = wall.date().month();
    start.day = wall.date().day();
    if (split.seriesAllDay) {
        start.is_date = 1;
    } else {
        start.hour = wall.time().hour();
        start.minute = wall.time().minute();
        start.second = wall.time().second();
    }
    const QDate splitDay = AppCalendar(split.zone).dateOf(split.splitStart);
    icalrecur_iterator* iterator = icalrecur_iterator_new(*recurrence, start);
    if (!iterator) {
        return 0;
    }
    int count = 0;
    const int limit = recurrence->count > 0 ? recurrence->count : 0;
    for (icaltimetype next = icalrecur_iterator_next(iterator); !icaltime_is_null_time(next) && count < limit;
         next = icalrecur_iterator_next(iterator)) {
        const QDate day(next.year, next.month, next.day);
        const bool before = split.seriesAllDay ? day < splitDay
                                               : QDateTime(day, QTime(next.hour, next.minute, next.second),
                                                           split.zone) < split.splitStart;
        if (!before) {
            break;
        }
        ++count;
    }
    icalrecur_iterator_free(iterator);
    return count;
}

// The RRULE of the later half, or nothing when the rule has no occurrence left there.
std::optional<QString> laterRule(const QString& line, const Split& split) {
    QStringList kept;
    for (const QString& part : ruleParts(line)) {
        if (isPart(part, QLatin1StringView("UNTIL="))) {
            kept.append(QStringLiteral("UNTIL=") + convertedUntil(part.mid(6), split.newAllDay, split.zone));
        } else if (isPart(part, QLatin1StringView("COUNT="))) {
            const int total = part.mid(6).toInt();
            const int left = total - startsBefore(line.mid(kRulePrefix.size()), split);
            if (left <= 0) {
                return std::nullopt;
            }
            kept.append(QStringLiteral("COUNT=%1").arg(left));
        } else {
            kept.append(part);
        }
    }
    return kRulePrefix + kept.join(QLatin1Char(';'));
}

// Whether a rule names the days it falls on itself, so that moving its start does not move them.
bool rulesFixTheDays(const QStringList& lines) {
    static const QLatin1StringView dayParts[] = {
        QLatin1StringView("BYDAY="),    QLatin1StringView("BYMONTHDAY="), QLatin1StringView("BYYEARDAY="),
        QLatin1StringView("BYWEEKNO="), QLatin1StringView("BYSETPOS="),   QLatin1StringView("BYMONTH="),
    };
    for (const QString& line : lines) {
        if (!line.startsWith(kRulePrefix)) {
            continue;
        }
        for (const QString& part : ruleParts(line)) {
            for (const QLatin1StringView dayPart : dayParts) {
                if (isPart(part, dayPart)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// An EXDATE or RDATE line with only its values at or after the split, moved with the start; nothing
// when none is left.
std::optional<QString> laterDates(const QString& line, const Split& split) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return std::nullopt;
    }
    QStringList head = line.left(colon).split(QLatin1Char(';'));
    const QString name = head.takeFirst();
    QTimeZone zone = split.zone;
    for (const QString& parameter : head) {
        if (isPart(parameter, QLatin1StringView("TZID="))) {
            const QTimeZone named(parameter.mid(5).toUtf8());
            if (named.isValid()) {
                zone = named;
            }
        } else if (isPart(parameter, QLatin1StringView("VALUE=PERIOD"))) {
            return std::nullopt;  // periods are not moved
        }
    }
    const TimeShift shift = laterHalfShift(split);
    const AppCalendar calendar(split.zone);
    QStringList values;
    std::optional<RuleTime::Form> form;
    for (const QString& text : line.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<RuleTime> time = readRuleTime(text.trimmed(), zone);
        const bool atOrAfter =
            time && (time->form == RuleTime::Form::date ? time->date >= calendar.dateOf(split.splitStart)
                                                        : time->instant >= split.splitStart);
        if (!atOrAfter) {
            continue;
        }
        form = time->form;
        if (split.newAllDay) {
            values.append(
                time->form == RuleTime::Form::date
                    ? time->date.addDays(shift.days).toString(kDatePattern)
                    : calendar.dateOf(shifted(time->instant, shift, split.zone)).toString(kDatePattern));
        } else if (time->form == RuleTime::Form::date) {
            // The later half's occurrence on that day: the new start's clock time.
            const QDateTime start(time->date.addDays(shift.days),
                                  split.newStart.toTimeZone(split.zone).time(), split.zone);
            values.append(start.toUTC().toString(kUtcPattern));
        } else {
            const QDateTime moved = shifted(time->instant, shift, split.zone);
            values.append(time->form == RuleTime::Form::utc ? moved.toUTC().toString(kUtcPattern)
                                                            : moved.toTimeZone(zone).toString(kLocalPattern));
        }
    }
    if (values.isEmpty()) {
        return std::nullopt;
    }
    QStringList parameters{name};
    const bool dateForm = split.newAllDay;
    const bool changedForm = dateForm != (form == RuleTime::Form::date);
    for (const QString& parameter : head) {
        const bool isValue = isPart(parameter, QLatin1StringView("VALUE="));
        const bool isZone = isPart(parameter, QLatin1StringView("TZID="));
        if (changedForm && (isValue || isZone)) {
            continue;
        }
        parameters.append(parameter);
    }
    if (changedForm && dateForm) {
        parameters.append(QStringLiteral("VALUE=DATE"));
    }
    return parameters.join(QLatin1Char(';')) + QLatin1Char(':') + values.join(QLatin1Char(','));
}

bool startsWithName(const QString& line, QLatin1StringView name) {
    if (!line.startsWith(name, Qt::CaseInsensitive) || line.size() <= name.size()) {
        return false;
    }
    const QChar next = line.at(name.size());
    return next == QLatin1Char(':') || next == QLatin1Char(';');
}

// An RDATE line with only its values before the split (an extra date is not bounded by UNTIL); nothing
// when none is left. Periods are not moved to the later half, so they stay here whole.
std::optional<QString> earlierDates(const QString& line, const Split& split) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return line;
    }
    QTimeZone zone = split.zone;
    for (const QString& parameter : line.left(colon).split(QLatin1Char(';'))) {
        if (isPart(parameter, QLatin1StringView("VALUE=PERIOD"))) {
            return line;
        }
        if (isPart(parameter, QLatin1StringView("TZID="))) {
            const QTimeZone named(parameter.mid(5).toUtf8());
            zone = named.isValid() ? named : zone;
        }
    }
    QStringList values;
    for (const QString& text : line.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<RuleTime> time =
            readRuleTime(text.trimmed().section(QLatin1Char('/'), 0, 0), zone);
        if (!time || time->instant < split.splitStart) {
            values.append(text);
        }
    }
    if (values.isEmpty()) {
        return std::nullopt;
    }
    return line.left(colon + 1) + values.join(QLatin1Char(','));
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
            startsWithName(line, QLatin1StringView("RDATE")) ? earlierDates(line, split) : line;
        if (kept) {
            lines.append(*kept);
        }
    }
    return endSeriesRules(lines, untilString(split.splitStart, split.seriesAllDay, split.zone));
}

QStringList newSeriesRules(const Split& split) {
    QStringList lines;
    for (const QString& line : split.lines) {
        std::optional<QString> later;
        if (line.startsWith(kRulePrefix)) {
            later = laterRule(line, split);
        } else if (startsWithName(line, QLatin1StringView("EXDATE")) ||
                   startsWithName(line, QLatin1StringView("RDATE"))) {
            later = laterDates(line, split);
        } else {
            later = line;
        }
        if (later) {
            lines.append(*later);
        }
    }
    return lines;
}

TimeShift laterHalfShift(const Split& split) {
    TimeShift shift = timeShift(split.splitStart, split.newStart, split.zone);
    if (rulesFixTheDays(split.lines)) {
        // The later rule still picks its own days (BYDAY=MO stays Monday): only the clock time moves.
        shift.days = 0;
    }
    return shift;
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
