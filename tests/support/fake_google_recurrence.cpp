#include "support/fake_google_recurrence.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace fake_google {

namespace {

const QStringList kWeekdayCodes = {QStringLiteral("MO"), QStringLiteral("TU"), QStringLiteral("WE"),
                                   QStringLiteral("TH"), QStringLiteral("FR"), QStringLiteral("SA"),
                                   QStringLiteral("SU")};

struct IcalTime {
    QDate date;
    std::optional<QTime> time;
    bool utc = false;
};

// "20240501", "20240501T100000" or "20240501T100000Z".
std::optional<IcalTime> readIcalTime(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{8})(?:T(\d{6})(Z)?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    IcalTime result;
    result.date = QDate::fromString(match.captured(1), QStringLiteral("yyyyMMdd"));
    if (!result.date.isValid()) {
        return std::nullopt;
    }
    if (match.hasCaptured(2)) {
        const QTime time = QTime::fromString(match.captured(2), QStringLiteral("HHmmss"));
        if (!time.isValid()) {
            return std::nullopt;
        }
        result.time = time;
        result.utc = match.hasCaptured(3);
    }
    return result;
}

// A comma-separated list of non-zero numbers from -limit to limit.
bool readNumbers(const QString& text, int limit, QList<int>& numbers) {
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int number = part.toInt(&ok);
        if (!ok || number == 0 || number < -limit || number > limit) {
            return false;
        }
        numbers.append(number);
    }
    return true;
}

QDate weekStartOf(const QDate& day, int weekStart) {
    return day.addDays(-((day.dayOfWeek() - weekStart + 7) % 7));
}

// Whether the day is the `ordinal`-th (from the end when negative) of its weekday between `first` and
// `last`.
bool isNthWeekday(const QDate& day, int ordinal, const QDate& first, const QDate& last) {
    if (ordinal > 0) {
        return first.daysTo(day) / 7 + 1 == ordinal;
    }
    return day.daysTo(last) / 7 + 1 == -ordinal;
}

bool isMonthDay(const QDate& day, int wanted) {
    return wanted > 0 ? day.day() == wanted : day.day() == day.daysInMonth() + wanted + 1;
}

}  // namespace

std::optional<Recurrence> Recurrence::parse(const QJsonArray& lines, QString* error) {
    Recurrence recurrence;
    const auto fail = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    for (const QJsonValue& value : lines) {
        if (!value.isString()) {
            return fail(QStringLiteral("a recurrence line is not text"));
        }
        const QString line = value.toString();
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QStringList head = line.left(colon).split(QLatin1Char(';'));
        const QString name = head.value(0).toUpper();
        const QString body = colon < 0 ? QString() : line.mid(colon + 1);
        if (name == QLatin1String("RRULE")) {
            Rule rule;
            bool hasFrequency = false;
            for (const QString& part : body.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString key = part.section(QLatin1Char('='), 0, 0).toUpper();
                const QString item = part.section(QLatin1Char('='), 1).toUpper();
                bool ok = true;
                if (key == QLatin1String("FREQ")) {
                    hasFrequency = true;
                    if (item == QLatin1String("DAILY")) {
                        rule.frequency = Frequency::Daily;
                    } else if (item == QLatin1String("WEEKLY")) {
                        rule.frequency = Frequency::Weekly;
                    } else if (item == QLatin1String("MONTHLY")) {
                        rule.frequency = Frequency::Monthly;
                    } else if (item == QLatin1String("YEARLY")) {
                        rule.frequency = Frequency::Yearly;
                    } else {
                        return fail(QStringLiteral("unsupported FREQ ") + item);
                    }
                } else if (key == QLatin1String("INTERVAL")) {
                    rule.interval = item.toInt(&ok);
                    ok = ok && rule.interval > 0;
                } else if (key == QLatin1String("COUNT")) {
                    rule.count = item.toInt(&ok);
                    ok = ok && *rule.count > 0;
                } else if (key == QLatin1String("UNTIL")) {
                    const auto until = readIcalTime(item);
                    ok = until.has_value();
                    if (ok && until->time && until->utc) {
                        rule.untilInstant = QDateTime(until->date, *until->time, QTimeZone::utc());
                    } else if (ok) {
                        rule.untilDate = until->date;
                        rule.untilFloatingTime = until->time;
                    }
                } else if (key == QLatin1String("BYDAY")) {
                    static const QRegularExpression dayPattern(
                        QStringLiteral(R"(^([+-]?\d{1,2})?([A-Z]{2})$)"));
                    for (const QString& code : item.split(QLatin1Char(','))) {
                        const QRegularExpressionMatch match = dayPattern.match(code);
                        const int weekday =
                            match.hasMatch() ? int(kWeekdayCodes.indexOf(match.captured(2))) + 1 : 0;
                        const int ordinal = match.captured(1).toInt();
                        if (weekday == 0 || ordinal < -53 || ordinal > 53 ||
                            (ordinal == 0 && !match.captured(1).isEmpty())) {
                            return fail(QStringLiteral("bad BYDAY ") + item);
                        }
                        rule.byDay.append({ordinal, weekday});
                    }
                } else if (key == QLatin1String("BYMONTHDAY")) {
                    if (!readNumbers(item, 31, rule.byMonthDay)) {
                        return fail(QStringLiteral("bad BYMONTHDAY ") + item);
                    }
                } else if (key == QLatin1String("BYMONTH")) {
                    if (!readNumbers(item, 12, rule.byMonth) ||
                        std::any_of(rule.byMonth.cbegin(), rule.byMonth.cend(),
                                    [](int m) { return m < 0; })) {
                        return fail(QStringLiteral("bad BYMONTH ") + item);
                    }
                } else if (key == QLatin1String("BYSETPOS")) {
                    if (!readNumbers(item, 366, rule.bySetPos)) {
                        return fail(QStringLiteral("bad BYSETPOS ") + item);
                    }
                } else if (key == QLatin1String("WKST")) {
                    rule.weekStart = int(kWeekdayCodes.indexOf(item)) + 1;
                    ok = rule.weekStart > 0;
                } else {
                    return fail(QStringLiteral("unsupported rule part ") + key);
                }
                if (!ok) {
                    return fail(QStringLiteral("bad rule part ") + part);
                }
            }
            if (!hasFrequency) {
                return fail(QStringLiteral("RRULE without FREQ"));
            }
            if (rule.count && (rule.untilDate || rule.untilInstant)) {
                return fail(QStringLiteral("COUNT and UNTIL together"));
            }
            const bool periodic = rule.frequency == Frequency::Monthly || rule.frequency == Frequency::Yearly;
            const bool ordinals = std::any_of(rule.byDay.cbegin(), rule.byDay.cend(),
                                              [](const auto& day) { return day.first != 0; });
            const bool monthOrdinals = std::any_of(rule.byDay.cbegin(), rule.byDay.cend(),
                                                   [](const auto& day) { return std::abs(day.first) > 5; });
            // RFC 5545: ordinal days only in monthly and yearly rules (within a month at most the 5th),
            // no month days in weekly rules, and BYSETPOS only beside another BYxxx part.
            if (ordinals && !periodic) {
                return fail(QStringLiteral("an ordinal BYDAY outside FREQ=MONTHLY or YEARLY"));
            }
            if (monthOrdinals && (rule.frequency == Frequency::Monthly || !rule.byMonth.isEmpty())) {
                return fail(QStringLiteral("a BYDAY ordinal beyond the weeks of a month"));
            }
            if (!rule.byMonthDay.isEmpty() && rule.frequency == Frequency::Weekly) {
                return fail(QStringLiteral("BYMONTHDAY with FREQ=WEEKLY"));
            }
            if (!rule.bySetPos.isEmpty() &&
                (!periodic || (rule.byDay.isEmpty() && rule.byMonthDay.isEmpty()))) {
                return fail(QStringLiteral("BYSETPOS the fake cannot expand"));
            }
            recurrence.m_rules.append(rule);
        } else if (name == QLatin1String("EXDATE")) {
            QString zoneName;
            bool dateValue = false;
            for (qsizetype i = 1; i < head.size(); ++i) {
                const QString parameter = head[i];
                if (parameter.startsWith(QLatin1String("TZID="), Qt::CaseInsensitive)) {
                    zoneName = parameter.mid(5);
                } else if (parameter.compare(QLatin1String("VALUE=DATE"), Qt::CaseInsensitive) == 0) {
                    dateValue = true;
                } else if (parameter.compare(QLatin1String("VALUE=DATE-TIME"), Qt::CaseInsensitive) != 0) {
                    return fail(QStringLiteral("unsupported EXDATE parameter ") + parameter);
                }
            }
            const QTimeZone zone(zoneName.toUtf8());
            if (!zoneName.isEmpty() && !zone.isValid()) {
                return fail(QStringLiteral("unknown TZID ") + zoneName);
            }
            for (const QString& text : body.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const auto time = readIcalTime(text.trimmed());
                if (!time || (dateValue && time->time)) {
                    return fail(QStringLiteral("bad EXDATE ") + text);
                }
                ExcludedTime excluded;
                excluded.date = time->date;
                excluded.dateOnly = !time->time;
                if (time->time && time->utc) {
                    excluded.instant = QDateTime(time->date, *time->time, QTimeZone::utc());
                } else if (time->time && !zoneName.isEmpty()) {
                    excluded.instant = QDateTime(time->date, *time->time, zone).toUTC();
                } else if (time->time) {
                    excluded.floatingTime = *time->time;
                }
                recurrence.m_excluded.append(excluded);
            }
        } else {
            return fail(QStringLiteral("unsupported recurrence line ") + line);
        }
    }
    if (recurrence.m_rules.isEmpty()) {
        return fail(QStringLiteral("no RRULE"));
    }
    return recurrence;
}

QList<Occurrence> Recurrence::occurrences(const QDateTime& first, bool allDay, const QTimeZone& zone,
                                          const QDateTime& before) const {
    QList<Occurrence> all;
    for (const Rule& rule : m_rules) {
        all.append(rule.occurrences(first, allDay, zone, before));
    }
    std::sort(all.begin(), all.end(),
              [](const Occurrence& a, const Occurrence& b) { return a.instant < b.instant; });
    all.erase(std::unique(all.begin(), all.end()), all.end());  // a start two rules give is one occurrence
    QList<Occurrence> result;
    for (const Occurrence& occurrence : all) {
        if (!isExcluded(occurrence, zone)) {
            result.append(occurrence);
        }
    }
    return result;
}

QList<Occurrence> Recurrence::Rule::occurrences(const QDateTime& first, bool allDay, const QTimeZone& zone,
                                                const QDateTime& before) const {
    QList<Occurrence> result;
    const QDateTime firstLocal = first.toTimeZone(zone);
    const QDate firstDay = firstLocal.date();
    const QTime timeOfDay = firstLocal.time();
    // The caller's bound normally ends the walk; this only stops a rule that never reaches it.
    const QDate lastDay = firstDay.addYears(100);
    int generated = 0;
    for (QDate day = firstDay; day <= lastDay; day = day.addDays(1)) {
        // The first occurrence always counts, whether or not the rule would produce it.
        if (day != firstDay && !matchesDay(day, firstDay)) {
            continue;
        }
        Occurrence occurrence;
        occurrence.date = day;
        occurrence.instant = (allDay ? day.startOfDay(zone) : QDateTime(day, timeOfDay, zone)).toUTC();
        if (occurrence.instant >= before || isPastUntil(occurrence, zone)) {
            break;
        }
        ++generated;
        result.append(occurrence);
        if (count && generated >= *count) {
            break;
        }
    }
    return result;
}

bool Recurrence::Rule::inKeptPeriod(const QDate& day, const QDate& firstDay) const {
    switch (frequency) {
        case Frequency::Daily:
            return firstDay.daysTo(day) % interval == 0;
        case Frequency::Weekly:
            return weekStartOf(firstDay, weekStart).daysTo(weekStartOf(day, weekStart)) / 7 % interval == 0;
        case Frequency::Monthly:
            return ((day.year() - firstDay.year()) * 12 + day.month() - firstDay.month()) % interval == 0;
        case Frequency::Yearly:
            return (day.year() - firstDay.year()) % interval == 0;
    }
    return false;
}

bool Recurrence::Rule::isCandidate(const QDate& day, const QDate& firstDay) const {
    if (!byMonth.isEmpty() && !byMonth.contains(day.month())) {
        return false;
    }
    const auto weekdayListed = [this](const QDate& date, const QDate& first, const QDate& last) {
        return std::any_of(byDay.cbegin(), byDay.cend(), [&](const auto& entry) {
            const auto [ordinal, weekday] = entry;
            return date.dayOfWeek() == weekday && (ordinal == 0 || isNthWeekday(date, ordinal, first, last));
        });
    };
    const auto monthDayListed = [this](const QDate& date) {
        return byMonthDay.isEmpty() || std::any_of(byMonthDay.cbegin(), byMonthDay.cend(),
                                                   [&date](int wanted) { return isMonthDay(date, wanted); });
    };
    const QDate monthFirst(day.year(), day.month(), 1);
    const QDate monthLast(day.year(), day.month(), day.daysInMonth());
    switch (frequency) {
        case Frequency::Daily:
            return monthDayListed(day) && (byDay.isEmpty() || weekdayListed(day, monthFirst, monthLast));
        case Frequency::Weekly:
            return byDay.isEmpty() ? day.dayOfWeek() == firstDay.dayOfWeek()
                                   : weekdayListed(day, monthFirst, monthLast);
        case Frequency::Monthly:
            if (byDay.isEmpty() && byMonthDay.isEmpty()) {
                return day.day() == firstDay.day();  // a month without that day has no occurrence
            }
            return monthDayListed(day) && (byDay.isEmpty() || weekdayListed(day, monthFirst, monthLast));
        case Frequency::Yearly: {
            if (byDay.isEmpty() && byMonthDay.isEmpty()) {
                return (byMonth.isEmpty() ? day.month() == firstDay.month() : true) &&
                       day.day() == firstDay.day();
            }
            // Ordinal days count within the month when months are named, else within the year.
            const bool inMonth = !byMonth.isEmpty();
            const QDate first = inMonth ? monthFirst : QDate(day.year(), 1, 1);
            const QDate last = inMonth ? monthLast : QDate(day.year(), 12, 31);
            return monthDayListed(day) && (byDay.isEmpty() || weekdayListed(day, first, last));
        }
    }
    return false;
}

bool Recurrence::Rule::matchesDay(const QDate& day, const QDate& firstDay) const {
    if (!inKeptPeriod(day, firstDay) || !isCandidate(day, firstDay)) {
        return false;
    }
    if (bySetPos.isEmpty()) {
        return true;
    }
    // BYSETPOS picks among the candidate days of the month or year.
    const bool monthly = frequency == Frequency::Monthly;
    const QDate first = monthly ? QDate(day.year(), day.month(), 1) : QDate(day.year(), 1, 1);
    const QDate last =
        monthly ? QDate(day.year(), day.month(), day.daysInMonth()) : QDate(day.year(), 12, 31);
    QList<QDate> candidates;
    for (QDate candidate = first; candidate <= last; candidate = candidate.addDays(1)) {
        if (isCandidate(candidate, firstDay)) {
            candidates.append(candidate);
        }
    }
    const qsizetype index = candidates.indexOf(day);
    return std::any_of(bySetPos.cbegin(), bySetPos.cend(), [&](int position) {
        return position > 0 ? index == position - 1 : index == candidates.size() + position;
    });
}

bool Recurrence::Rule::isPastUntil(const Occurrence& occurrence, const QTimeZone& zone) const {
    if (untilInstant) {
        return occurrence.instant > *untilInstant;
    }
    if (untilDate && untilFloatingTime) {
        return occurrence.instant > QDateTime(*untilDate, *untilFloatingTime, zone);
    }
    if (untilDate) {
        return occurrence.date > *untilDate;
    }
    return false;
}

bool Recurrence::isExcluded(const Occurrence& occurrence, const QTimeZone& zone) const {
    return std::any_of(m_excluded.cbegin(), m_excluded.cend(), [&](const ExcludedTime& excluded) {
        if (excluded.dateOnly) {
            return excluded.date == occurrence.date;
        }
        if (excluded.instant.isValid()) {
            return excluded.instant == occurrence.instant;
        }
        return QDateTime(excluded.date, excluded.floatingTime, zone) == occurrence.instant;
    });
}

}  // namespace fake_google
