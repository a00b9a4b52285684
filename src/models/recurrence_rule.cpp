#include "models/recurrence_rule.h"

#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"

#include <algorithm>

namespace {

struct StartDay {
    int weekday;  // 1 = Sunday ... 7 = Saturday
    int dayOfMonth;
};

StartDay startDay(const QDateTime& start) {
    const QDate date = AppCalendar::current().dateOf(start);
    // Qt counts Monday as 1 and Sunday as 7.
    return StartDay{date.dayOfWeek() % 7 + 1, date.day()};
}

QString weekdayCode(int weekday) {
    static const QStringList codes{QStringLiteral("SU"), QStringLiteral("MO"), QStringLiteral("TU"),
                                   QStringLiteral("WE"), QStringLiteral("TH"), QStringLiteral("FR"),
                                   QStringLiteral("SA")};
    return codes.at(std::clamp(weekday, 1, 7) - 1);
}

// Days 1-28 name their week of the month (1 to 4); days 29-31 name the last such weekday.
bool isInFirstFourWeeks(int dayOfMonth) {
    return dayOfMonth - 1 < 28;
}

}  // namespace

QString toRaw(RecurrenceRule rule) {
    switch (rule) {
        case RecurrenceRule::none:
            return QStringLiteral("繰り返さない");
        case RecurrenceRule::daily:
            return QStringLiteral("毎日");
        case RecurrenceRule::weekly:
            return QStringLiteral("毎週");
        case RecurrenceRule::biweekly:
            return QStringLiteral("隔週");
        case RecurrenceRule::weekdays:
            return QStringLiteral("毎週（平日）");
        case RecurrenceRule::monthly:
            return QStringLiteral("毎月");
        case RecurrenceRule::monthlyNthWeekday:
            return QStringLiteral("毎月（曜日）");
        case RecurrenceRule::yearly:
            return QStringLiteral("毎年");
    }
    return {};
}

const QList<RecurrenceRule>& allRecurrenceRules() {
    static const QList<RecurrenceRule> rules{RecurrenceRule::none,
                                             RecurrenceRule::daily,
                                             RecurrenceRule::weekly,
                                             RecurrenceRule::biweekly,
                                             RecurrenceRule::weekdays,
                                             RecurrenceRule::monthly,
                                             RecurrenceRule::monthlyNthWeekday,
                                             RecurrenceRule::yearly};
    return rules;
}

template <>
std::optional<RecurrenceRule> fromRaw<RecurrenceRule>(const QString& raw) {
    for (const RecurrenceRule rule : allRecurrenceRules()) {
        if (toRaw(rule) == raw) {
            return rule;
        }
    }
    return std::nullopt;
}

size_t qHash(RecurrenceRule rule, size_t seed) {
    return qHash(toRaw(rule), seed);
}

std::optional<QString> rrule(RecurrenceRule rule, const QDateTime& start) {
    const StartDay day = startDay(start);
    switch (rule) {
        case RecurrenceRule::none:
            return std::nullopt;
        case RecurrenceRule::daily:
            return QStringLiteral("RRULE:FREQ=DAILY");
        case RecurrenceRule::weekly:
            return QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=") + weekdayCode(day.weekday);
        case RecurrenceRule::biweekly:
            return QStringLiteral("RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=") + weekdayCode(day.weekday);
        case RecurrenceRule::weekdays:
            return QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR");
        case RecurrenceRule::monthly:
            return QStringLiteral("RRULE:FREQ=MONTHLY;BYMONTHDAY=") + QString::number(day.dayOfMonth);
        case RecurrenceRule::monthlyNthWeekday: {
            const int week = isInFirstFourWeeks(day.dayOfMonth) ? (day.dayOfMonth - 1) / 7 + 1 : -1;
            return QStringLiteral("RRULE:FREQ=MONTHLY;BYDAY=") + QString::number(week) +
                   weekdayCode(day.weekday);
        }
        case RecurrenceRule::yearly:
            return QStringLiteral("RRULE:FREQ=YEARLY");
    }
    return std::nullopt;
}

QString labelForStart(RecurrenceRule rule, const QDateTime& start) {
    if (rule == RecurrenceRule::monthly) {
        return Lf(QStringLiteral("毎月%d日"), QStringLiteral("Monthly on day %d"),
                  startDay(start).dayOfMonth);
    }
    if (rule != RecurrenceRule::monthlyNthWeekday) {
        return shortLabel(rule);
    }
    const StartDay day = startDay(start);
    const QString name = shortWeekdaySymbols(false).value(std::clamp(day.weekday, 1, 7) - 1);
    if (!isInFirstFourWeeks(day.dayOfMonth)) {
        return Lf(QStringLiteral("毎月最終%@曜日"), QStringLiteral("Monthly on the last %@"), name);
    }
    // One whole text per week, so that a language can inflect the ordinal with the weekday.
    switch ((day.dayOfMonth - 1) / 7) {
        case 0:
            return Lf(QStringLiteral("毎月第1%@曜日"), QStringLiteral("Monthly on the first %@"), name);
        case 1:
            return Lf(QStringLiteral("毎月第2%@曜日"), QStringLiteral("Monthly on the second %@"), name);
        case 2:
            return Lf(QStringLiteral("毎月第3%@曜日"), QStringLiteral("Monthly on the third %@"), name);
        default:
            return Lf(QStringLiteral("毎月第4%@曜日"), QStringLiteral("Monthly on the fourth %@"), name);
    }
}

QString shortLabel(RecurrenceRule rule) {
    switch (rule) {
        case RecurrenceRule::none:
            return L(QStringLiteral("繰り返さない"), QStringLiteral("Does not repeat"));
        case RecurrenceRule::daily:
            return L(QStringLiteral("毎日"), QStringLiteral("Every day"));
        case RecurrenceRule::weekly:
            return L(QStringLiteral("毎週"), QStringLiteral("Every week"));
        case RecurrenceRule::biweekly:
            return L(QStringLiteral("隔週"), QStringLiteral("Every 2 weeks"));
        case RecurrenceRule::weekdays:
            return L(QStringLiteral("毎週（平日）"), QStringLiteral("Every weekday"));
        case RecurrenceRule::monthly:
            return L(QStringLiteral("毎月"), QStringLiteral("Every month"));
        case RecurrenceRule::monthlyNthWeekday:
            return L(QStringLiteral("毎月（曜日）"), QStringLiteral("Every month (by weekday)"));
        case RecurrenceRule::yearly:
            return L(QStringLiteral("毎年"), QStringLiteral("Every year"));
    }
    return {};
}
