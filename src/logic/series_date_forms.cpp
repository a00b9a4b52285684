#include "logic/series_date_forms.h"

#include "logic/series_rule_parts.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

namespace SeriesRules::Forms {

namespace {

using namespace Parts;

constexpr int kMonthsOfYear = 12;
constexpr int kDaysOfAWeek = 7;
constexpr QLatin1StringView kFrequency("FREQ=");

// The day of the month counted from its end: -1 the last.
int dayFromMonthEnd(const QDate& day) {
    return day.day() - day.daysInMonth() - 1;
}

// The days some meetings are on: their days of the month counted from its start and from its end, their
// weekdays and their places among their weekday's days in their months from either end (2TH, -4TH), and
// their months.
struct DaysSeen {
    std::set<int> fromStart;
    std::set<int> fromEnd;
    std::set<int> weekdays;
    std::set<std::pair<int, int>> placesFromStart;
    std::set<std::pair<int, int>> placesFromEnd;
    std::set<int> months;

    void add(const QDate& day) {
        fromStart.insert(day.day());
        fromEnd.insert(dayFromMonthEnd(day));
        weekdays.insert(day.dayOfWeek());
        const WeekdayPlace fromItsStart = WeekdayPlace::of(day, false);
        const WeekdayPlace fromItsEnd = WeekdayPlace::of(day, true);
        placesFromStart.insert({fromItsStart.place, fromItsStart.weekday});
        placesFromEnd.insert({fromItsEnd.place, fromItsEnd.weekday});
        months.insert(day.month());
    }
};

QString numbersText(const std::set<int>& numbers) {
    QStringList texts;
    for (const int number : numbers) {
        texts.append(QString::number(number));
    }
    return texts.join(QLatin1Char(','));
}

void appendOnce(QStringList& lines, const QString& line) {
    if (!lines.contains(line)) {
        lines.append(line);
    }
}

// The days of the month of the moved meetings, each old day's on one day counted from whichever end
// holds them together (the 1st moved a day earlier is -1, the 31st moved a day later the 1st); none where
// an old day's meetings lie on several days both ways.
std::optional<std::set<int>> daysByOldDay(const std::vector<WallTime>& sources, const Move& move) {
    std::map<int, std::pair<std::set<int>, std::set<int>>> byOldDay;
    for (const WallTime& source : sources) {
        const QDate to = move.applied(source).date;
        auto& [fromStart, fromEnd] = byOldDay[source.date.day()];
        fromStart.insert(to.day());
        fromEnd.insert(dayFromMonthEnd(to));
    }
    std::set<int> days;
    for (const auto& [oldDay, found] : byOldDay) {
        const auto& [fromStart, fromEnd] = found;
        if (fromStart.size() == 1) {
            days.insert(*fromStart.begin());
        } else if (fromEnd.size() == 1) {
            days.insert(*fromEnd.begin());
        } else {
            return std::nullopt;
        }
    }
    return days;
}

// The index of the period of a rule's frequency a day lies in (its day, week, month or year); none for
// rules of hours, minutes and seconds.
std::function<qint64(const QDate&)> periodOf(const RuleParts& parts) {
    if (parts.isFrequency(kYearly)) {
        return [](const QDate& day) { return qint64(day.year()); };
    }
    if (parts.isFrequency(kMonthly)) {
        return [](const QDate& day) { return qint64(day.year()) * kMonthsOfYear + day.month(); };
    }
    if (parts.isFrequency(kWeekly)) {
        const int weekStart = parts.has(kWeekStart) ? weekdayOfCode(parts.value(kWeekStart)) : 1;
        if (weekStart == 0) {
            return {};
        }
        return [weekStart](const QDate& day) {
            return day.addDays(-((day.dayOfWeek() - weekStart + 7) % 7)).toJulianDay();
        };
    }
    if (parts.isFrequency(QLatin1StringView("DAILY"))) {
        return [](const QDate& day) { return day.toJulianDay(); };
    }
    return {};
}

// The starts at `positions` (1 the first, -1 the last) among the starts of one period.
std::vector<WallTime> pickedAt(const std::vector<WallTime>& made, const std::set<int>& positions) {
    std::set<WallTime, std::less<>> picked;
    const auto size = qint64(made.size());
    for (const int position : positions) {
        const qint64 index = position > 0 ? position - 1 : size + position;
        if (index >= 0 && index < size) {
            picked.insert(made[size_t(index)]);
        }
    }
    return {picked.cbegin(), picked.cend()};
}

// A rule of every month (of one month of every year) whose moved meetings are on one day of the month in
// the months long enough for it to mean (the 28th where the month has a 29th; 26 February of leap years):
// that day and the days after it up to the shortest such length, of which BYSETPOS takes the first where all
// of them are there (BYMONTHDAY=28,29;BYSETPOS=-2); counted from the end, the days from the month's first of
// that length (the 3rd from the end where the month has 30 days: BYMONTHDAY=-30,...,-3;BYSETPOS=28). None
// where the months without a meeting are not just the shorter ones.
std::optional<QString> onDayOfLongMonths(const RuleParts& parts, const std::vector<WallTime>& sources,
                                         const Move& move) {
    const bool monthly = parts.isFrequency(kMonthly);
    if ((!monthly && !parts.isFrequency(kYearly)) || parts.interval() != 1 ||
        (monthly && parts.has(kByMonth)) || sources.empty()) {
        return std::nullopt;
    }
    std::set<QDate> months;  // the first day of each month that has a meeting
    std::set<int> fromStart;
    std::set<int> fromEnd;
    for (const WallTime& source : sources) {
        const QDate to = move.applied(source).date;
        months.insert(QDate(to.year(), to.month(), 1));
        fromStart.insert(to.day());
        fromEnd.insert(dayFromMonthEnd(to));
    }
    // A rule of years: of one month, its month of every year.
    const int step = monthly ? 1 : kMonthsOfYear;
    if (!monthly && std::any_of(months.cbegin(), months.cend(), [&](const QDate& month) {
            return month.month() != months.cbegin()->month();
        })) {
        return std::nullopt;
    }
    RuleParts rule = parts;
    if (!monthly) {
        rule.set(kByMonth, QString::number(months.cbegin()->month()), kFrequency);
    }
    int longestWithout = 0;
    int shortestWith = 31;
    for (QDate month = *months.cbegin(); month <= *months.crbegin(); month = month.addMonths(step)) {
        if (months.count(month)) {
            shortestWith = std::min(shortestWith, month.daysInMonth());
        } else {
            longestWithout = std::max(longestWithout, month.daysInMonth());
        }
    }
    const int length = longestWithout + 1;  // the fewest days a month with a meeting has
    if (longestWithout == 0 || length > shortestWith) {
        return std::nullopt;
    }
    rule.remove(kByDay);
    QStringList days;
    if (fromStart.size() == 1 && *fromStart.cbegin() < length) {
        for (int day = *fromStart.cbegin(); day <= length; ++day) {
            days.append(QString::number(day));
        }
        rule.set(kByMonthDay, days.join(QLatin1Char(',')));
        rule.set(kBySetPos, QString::number(-int(days.size())));
        return rule.line();
    }
    if (fromEnd.size() == 1 && -*fromEnd.cbegin() < length) {
        for (int day = -length; day <= *fromEnd.cbegin(); ++day) {
            days.append(QString::number(day));
        }
        rule.set(kByMonthDay, days.join(QLatin1Char(',')));
        rule.set(kBySetPos, QString::number(days.size()));
        return rule.line();
    }
    return std::nullopt;
}

}  // namespace

DatedRules datedRules(const QString& clockMoved, bool onStartsDay, const std::vector<WallTime>& sources,
                      const Move& move, const WallTime& movedStart) {
    RuleParts parts(ruleParts(clockMoved));
    const bool monthly = parts.isFrequency(kMonthly);
    if ((!monthly && !parts.isFrequency(kYearly)) || parts.has(kByYearDay) || parts.has(kByWeekNo) ||
        sources.empty()) {
        return {};
    }
    parts.remove(kBySetPos);

    DaysSeen moved;
    DaysSeen old;
    for (const WallTime& source : sources) {
        moved.add(move.applied(source).date);
        old.add(source.date);
    }
    const std::set<int>& months = moved.months;
    const std::set<int>& fromStart = moved.fromStart;
    const std::set<int>& fromEnd = moved.fromEnd;
    const std::set<int>& weekdays = moved.weekdays;
    const auto codesOf = [](const std::set<int>& days) {
        QStringList codes;
        for (const int weekday : days) {
            codes.append(codeOfWeekday(weekday));
        }
        return codes;
    };
    const QStringList weekdayCodes = codesOf(weekdays);

    // The rule on `days` of `inMonths` (on `weekdays` of them where asked), written for each way a rule of
    // its frequency names months.
    const auto writtenOnThose = [&](const std::set<int>& days, const std::set<int>& inMonths,
                                    const QStringList& codes, bool onWeekdays, QStringList& lines) {
        const bool everyMonth = inMonths.size() == size_t(kMonthsOfYear);
        QList<bool> monthsNamed{true};
        if (monthly) {
            monthsNamed = everyMonth ? QList<bool>{false} : QList<bool>{false, true};
        }
        for (const bool named : monthsNamed) {
            RuleParts rule = parts;
            if (named) {
                rule.set(kByMonth, numbersText(inMonths), rule.has(kInterval) ? kInterval : kFrequency);
            } else {
                rule.remove(kByMonth);
            }
            if (onWeekdays) {
                rule.set(kByDay, codes.join(QLatin1Char(',')));
            } else {
                rule.remove(kByDay);
            }
            rule.set(kByMonthDay, numbersText(days), kByDay);
            const bool onMovedStartsDay =
                !onWeekdays && days == std::set<int>{movedStart.date.day()} &&
                (monthly ? !named : inMonths == std::set<int>{movedStart.date.month()});
            if (onStartsDay && onMovedStartsDay) {
                rule.remove(kByMonthDay);
                rule.remove(kByMonth);
            }
            appendOnce(lines, rule.line());
        }
    };
    const auto writtenOn = [&](const std::set<int>& days, const std::set<int>& inMonths, bool onWeekdays,
                               QStringList& lines) {
        writtenOnThose(days, inMonths, weekdayCodes, onWeekdays, lines);
    };

    // The rule of months on the weekdays at `places` of its months (BYSETPOS may pick among them).
    const auto writtenOnPlaces = [&](const std::set<std::pair<int, int>>& places, QStringList& lines) {
        QStringList entries;
        for (const auto& [place, weekday] : places) {
            entries.append(QString::number(place) + codeOfWeekday(weekday));
        }
        for (const bool named :
             months.size() == size_t(kMonthsOfYear) ? QList<bool>{false} : QList<bool>{false, true}) {
            RuleParts rule = parts;
            rule.remove(kByMonthDay);
            if (named) {
                rule.set(kByMonth, numbersText(months), rule.has(kInterval) ? kInterval : kFrequency);
            } else {
                rule.remove(kByMonth);
            }
            rule.set(kByDay, entries.join(QLatin1Char(',')));
            appendOnce(lines, rule.line());
        }
    };

    DatedRules rules;
    const bool someWeekdays = weekdays.size() < 7;
    for (const bool onWeekdays : {false, true}) {
        if (onWeekdays && !someWeekdays) {
            break;
        }
        if (const std::optional<std::set<int>> byOldDay = daysByOldDay(sources, move)) {
            writtenOn(*byOldDay, months, onWeekdays, rules.exact);
        }
        writtenOn(fromStart, months, onWeekdays, rules.exact);
        writtenOn(fromEnd, months, onWeekdays, rules.exact);
    }
    if (monthly) {
        writtenOnPlaces(moved.placesFromStart, rules.exact);
        writtenOnPlaces(moved.placesFromEnd, rules.exact);
    }
    if (const std::optional<QString> longMonths = onDayOfLongMonths(parts, sources, move)) {
        appendOnce(rules.exact, *longMonths);
    }

    std::set<int> widerMonths = months;
    widerMonths.insert(old.months.cbegin(), old.months.cend());
    for (auto [days, oldDays] : {std::pair{fromStart, old.fromStart}, std::pair{fromEnd, old.fromEnd}}) {
        days.insert(oldDays.cbegin(), oldDays.cend());
        for (const bool onWeekdays : {false, true}) {
            if (onWeekdays && !someWeekdays) {
                break;
            }
            writtenOn(days, months, onWeekdays, rules.wider);
            writtenOn(days, widerMonths, onWeekdays, rules.wider);
        }
    }

    // The days each meeting passes over on its way there, on their weekdays, with the old rule's own days
    // and months: the 5th Friday a day earlier is the Thursday before the last of the Thursdays and
    // Fridays of the 28th to the 31st; 28 February two days later the 5th of 1, 2, 28 and 29 February and
    // March; the 28th where a month has the 29th (BYMONTHDAY=28,29;BYSETPOS=-2) a day earlier the third
    // from the end of the 27th to the 29th.
    if (std::abs(move.days()) <= kDaysOfAWeek) {
        DaysSeen path;
        for (const WallTime& source : sources) {
            const QDate to = move.applied(source).date;
            for (QDate day = std::min(source.date, to); day <= std::max(source.date, to);
                 day = day.addDays(1)) {
                path.add(day);
            }
        }
        const std::optional<QList<int>> ownDays =
            numbersOf(parts.values(kByMonthDay), [](int day) { return day != 0 && std::abs(day) <= 31; });
        for (const int day : ownDays.value_or(QList<int>())) {
            (day > 0 ? path.fromStart : path.fromEnd).insert(day);
        }
        const std::optional<QList<int>> ownMonths =
            numbersOf(parts.values(kByMonth), [](int month) { return month >= 1 && month <= kMonthsOfYear; });
        for (const int month : ownMonths.value_or(QList<int>())) {
            path.months.insert(month);
        }
        const QStringList pathCodes = codesOf(path.weekdays);
        for (const std::set<int>& days : {path.fromStart, path.fromEnd}) {
            for (const bool onWeekdays : {false, true}) {
                if (onWeekdays && path.weekdays.size() == 7) {
                    break;
                }
                writtenOnThose(days, path.months, pathCodes, onWeekdays, rules.wider);
            }
        }
    }
    return rules;
}

std::vector<int> daysFromOneDayOrPlace(const std::vector<WallTime>& meetings, bool ofYears) {
    // Whether the meetings `shift` days back are each on one day of their months or at one place.
    const auto onOneDayOrPlace = [&](int shift) {
        DaysSeen seen;
        for (const WallTime& meeting : meetings) {
            seen.add(meeting.date.addDays(-shift));
        }
        return (!ofYears || seen.months.size() == 1) &&
               (seen.fromStart.size() == 1 || seen.fromEnd.size() == 1 || seen.placesFromStart.size() == 1 ||
                seen.placesFromEnd.size() == 1);
    };
    constexpr int kNearestDays = 35;
    std::vector<int> shifts;
    if (meetings.empty() || onOneDayOrPlace(0)) {
        return shifts;
    }
    for (int days = 1; days <= kNearestDays; ++days) {
        for (const int shift : {-days, days}) {
            if (onOneDayOrPlace(shift)) {
                shifts.push_back(shift);
            }
        }
    }
    return shifts;
}

std::optional<QString> withSetPositions(const QString& wider, const std::vector<WallTime>& targets,
                                        const WallTime& start, bool allDay, const WallTime& sampleEnd,
                                        bool targetsEnd) {
    RuleParts parts(ruleParts(wider));
    const std::function<qint64(const QDate&)> period = periodOf(parts);
    if (!period || parts.has(kBySetPos) || targets.empty()) {
        return std::nullopt;
    }
    // Whole periods: to the end of the last target's of targets that end, else before the sample's end's.
    const qint64 lastPeriod =
        targetsEnd ? period(std::min(targets.back(), sampleEnd).date) : period(sampleEnd.date) - 1;
    std::map<qint64, std::vector<WallTime>> wanted;
    for (const WallTime& target : targets) {
        if (period(target.date) > lastPeriod) {
            break;
        }
        wanted[period(target.date)].push_back(target);
    }
    // The first period is walked from the start only, where its places are counted from its beginning.
    const qint64 startPeriod = period(start.date);
    if (wanted.size() > 1) {
        wanted.erase(startPeriod);
    }
    if (wanted.empty()) {
        return std::nullopt;
    }
    const bool withoutStartPeriod = !wanted.count(startPeriod);

    // The places of the targets among the starts of the first period that has any, counted from its start
    // and from its end; each is dropped at the first period whose targets it does not pick, and the walk
    // stops once neither is left.
    std::optional<std::set<int>> fromStart;
    std::optional<std::set<int>> fromEnd;
    std::vector<std::vector<WallTime>> beforeFirst;  // the starts of periods before it, which none picks
    size_t periodsWanted = 0;
    const auto picks = [](const std::optional<std::set<int>>& positions, const std::vector<WallTime>& made,
                          const std::vector<WallTime>& want) {
        return positions && pickedAt(made, *positions) == want;
    };
    const auto closed = [&](qint64 at, const std::vector<WallTime>& made) {
        if (withoutStartPeriod && at == startPeriod) {
            return true;
        }
        const auto found = wanted.find(at);
        const std::vector<WallTime> want = found == wanted.cend() ? std::vector<WallTime>() : found->second;
        if (!std::all_of(want.cbegin(), want.cend(), [&](const WallTime& target) {
                return std::binary_search(made.cbegin(), made.cend(), target);
            })) {
            return false;  // it does not make every meeting
        }
        periodsWanted += want.empty() ? 0 : 1;
        if (!fromStart && !fromEnd) {
            if (want.empty()) {
                beforeFirst.push_back(made);
                return true;
            }
            fromStart.emplace();
            fromEnd.emplace();
            for (const WallTime& target : want) {
                const auto index = int(std::lower_bound(made.cbegin(), made.cend(), target) - made.cbegin());
                fromStart->insert(index + 1);
                fromEnd->insert(index - int(made.size()));
            }
            for (const std::vector<WallTime>& earlier : beforeFirst) {
                if (!picks(fromStart, earlier, {})) {
                    fromStart.reset();
                }
                if (!picks(fromEnd, earlier, {})) {
                    fromEnd.reset();
                }
            }
        }
        if (!picks(fromStart, made, want)) {
            fromStart.reset();
        }
        if (!picks(fromEnd, made, want)) {
            fromEnd.reset();
        }
        return fromStart || fromEnd;
    };
    RuleWalk walk({wider}, start, allDay);
    std::optional<qint64> current;
    std::vector<WallTime> made;
    for (std::optional<WallTime> next = walk.next(); next && period(next->date) <= lastPeriod;
         next = walk.next()) {
        if (current && *current != period(next->date)) {
            if (!closed(*current, made)) {
                return std::nullopt;
            }
            made.clear();
        }
        current = period(next->date);
        made.push_back(*next);
    }
    if (walk.cut() || (current && !closed(*current, made)) || periodsWanted != wanted.size()) {
        return std::nullopt;  // cut short, or a period with targets that it makes nothing in
    }
    if (!fromStart && !fromEnd) {
        return std::nullopt;
    }
    parts.set(kBySetPos, numbersText(fromStart ? *fromStart : *fromEnd));
    return parts.line();
}

}  // namespace SeriesRules::Forms
