#include "logic/series_weekday_places.h"

#include <algorithm>
#include <cstdlib>

namespace SeriesRules::Forms {

namespace {

using namespace Parts;

// Positions of days around a month's first day: 1 the 1st, 0 the day before it (the last day of the
// month before), -6 a week before that. A day of the month (BYMONTHDAY) from its start is its own
// position; one counted from the end (-1 the last) is a position before the next month's first day.
constexpr int kEveryMonthFirst = -27;  // every month has its last 28 days and its first 28
constexpr int kEveryMonthLast = 28;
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

// A weekday on seven days in a row: one place of it in every month.
struct WeekdayRun {
    int weekday = 0;  // Qt's
    int first = 0;    // the position of its first day

    [[nodiscard]] int last() const { return first + 6; }
    [[nodiscard]] bool crosses() const { return sideOf(first) != sideOf(last()); }
    // Whether every month has each of its days.
    [[nodiscard]] bool everyMonthHasIt() const {
        return first >= kEveryMonthFirst && last() <= kEveryMonthLast;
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
    // The place (1 to 4 from the start, -1 to -4 from the end) it is, where it is one; 0 otherwise.
    [[nodiscard]] int place() const {
        if (first >= 1 && (first - 1) % 7 == 0 && last() <= kEveryMonthLast) {
            return last() / 7;
        }
        if (last() <= 0 && last() % 7 == 0 && first >= kEveryMonthFirst) {
            return last() / 7 - 1;
        }
        return 0;
    }
};

WeekdayRun runOfPlace(int weekday, int place) {
    return {weekday, place > 0 ? 7 * place - 6 : 7 * place + 1};
}

struct ReadRuns {
    QList<WeekdayRun> runs;
    bool setPosition = false;  // written as one weekday and BYSETPOS
};

bool isPlace(int place) {
    return place != 0 && std::abs(place) <= kFifthPlace;
}

// The weekday on the days of the month written, where they are seven in a row.
std::optional<WeekdayRun> runOfDays(int weekday, const QList<int>& days) {
    QList<int> positions;
    for (const int day : days) {
        positions.append(positionOfDay(day));
    }
    std::sort(positions.begin(), positions.end());
    for (qsizetype i = 1; i < positions.size(); ++i) {
        if (positions[i] != positions[i - 1] + 1) {
            return std::nullopt;
        }
    }
    return positions.size() == 7 ? std::optional<WeekdayRun>(WeekdayRun{weekday, positions.first()})
                                 : std::nullopt;
}

// The weekday places of a rule of months; none where it names none.
std::optional<ReadRuns> readRuns(const RuleParts& parts) {
    const std::optional<QList<DayEntry>> entries = parts.dayEntries();
    if (!entries || entries->isEmpty()) {
        return std::nullopt;
    }
    const bool oneWeekday = entries->size() == 1 && entries->first().place == 0;
    if (parts.has(kBySetPos)) {
        const std::optional<QList<int>> places = numbersOf(parts.values(kBySetPos), isPlace);
        if (parts.has(kByMonthDay) || !oneWeekday || !places || places->size() != 1) {
            return std::nullopt;
        }
        return ReadRuns{{runOfPlace(entries->first().weekday, places->first())}, true};
    }
    if (parts.has(kByMonthDay)) {
        const std::optional<QList<int>> days =
            numbersOf(parts.values(kByMonthDay), [](int day) { return day != 0 && std::abs(day) <= 31; });
        const std::optional<WeekdayRun> run =
            oneWeekday && days ? runOfDays(entries->first().weekday, *days) : std::nullopt;
        if (!run) {
            return std::nullopt;
        }
        return ReadRuns{{*run}, false};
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

void writePlaces(RuleParts& parts, const ReadRuns& read, const QList<WeekdayRun>& runs,
                 const QList<int>& places) {
    parts.remove(kByMonthDay);
    if (read.setPosition) {
        parts.set(kByDay, codeOfWeekday(runs.first().weekday));
        parts.set(kBySetPos, QString::number(places.first()));
        return;
    }
    QStringList entries;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        entries.append(dayEntryText({places[i], false, runs[i].weekday}));
    }
    parts.set(kByDay, entries.join(QLatin1Char(',')));
}

void writeDays(RuleParts& parts, const QList<WeekdayRun>& runs) {
    QList<int> days;
    for (const WeekdayRun& run : runs) {
        for (const int day : run.days()) {
            if (!days.contains(day)) {
                days.append(day);
            }
        }
    }
    std::sort(days.begin(), days.end());
    QStringList texts;
    for (const int day : std::as_const(days)) {
        texts.append(QString::number(day));
    }
    parts.remove(kBySetPos);
    parts.set(kByDay, codeOfWeekday(runs.first().weekday));
    parts.set(kByMonthDay, texts.join(QLatin1Char(',')), kByDay);
}

}  // namespace

PlacesMoved moveWeekdayPlaces(RuleParts& parts, int days, const QDate& to) {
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
    QList<WeekdayRun> moved;
    bool unsayable = false;
    bool everyMonthHasThem = true;
    std::optional<int> monthShift;
    for (const WeekdayRun& run : read->runs) {
        const WeekdayRun next{weekdayAfter(run.weekday, days), run.first + days};
        // A fifth place has no day to go to in many months, and moved inward would gain one in months
        // that have no fifth such weekday; days past the 31st no month has.
        unsayable = unsayable || !run.whole() || !next.whole();
        if (!everyMonth) {
            const int shift = sideOf(next.first) - sideOf(run.first);
            unsayable = unsayable || run.crosses() || next.crosses() || monthShift.value_or(shift) != shift;
            monthShift = shift;
        }
        everyMonthHasThem = everyMonthHasThem && next.everyMonthHasIt();
        moved.append(next);
    }
    QList<int> places;
    for (const WeekdayRun& run : moved) {
        places.append(run.place());
    }
    const bool asPlaces = !places.contains(0);
    const bool oneWeekday = std::all_of(moved.cbegin(), moved.cend(), [&moved](const WeekdayRun& run) {
        return run.weekday == moved.first().weekday;
    });
    unsayable = unsayable || (!asPlaces && !oneWeekday);

    // Dropped a week or more away onto the month's last (first) such weekday: that weekday of every
    // month, rather than days some months lack.
    if ((unsayable || !everyMonthHasThem) && std::abs(days) >= 7 && moved.size() == 1 &&
        to.dayOfWeek() == moved.first().weekday) {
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
        writeDays(parts, moved);
    }
    return PlacesMoved::byDays;
}

}  // namespace SeriesRules::Forms
