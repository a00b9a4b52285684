#include "logic/series_month_places.h"

#include <algorithm>
#include <cstdlib>

namespace SeriesRules::Forms {

namespace {

using namespace Parts;

// Positions of days around a month's first day: 1 the 1st, 0 the day before it (the last day of the
// month before), -6 a week before that. A day of the month (BYMONTHDAY) from its start is its own
// position; one counted from the end (-1 the last) is a position before the next month's first day.
constexpr int kEveryMonthLast = 28;   // every month has its first 28 days and its last 28
constexpr int kSomeMonthFirst = -30;  // the 31st from the end
constexpr int kSomeMonthLast = 31;
constexpr int kFifthPlace = 5;

int dayOfPosition(int position) {
    return position >= 1 ? position : position - 1;
}

int positionOfDay(int day) {
    return day > 0 ? day : day + 1;
}

// The month of a position: 0 the one that begins at the first day, -1 the one before.
int sideOf(int position) {
    return position >= 1 ? 0 : -1;
}

// A weekday on seven days in a row (one place of it in every month), a weekday on one day of the month
// (Friday the 13th), or one day of the month whatever its weekday.
struct PlaceRun {
    int weekday = 0;  // Qt's; 0 for any
    int first = 0;    // the position of its first day
    int length = 7;

    [[nodiscard]] int last() const { return first + length - 1; }
    [[nodiscard]] bool crosses() const { return sideOf(first) != sideOf(last()); }
    // Whether every month of at least `fewestDays` days has each of its days.
    [[nodiscard]] bool heldBy(int fewestDays) const {
        return first >= 1 - fewestDays && last() <= fewestDays;
    }
    // Whether each of its days is one some month has (a fifth place is not: many months have no such
    // weekday there).
    [[nodiscard]] bool whole() const { return first >= kSomeMonthFirst && last() <= kSomeMonthLast; }
    // The days of the month it is written with.
    [[nodiscard]] QList<int> days() const {
        QList<int> written;
        for (int position = first; position <= last(); ++position) {
            written.append(dayOfPosition(position));
        }
        return written;
    }
    // The place (1 to 4 from the start, -1 to -4 from the end) of a weekday on seven days it is, where it
    // is one; 0 otherwise.
    [[nodiscard]] int place() const {
        if (weekday == 0 || length != 7) {
            return 0;
        }
        if (first >= 1 && (first - 1) % 7 == 0 && last() <= kEveryMonthLast) {
            return last() / 7;
        }
        if (last() <= 0 && last() % 7 == 0 && first >= 1 - kEveryMonthLast) {
            return last() / 7 - 1;
        }
        return 0;
    }
};

PlaceRun runOfPlace(int weekday, int place) {
    return {weekday, place > 0 ? 7 * place - 6 : 7 * place + 1, 7};
}

struct ReadRuns {
    QList<PlaceRun> runs;
    bool setPosition = false;  // written as one weekday and BYSETPOS
};

bool isPlace(int place) {
    return place != 0 && std::abs(place) <= kFifthPlace;
}

// The first positions of the weeks the days of the month written make up, where they make up whole weeks
// of days in a row (1 to 7 and 15 to 21, or -6 to 7 from the month before's last seven days on).
std::optional<QList<int>> weeksOfDays(const QList<int>& days) {
    QList<int> positions;
    for (const int day : days) {
        if (!positions.contains(positionOfDay(day))) {
            positions.append(positionOfDay(day));
        }
    }
    std::sort(positions.begin(), positions.end());
    QList<int> firsts;
    qsizetype runStart = 0;
    for (qsizetype i = 1; i <= positions.size(); ++i) {
        if (i < positions.size() && positions[i] == positions[i - 1] + 1) {
            continue;
        }
        if ((i - runStart) % 7 != 0) {
            return std::nullopt;
        }
        for (qsizetype week = runStart; week < i; week += 7) {
            firsts.append(positions[week]);
        }
        runStart = i;
    }
    return firsts.isEmpty() ? std::nullopt : std::optional<QList<int>>(firsts);
}

// The places of a rule of months: weekday places, weekdays on days of the month (Friday the 13th), or days
// of the month; none where it names none of those.
std::optional<ReadRuns> readRuns(const RuleParts& parts) {
    const std::optional<QList<int>> days =
        parts.has(kByMonthDay)
            ? numbersOf(parts.values(kByMonthDay), [](int day) { return day != 0 && std::abs(day) <= 31; })
            : std::nullopt;
    const auto onDays = [&days](int weekday) {
        QList<PlaceRun> runs;
        for (const int day : *days) {
            const PlaceRun run{weekday, positionOfDay(day), 1};
            if (!std::any_of(runs.cbegin(), runs.cend(),
                             [&run](const PlaceRun& known) { return known.first == run.first; })) {
                runs.append(run);
            }
        }
        return runs;
    };
    if (!parts.has(kByDay)) {
        if (!days || days->isEmpty() || parts.has(kBySetPos)) {
            return std::nullopt;
        }
        return ReadRuns{onDays(0), false};
    }
    const std::optional<QList<DayEntry>> entries = parts.dayEntries();
    if (!entries || entries->isEmpty()) {
        return std::nullopt;
    }
    const bool noPlaces = std::all_of(entries->cbegin(), entries->cend(),
                                      [](const DayEntry& entry) { return entry.place == 0; });
    if (parts.has(kBySetPos)) {
        // One weekday at one place or several (as Outlook writes "the second and fourth Tuesday"); within a
        // yearly rule the places count among the days of its year, so only one of a single month is one.
        const std::optional<QList<int>> places = numbersOf(parts.values(kBySetPos), isPlace);
        const bool oneMonth = !parts.isFrequency(kYearly) || parts.values(kByMonth).size() == 1;
        if (parts.has(kByMonthDay) || entries->size() != 1 || !noPlaces || !places || places->isEmpty() ||
            !oneMonth) {
            return std::nullopt;
        }
        ReadRuns read{{}, true};
        for (const int place : *places) {
            const PlaceRun run = runOfPlace(entries->first().weekday, place);
            if (!std::any_of(read.runs.cbegin(), read.runs.cend(),
                             [&run](const PlaceRun& known) { return known.first == run.first; })) {
                read.runs.append(run);
            }
        }
        return read;
    }
    if (parts.has(kByMonthDay)) {
        // Each weekday written on each whole week of days (one place of it in every month), or on each day.
        if (!noPlaces || !days || days->isEmpty()) {
            return std::nullopt;
        }
        const std::optional<QList<int>> weeks = weeksOfDays(*days);
        ReadRuns read;
        for (const DayEntry& entry : *entries) {
            if (!weeks) {
                read.runs.append(onDays(entry.weekday));
                continue;
            }
            for (const int first : *weeks) {
                read.runs.append({entry.weekday, first, 7});
            }
        }
        return read;
    }
    ReadRuns read;
    for (const DayEntry& entry : *entries) {
        if (!isPlace(entry.place)) {
            return std::nullopt;
        }
        read.runs.append(runOfPlace(entry.weekday, entry.place));
    }
    return read;
}

// The weekdays of runs and the weeks of days they lie on, where each of the weekdays lies on each of the
// weeks (BYDAY=TU,TH with BYMONTHDAY=2,...,8 says just those): none otherwise.
std::optional<std::pair<QList<int>, QList<int>>> weekdaysOnWeeks(const QList<PlaceRun>& runs) {
    QList<int> weekdays;
    QList<int> firsts;
    for (const PlaceRun& run : runs) {
        if (!weekdays.contains(run.weekday)) {
            weekdays.append(run.weekday);
        }
        if (!firsts.contains(run.first)) {
            firsts.append(run.first);
        }
    }
    const bool everyPair = std::all_of(weekdays.cbegin(), weekdays.cend(), [&](int weekday) {
        return std::all_of(firsts.cbegin(), firsts.cend(), [&](int first) {
            return std::any_of(runs.cbegin(), runs.cend(), [&](const PlaceRun& run) {
                return run.weekday == weekday && run.first == first;
            });
        });
    });
    if (!everyPair) {
        return std::nullopt;
    }
    return std::pair{weekdays, firsts};
}

// The fewest days a month of the rule has, its months moved on by `monthShift`: February's 28 where they
// are not named.
int fewestDaysOfMonths(const RuleParts& parts, int monthShift) {
    const std::optional<QList<int>> months =
        numbersOf(parts.values(kByMonth), [](int month) { return month >= 1 && month <= 12; });
    if (!parts.has(kByMonth) || !months || months->isEmpty()) {
        return kEveryMonthLast;
    }
    int fewest = kSomeMonthLast;
    for (const int month : *months) {
        const int moved = ((month - 1 + monthShift) % 12 + 12) % 12 + 1;
        fewest = std::min(fewest, moved == 2 ? kEveryMonthLast : QDate(2001, moved, 1).daysInMonth());
    }
    return fewest;
}

bool allHeldBy(const QList<PlaceRun>& runs, int fewestDays) {
    return std::all_of(runs.cbegin(), runs.cend(),
                       [fewestDays](const PlaceRun& run) { return run.heldBy(fewestDays); });
}

void writePlaces(RuleParts& parts, const ReadRuns& read, const QList<PlaceRun>& runs,
                 const QList<int>& places) {
    parts.remove(kByMonthDay);
    if (read.setPosition) {
        QStringList positions;
        for (const int place : places) {
            positions.append(QString::number(place));
        }
        parts.set(kByDay, codeOfWeekday(runs.first().weekday));
        parts.set(kBySetPos, positions.join(QLatin1Char(',')));
        return;
    }
    QStringList entries;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        entries.append(dayEntryText({places[i], false, runs[i].weekday}));
    }
    parts.set(kByDay, entries.join(QLatin1Char(',')));
}

// The runs' days written out: their weekdays (none for days whatever their weekday) on their days.
void writeDays(RuleParts& parts, const QList<int>& weekdays, const QList<int>& firsts, int length) {
    QList<int> days;
    for (const int first : firsts) {
        for (const int day : PlaceRun{0, first, length}.days()) {
            if (!days.contains(day)) {
                days.append(day);
            }
        }
    }
    std::sort(days.begin(), days.end());
    QStringList dayTexts;
    for (const int day : std::as_const(days)) {
        dayTexts.append(QString::number(day));
    }
    parts.remove(kBySetPos);
    if (weekdays == QList<int>{0}) {
        parts.set(kByMonthDay, dayTexts.join(QLatin1Char(',')));
        return;
    }
    QStringList weekdayTexts;
    for (const int weekday : weekdays) {
        weekdayTexts.append(codeOfWeekday(weekday));
    }
    parts.set(kByDay, weekdayTexts.join(QLatin1Char(',')));
    parts.set(kByMonthDay, dayTexts.join(QLatin1Char(',')), kByDay);
}

}  // namespace

PlacesMoved moveMonthPlaces(RuleParts& parts, int days, const QDate& to, bool ontoEndPlaces) {
    const bool monthly = parts.isFrequency(kMonthly);
    if ((!monthly && !(parts.isFrequency(kYearly) && parts.has(kByMonth))) || parts.has(kByYearDay) ||
        parts.has(kByWeekNo)) {
        return PlacesMoved::notPlaces;
    }
    const std::optional<ReadRuns> read = readRuns(parts);
    if (!read) {
        return PlacesMoved::notPlaces;
    }
    if (days == 0) {
        return PlacesMoved::byDays;
    }
    // Days that cross into another month are that month's days: exact only where the rule has every
    // month. Elsewhere all of its days must go into the same month, whose number moves with them.
    const bool everyMonth = monthly && parts.interval() == 1 && !parts.has(kByMonth);
    QList<PlaceRun> moved;
    bool unsayable = false;
    std::optional<int> monthShift;
    for (const PlaceRun& run : read->runs) {
        const PlaceRun next{run.weekday == 0 ? 0 : weekdayAfter(run.weekday, days), run.first + days,
                            run.length};
        // A fifth place has no day to go to in many months, and moved inward would gain one in months
        // that have no fifth such weekday; days past the 31st no month has.
        unsayable = unsayable || !run.whole() || !next.whole();
        if (!everyMonth) {
            const int shift = sideOf(next.first) - sideOf(run.first);
            unsayable = unsayable || run.crosses() || next.crosses() || monthShift.value_or(shift) != shift;
            monthShift = shift;
        }
        moved.append(next);
    }
    // Whether every month of the rule holds each day of its places, before the move and after it: only
    // then does each occurrence have its day, and no month gain one.
    const bool movedHeld = allHeldBy(moved, fewestDaysOfMonths(parts, monthShift.value_or(0)));
    const bool held = movedHeld && allHeldBy(read->runs, fewestDaysOfMonths(parts, 0));
    QList<int> places;
    for (const PlaceRun& run : moved) {
        places.append(run.place());
    }
    const bool asPlaces = !places.contains(0);
    const std::optional<std::pair<QList<int>, QList<int>>> asDays = weekdaysOnWeeks(moved);
    unsayable = unsayable || (!asPlaces && !asDays);

    // Dropped a week or more away onto the month's last (first) such weekday: that weekday of every
    // month, rather than days some months lack, where that is where each occurrence goes.
    const PlaceRun& only = moved.first();
    if (ontoEndPlaces && (unsayable || !movedHeld) && std::abs(days) >= 7 && moved.size() == 1 &&
        only.length == 7 && to.dayOfWeek() == only.weekday) {
        const bool last = days > 0 && to.addDays(7).month() != to.month();
        const bool first = days < 0 && to.addDays(-7).month() != to.month();
        if (last || first) {
            writePlaces(parts, *read, moved, {last ? -1 : 1});
            return PlacesMoved::toEndPlace;
        }
    }
    if (unsayable) {
        return PlacesMoved::unsayable;
    }
    if (asPlaces) {
        writePlaces(parts, *read, moved, places);
    } else {
        writeDays(parts, asDays->first, asDays->second, only.length);
    }
    return held ? PlacesMoved::byDays : PlacesMoved::byDaysWhereMonthsHoldThem;
}

}  // namespace SeriesRules::Forms
