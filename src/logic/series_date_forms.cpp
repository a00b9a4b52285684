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

    std::set<int> months;
    std::set<int> fromStart;
    std::set<int> fromEnd;
    std::set<int> weekdays;
    std::set<int> oldMonths;
    std::set<int> oldFromStart;
    std::set<int> oldFromEnd;
    for (const WallTime& source : sources) {
        const QDate to = move.applied(source).date;
        months.insert(to.month());
        fromStart.insert(to.day());
        fromEnd.insert(dayFromMonthEnd(to));
        weekdays.insert(to.dayOfWeek());
        oldMonths.insert(source.date.month());
        oldFromStart.insert(source.date.day());
        oldFromEnd.insert(dayFromMonthEnd(source.date));
    }
    const auto codesOf = [](const std::set<int>& days) {
        QStringList codes;
        for (const int weekday : days) {
            codes.append(codeOfWeekday(weekday));
        }
        return codes;
    };
    const QStringList weekdayCodes = codesOf(weekdays);
    // The meetings' weekdays by their places in their months, from the start (2TH) and from the end (-4TH).
    std::set<std::pair<int, int>> placesFromStart;
    std::set<std::pair<int, int>> placesFromEnd;
    for (const WallTime& source : sources) {
        const QDate to = move.applied(source).date;
        placesFromStart.insert({(to.day() - 1) / 7 + 1, to.dayOfWeek()});
        placesFromEnd.insert({-((to.daysInMonth() - to.day()) / 7 + 1), to.dayOfWeek()});
    }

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
        writtenOnPlaces(placesFromStart, rules.exact);
        writtenOnPlaces(placesFromEnd, rules.exact);
    }
    if (const std::optional<QString> longMonths = onDayOfLongMonths(parts, sources, move)) {
        appendOnce(rules.exact, *longMonths);
    }

    std::set<int> widerMonths = months;
    widerMonths.insert(oldMonths.cbegin(), oldMonths.cend());
    for (auto [days, oldDays] : {std::pair{fromStart, oldFromStart}, std::pair{fromEnd, oldFromEnd}}) {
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
        std::set<int> pathFromStart;
        std::set<int> pathFromEnd;
        std::set<int> pathWeekdays;
        std::set<int> pathMonths;
        for (const WallTime& source : sources) {
            const QDate to = move.applied(source).date;
            for (QDate day = std::min(source.date, to); day <= std::max(source.date, to);
                 day = day.addDays(1)) {
                pathFromStart.insert(day.day());
                pathFromEnd.insert(dayFromMonthEnd(day));
                pathWeekdays.insert(day.dayOfWeek());
                pathMonths.insert(day.month());
            }
        }
        const std::optional<QList<int>> ownDays =
            numbersOf(parts.values(kByMonthDay), [](int day) { return day != 0 && std::abs(day) <= 31; });
        for (const int day : ownDays.value_or(QList<int>())) {
            (day > 0 ? pathFromStart : pathFromEnd).insert(day);
        }
        const std::optional<QList<int>> ownMonths =
            numbersOf(parts.values(kByMonth), [](int month) { return month >= 1 && month <= kMonthsOfYear; });
        pathMonths.insert(ownMonths.value_or(QList<int>()).cbegin(), ownMonths.value_or(QList<int>()).cend());
        const QStringList pathCodes = codesOf(pathWeekdays);
        for (const std::set<int>& days : {pathFromStart, pathFromEnd}) {
            for (const bool onWeekdays : {false, true}) {
                if (onWeekdays && pathWeekdays.size() == 7) {
                    break;
                }
                writtenOnThose(days, pathMonths, pathCodes, onWeekdays, rules.wider);
            }
        }
    }
    return rules;
}

std::optional<int> daysFromOneDayOrPlace(const std::vector<WallTime>& meetings, bool ofYears) {
    // Whether the meetings `shift` days back are each on one day of their months or at one place.
    const auto onOneDayOrPlace = [&](int shift) {
        std::set<int> fromStart;
        std::set<int> fromEnd;
        std::set<std::pair<int, int>> placesFromStart;
        std::set<std::pair<int, int>> placesFromEnd;
        std::set<int> months;
        for (const WallTime& meeting : meetings) {
            const QDate day = meeting.date.addDays(-shift);
            fromStart.insert(day.day());
            fromEnd.insert(dayFromMonthEnd(day));
            placesFromStart.insert({(day.day() - 1) / 7, day.dayOfWeek()});
            placesFromEnd.insert({(day.daysInMonth() - day.day()) / 7, day.dayOfWeek()});
            months.insert(day.month());
        }
        return (!ofYears || months.size() == 1) && (fromStart.size() == 1 || fromEnd.size() == 1 ||
                                                    placesFromStart.size() == 1 || placesFromEnd.size() == 1);
    };
    constexpr int kNearestDays = 35;
    if (meetings.empty() || onOneDayOrPlace(0)) {
        return std::nullopt;
    }
    for (int days = 1; days <= kNearestDays; ++days) {
        for (const int shift : {-days, days}) {
            if (onOneDayOrPlace(shift)) {
                return shift;
            }
        }
    }
    return std::nullopt;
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
    std::map<qint64, std::vector<WallTime>> made;
    RuleWalk walk({wider}, start, allDay);
    for (std::optional<WallTime> next = walk.next(); next && period(next->date) <= lastPeriod;
         next = walk.next()) {
        made[period(next->date)].push_back(*next);
    }
    if (walk.cut()) {
        return std::nullopt;
    }
    std::map<qint64, std::vector<WallTime>> wanted;
    for (const WallTime& target : targets) {
        if (period(target.date) > lastPeriod) {
            break;
        }
        const std::vector<WallTime>& ofPeriod = made[period(target.date)];
        if (!std::binary_search(ofPeriod.cbegin(), ofPeriod.cend(), target)) {
            return std::nullopt;  // it does not make every meeting
        }
        wanted[period(target.date)].push_back(target);
    }
    // The first period is walked from the start only, where its places are counted from its beginning.
    if (wanted.size() > 1) {
        made.erase(period(start.date));
        wanted.erase(period(start.date));
    }
    if (wanted.empty()) {
        return std::nullopt;
    }
    const auto& [firstPeriod, firstWanted] = *wanted.cbegin();
    const std::vector<WallTime>& firstMade = made[firstPeriod];
    std::set<int> fromStart;
    std::set<int> fromEnd;
    for (const WallTime& target : firstWanted) {
        const auto index =
            int(std::lower_bound(firstMade.cbegin(), firstMade.cend(), target) - firstMade.cbegin());
        fromStart.insert(index + 1);
        fromEnd.insert(index - int(firstMade.size()));
    }
    for (const std::set<int>& positions : {fromStart, fromEnd}) {
        const bool picksEach = std::all_of(made.cbegin(), made.cend(), [&](const auto& entry) {
            const auto found = wanted.find(entry.first);
            return pickedAt(entry.second, positions) ==
                   (found == wanted.cend() ? std::vector<WallTime>() : found->second);
        });
        if (picksEach) {
            parts.set(kBySetPos, numbersText(positions));
            return parts.line();
        }
    }
    return std::nullopt;
}

}  // namespace SeriesRules::Forms
