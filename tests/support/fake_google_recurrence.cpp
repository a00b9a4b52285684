#include "support/fake_google_recurrence.h"

#include <QRegularExpression>
#include <QStringList>

namespace fake_google {

namespace {

const QStringList kWeekdayCodes = {QStringLiteral("MO"), QStringLiteral("TU"), QStringLiteral("WE"),
                                   QStringLiteral("TH"), QStringLiteral("FR"), QStringLiteral("SA"),
                                   QStringLiteral("SU")};

QDate mondayOf(const QDate& day) {
    return day.addDays(1 - day.dayOfWeek());
}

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

}  // namespace

std::optional<Recurrence> Recurrence::parse(const QJsonArray& lines, QString* error) {
    Recurrence recurrence;
    bool hasRule = false;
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
            if (hasRule) {
                return fail(QStringLiteral("more than one RRULE"));
            }
            hasRule = true;
            bool hasFrequency = false;
            for (const QString& part : body.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString key = part.section(QLatin1Char('='), 0, 0).toUpper();
                const QString item = part.section(QLatin1Char('='), 1).toUpper();
                bool ok = true;
                if (key == QLatin1String("FREQ")) {
                    hasFrequency = true;
                    if (item == QLatin1String("DAILY")) {
                        recurrence.m_frequency = Frequency::Daily;
                    } else if (item == QLatin1String("WEEKLY")) {
                        recurrence.m_frequency = Frequency::Weekly;
                    } else if (item == QLatin1String("MONTHLY")) {
                        recurrence.m_frequency = Frequency::Monthly;
                    } else if (item == QLatin1String("YEARLY")) {
                        recurrence.m_frequency = Frequency::Yearly;
                    } else {
                        return fail(QStringLiteral("unsupported FREQ ") + item);
                    }
                } else if (key == QLatin1String("INTERVAL")) {
                    recurrence.m_interval = item.toInt(&ok);
                    ok = ok && recurrence.m_interval > 0;
                } else if (key == QLatin1String("COUNT")) {
                    recurrence.m_count = item.toInt(&ok);
                    ok = ok && *recurrence.m_count > 0;
                } else if (key == QLatin1String("UNTIL")) {
                    const auto until = readIcalTime(item);
                    ok = until.has_value();
                    if (ok && until->time && until->utc) {
                        recurrence.m_untilInstant = QDateTime(until->date, *until->time, QTimeZone::utc());
                    } else if (ok) {
                        recurrence.m_untilDate = until->date;
                        recurrence.m_untilFloatingTime = until->time;
                    }
                } else if (key == QLatin1String("BYDAY")) {
                    static const QRegularExpression dayPattern(
                        QStringLiteral(R"(^([+-]?\d{1,2})?([A-Z]{2})$)"));
                    for (const QString& code : item.split(QLatin1Char(','))) {
                        const QRegularExpressionMatch match = dayPattern.match(code);
                        const int weekday =
                            match.hasMatch() ? int(kWeekdayCodes.indexOf(match.captured(2))) + 1 : 0;
                        const int ordinal = match.captured(1).toInt();
                        if (weekday == 0 || ordinal < -5 || ordinal > 5) {
                            return fail(QStringLiteral("bad BYDAY ") + item);
                        }
                        recurrence.m_byDay.append({ordinal, weekday});
                    }
                } else if (key == QLatin1String("BYMONTHDAY")) {
                    for (const QString& number : item.split(QLatin1Char(','))) {
                        const int day = number.toInt(&ok);
                        if (!ok || day == 0 || day < -31 || day > 31) {
                            return fail(QStringLiteral("bad BYMONTHDAY ") + item);
                        }
                        recurrence.m_byMonthDay.append(day);
                    }
                } else if (key == QLatin1String("WKST")) {
                    ok = item == QLatin1String("MO");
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
    if (!hasRule) {
        return fail(QStringLiteral("no RRULE"));
    }
    if (recurrence.m_count && (recurrence.m_untilDate || recurrence.m_untilInstant)) {
        return fail(QStringLiteral("COUNT and UNTIL together"));
    }
    const bool ordinals = std::any_of(recurrence.m_byDay.cbegin(), recurrence.m_byDay.cend(),
                                      [](const auto& day) { return day.first != 0; });
    if ((ordinals || !recurrence.m_byMonthDay.isEmpty()) && recurrence.m_frequency != Frequency::Monthly) {
        return fail(QStringLiteral("BYMONTHDAY or an ordinal BYDAY outside FREQ=MONTHLY"));
    }
    if (!recurrence.m_byDay.isEmpty() && recurrence.m_frequency == Frequency::Yearly) {
        return fail(QStringLiteral("BYDAY with FREQ=YEARLY"));
    }
    return recurrence;
}

QList<Occurrence> Recurrence::occurrences(const QDateTime& first, bool allDay, const QTimeZone& zone,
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
        if (!isExcluded(occurrence, zone)) {
            result.append(occurrence);
        }
        if (m_count && generated >= *m_count) {
            break;
        }
    }
    return result;
}

bool Recurrence::matchesDay(const QDate& day, const QDate& firstDay) const {
    const auto weekdayListed = [this](const QDate& date) {
        return std::any_of(m_byDay.cbegin(), m_byDay.cend(),
                           [&date](const auto& entry) { return entry.second == date.dayOfWeek(); });
    };
    switch (m_frequency) {
        case Frequency::Daily:
            return firstDay.daysTo(day) % m_interval == 0 && (m_byDay.isEmpty() || weekdayListed(day));
        case Frequency::Weekly: {
            const qint64 weeks = mondayOf(firstDay).daysTo(mondayOf(day)) / 7;
            if (weeks % m_interval != 0) {
                return false;
            }
            return m_byDay.isEmpty() ? day.dayOfWeek() == firstDay.dayOfWeek() : weekdayListed(day);
        }
        case Frequency::Monthly: {
            const int months = (day.year() - firstDay.year()) * 12 + day.month() - firstDay.month();
            if (months % m_interval != 0) {
                return false;
            }
            if (m_byDay.isEmpty() && m_byMonthDay.isEmpty()) {
                return day.day() == firstDay.day();
            }
            const bool monthDayMatches =
                m_byMonthDay.isEmpty() ||
                std::any_of(m_byMonthDay.cbegin(), m_byMonthDay.cend(), [&day](int wanted) {
                    return wanted > 0 ? day.day() == wanted : day.day() == day.daysInMonth() + wanted + 1;
                });
            const bool weekdayMatches =
                m_byDay.isEmpty() || std::any_of(m_byDay.cbegin(), m_byDay.cend(), [&day](const auto& entry) {
                    const auto [ordinal, weekday] = entry;
                    if (day.dayOfWeek() != weekday) {
                        return false;
                    }
                    if (ordinal > 0) {
                        return (day.day() - 1) / 7 + 1 == ordinal;
                    }
                    if (ordinal < 0) {
                        return (day.daysInMonth() - day.day()) / 7 + 1 == -ordinal;
                    }
                    return true;
                });
            return monthDayMatches && weekdayMatches;
        }
        case Frequency::Yearly:
            return (day.year() - firstDay.year()) % m_interval == 0 && day.month() == firstDay.month() &&
                   day.day() == firstDay.day();
    }
    return false;
}

bool Recurrence::isPastUntil(const Occurrence& occurrence, const QTimeZone& zone) const {
    if (m_untilInstant) {
        return occurrence.instant > *m_untilInstant;
    }
    if (m_untilDate && m_untilFloatingTime) {
        return occurrence.instant > QDateTime(*m_untilDate, *m_untilFloatingTime, zone);
    }
    if (m_untilDate) {
        return occurrence.date > *m_untilDate;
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
