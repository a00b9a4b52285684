#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

// Expansion of a Google event's "recurrence" lines into occurrences, for the fake Google server.
//
// Understood: "RRULE" lines (several give the union of their occurrences, each rule counted on its own)
// with FREQ=DAILY, WEEKLY, MONTHLY or YEARLY, INTERVAL, COUNT, UNTIL (a date, a UTC time or a floating
// time), BYDAY (with an ordinal for MONTHLY and YEARLY, such as 2TU or -1FR: within the month, or within
// the year for YEARLY without BYMONTH), BYMONTHDAY, BYMONTH, BYSETPOS (MONTHLY and YEARLY) and WKST (the
// first day of the weeks an INTERVAL counts); any number of "EXDATE" lines (VALUE=DATE, TZID=..., UTC or
// floating, comma-separated lists). Anything else is refused, so a test never silently gets a wrong
// expansion.
namespace fake_google {

struct Occurrence {
    QDate date;         // the day in the series' zone
    QDateTime instant;  // the start, UTC (for all-day series the start of `date` in the series' zone)

    [[nodiscard]] bool operator==(const Occurrence& other) const { return instant == other.instant; }
};

class Recurrence {
public:
    // Reads the lines; nullopt and an explanation in `error` when the fake cannot expand them.
    [[nodiscard]] static std::optional<Recurrence> parse(const QJsonArray& lines, QString* error);

    // The occurrences of a series that starts at `first` (its first occurrence; a time of day in `zone`, or
    // a day when `allDay`), in order, as long as their start is before `before`. EXDATEs are removed after
    // COUNT is applied, as RFC 5545 has it.
    [[nodiscard]] QList<Occurrence> occurrences(const QDateTime& first, bool allDay, const QTimeZone& zone,
                                                const QDateTime& before) const;

private:
    enum class Frequency { Daily, Weekly, Monthly, Yearly };
    struct ExcludedTime {
        bool dateOnly = false;
        QDate date;
        QDateTime instant;   // valid when the time was UTC or had a TZID
        QTime floatingTime;  // set for a floating time, read in the series' zone
    };

    struct Rule {
        Frequency frequency = Frequency::Daily;
        int interval = 1;
        std::optional<int> count;
        std::optional<QDate> untilDate;
        std::optional<QDateTime> untilInstant;
        std::optional<QTime> untilFloatingTime;  // with untilDate, a floating UNTIL time in the series' zone
        QList<std::pair<int, int>> byDay;        // (ordinal or 0, weekday 1 = Monday)
        QList<int> byMonthDay;
        QList<int> byMonth;
        QList<int> bySetPos;
        int weekStart = 1;  // WKST, 1 = Monday

        [[nodiscard]] bool matchesDay(const QDate& day, const QDate& firstDay) const;
        // Whether the day is in a period (day, week, month, year) the INTERVAL keeps.
        [[nodiscard]] bool inKeptPeriod(const QDate& day, const QDate& firstDay) const;
        // Whether the day is one of the rule's days within its period, before BYSETPOS picks among them.
        [[nodiscard]] bool isCandidate(const QDate& day, const QDate& firstDay) const;
        [[nodiscard]] bool isPastUntil(const Occurrence& occurrence, const QTimeZone& zone) const;
        // Every occurrence of this rule, excluded ones too, while their start is before `before`.
        [[nodiscard]] QList<Occurrence> occurrences(const QDateTime& first, bool allDay,
                                                    const QTimeZone& zone, const QDateTime& before) const;
    };

    [[nodiscard]] bool isExcluded(const Occurrence& occurrence, const QTimeZone& zone) const;

    QList<Rule> m_rules;
    QList<ExcludedTime> m_excluded;
};

}  // namespace fake_google
