#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The parts of an "RRULE:" line ("FREQ=MONTHLY", "BYDAY=3SA") read and rewritten by name, and the entries
// of its BYDAY.
namespace SeriesRules::Parts {

inline constexpr QLatin1StringView kByDay("BYDAY=");
inline constexpr QLatin1StringView kBySetPos("BYSETPOS=");
inline constexpr QLatin1StringView kByMonthDay("BYMONTHDAY=");
inline constexpr QLatin1StringView kByMonth("BYMONTH=");
inline constexpr QLatin1StringView kByYearDay("BYYEARDAY=");
inline constexpr QLatin1StringView kByWeekNo("BYWEEKNO=");
inline constexpr QLatin1StringView kWeekStart("WKST=");
inline constexpr QLatin1StringView kInterval("INTERVAL=");
inline constexpr QLatin1StringView kMonthly("MONTHLY");
inline constexpr QLatin1StringView kYearly("YEARLY");
inline constexpr QLatin1StringView kWeekly("WEEKLY");

// Qt's day of the week (Monday 1 to Sunday 7) of a code ("MO"); 0 for none.
[[nodiscard]] int weekdayOfCode(const QString& code);
[[nodiscard]] QString codeOfWeekday(int day);
// The day of the week `days` after `day` (before, for fewer than none).
[[nodiscard]] int weekdayAfter(int day, int days);
// a / b rounded down.
[[nodiscard]] int floorDivision(int a, int b);

// One entry of BYDAY: "MO", "3SA", "-1FR", "+2TU".
struct DayEntry {
    int place = 0;  // 0: every such weekday of the period
    bool plusSign = false;
    int weekday = 0;  // Qt's day of the week
};

[[nodiscard]] std::optional<DayEntry> readDayEntry(const QString& text);
[[nodiscard]] QString dayEntryText(const DayEntry& entry);

// The numbers of a rule part's values; none where one is no number or out of `valid`.
[[nodiscard]] std::optional<QList<int>> numbersOf(const QStringList& texts,
                                                  const std::function<bool(int)>& valid);

// A rule's parts with access by name (names in any case, as RFC 5545 allows).
class RuleParts {
public:
    explicit RuleParts(QStringList parts) : m_parts(std::move(parts)) {}
    // The parts of an "RRULE:" line.
    [[nodiscard]] static RuleParts ofLine(const QString& line);

    [[nodiscard]] const QStringList& all() const { return m_parts; }
    [[nodiscard]] bool has(QLatin1StringView name) const { return indexOf(name) >= 0; }
    [[nodiscard]] QString value(QLatin1StringView name) const;
    [[nodiscard]] QStringList values(QLatin1StringView name) const;
    [[nodiscard]] bool isFrequency(QLatin1StringView frequency) const;
    // Whether it repeats by the hour, minute or second.
    [[nodiscard]] bool ofFineSteps() const;
    // INTERVAL, 1 where it is not written.
    [[nodiscard]] int interval() const;
    // The entries of BYDAY; none where one is no entry.
    [[nodiscard]] std::optional<QList<DayEntry>> dayEntries() const;

    // Sets a part's value, keeping the name as written; a new part goes after `after` where that is
    // written, else at the end.
    void set(QLatin1StringView name, const QString& value, QLatin1StringView after = {});
    void remove(QLatin1StringView name);
    [[nodiscard]] QString line() const;

private:
    [[nodiscard]] qsizetype indexOf(QLatin1StringView name) const;

    QStringList m_parts;
};

}  // namespace SeriesRules::Parts
