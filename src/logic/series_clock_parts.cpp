#include "logic/series_clock_parts.h"

#include <algorithm>
#include <array>
#include <set>

namespace SeriesRules::Forms {

namespace {

using namespace Parts;

constexpr int kDaySeconds = 24 * 60 * 60;

struct ClockPart {
    QLatin1StringView name;
    int seconds;  // of one of its values
    int values;   // how many it has in the next larger one
};

const std::array<ClockPart, 3> kClockParts{{
    {QLatin1StringView("BYHOUR="), 60 * 60, 24},
    {QLatin1StringView("BYMINUTE="), 60, 60},
    {QLatin1StringView("BYSECOND="), 1, 60},
}};

using ClockValues = std::array<std::optional<QList<int>>, kClockParts.size()>;

int fieldOf(int secondOfDay, const ClockPart& part) {
    return secondOfDay / part.seconds % part.values;
}

int secondOfDay(const QTime& time) {
    return time.msecsSinceStartOfDay() / 1000;
}

// The seconds of one step of the rule's frequency, before INTERVAL: a day for rules of days and longer.
int stepSeconds(const RuleParts& parts) {
    if (parts.isFrequency(QLatin1StringView("SECONDLY"))) {
        return 1;
    }
    if (parts.isFrequency(QLatin1StringView("MINUTELY"))) {
        return 60;
    }
    if (parts.isFrequency(QLatin1StringView("HOURLY"))) {
        return 60 * 60;
    }
    return kDaySeconds;
}

// The times of day a rule makes on each of its days, as seconds after midnight: each clock part's values
// where it is written, else the start's (`anchor`) for the parts finer than the rule's steps, and the
// steps' times from the start for the others. None where its steps do not come back at the same times
// every day.
std::optional<std::set<int>> timesOfDay(const ClockValues& values, int unit, int interval, int anchor) {
    const int step = unit * interval;
    if (unit < kDaySeconds && kDaySeconds % step != 0) {
        return std::nullopt;
    }
    // The fields each time of day may have: the values written, the start's for fields finer than the
    // steps, any other.
    std::array<QList<int>, kClockParts.size()> fields;
    for (size_t i = 0; i < kClockParts.size(); ++i) {
        if (values[i]) {
            fields[i] = *values[i];
        } else if (kClockParts[i].seconds < unit) {
            fields[i] = {fieldOf(anchor, kClockParts[i])};
        } else {
            for (int field = 0; field < kClockParts[i].values; ++field) {
                fields[i].append(field);
            }
        }
    }
    std::set<int> times;
    for (const int hour : fields[0]) {
        for (const int minute : fields[1]) {
            for (const int second : fields[2]) {
                const int time = hour * kClockParts[0].seconds + minute * kClockParts[1].seconds + second;
                if (unit >= kDaySeconds || ((time - time % unit) - (anchor - anchor % unit)) % step == 0) {
                    times.insert(time);
                }
            }
        }
    }
    return times;
}

// Whether a rule names days (weekdays, days of the month or year, weeks or months) its times fall on.
bool namesDays(const RuleParts& parts) {
    for (const QLatin1StringView name : {kByDay, kByMonthDay, kByMonth, kByYearDay, kByWeekNo}) {
        if (parts.has(name)) {
            return true;
        }
    }
    return false;
}

// A rule of hours, minutes or seconds with no clock parts on days it names, moved by a clock time: its
// steps move with its start, each on its day only where none goes past midnight.
ClockMoved stepsMovedOnTheirDays(const Move& move, int unit, int interval, const WallTime& start) {
    const int shift = secondOfDay(move.to.time) - secondOfDay(move.from.time);
    if (shift == 0) {
        return ClockMoved::kept;
    }
    const std::optional<std::set<int>> times = timesOfDay({}, unit, interval, secondOfDay(start.time));
    if (!times) {
        return ClockMoved::whereWalkedSo;  // times of its own each day: where they go is walked
    }
    const bool onTheirDays = std::all_of(times->cbegin(), times->cend(), [shift](int time) {
        return time + shift >= 0 && time + shift < kDaySeconds;
    });
    return onTheirDays ? ClockMoved::kept : ClockMoved::unsayable;
}

void removeClockParts(RuleParts& parts) {
    for (const ClockPart& part : kClockParts) {
        parts.remove(part.name);
    }
}

}  // namespace

ClockMoved moveClockParts(RuleParts& parts, const Move& move, const WallTime& start) {
    ClockValues values;
    bool written = false;
    for (size_t i = 0; i < kClockParts.size(); ++i) {
        const ClockPart& part = kClockParts[i];
        if (!parts.has(part.name)) {
            continue;
        }
        values[i] = numbersOf(parts.values(part.name),
                              [&part](int value) { return value >= 0 && value < part.values; });
        if (!values[i] || values[i]->isEmpty()) {
            return ClockMoved::unsayable;
        }
        written = true;
    }
    if (move.fromAllDay && move.toAllDay) {
        return ClockMoved::kept;  // the days of an all-day series have no clock time
    }
    const int unit = stepSeconds(parts);
    const int interval = parts.interval();
    if (move.fromAllDay) {
        // One time a day of a rule of days or longer is its start's, which the moved start says.
        if (!written) {
            return ClockMoved::kept;
        }
        if (unit < kDaySeconds) {
            return ClockMoved::unsayable;
        }
        removeClockParts(parts);
        return ClockMoved::moved;
    }
    if (move.toAllDay) {
        // Each day it met is one all-day meeting, however many times it met on it.
        if (unit < kDaySeconds) {
            const std::optional<std::set<int>> times =
                timesOfDay(values, unit, interval, secondOfDay(start.time));
            if (!times || times->empty() || parts.has(QLatin1StringView("BYSETPOS="))) {
                return ClockMoved::unsayable;
            }
            parts.set(QLatin1StringView("FREQ="), QStringLiteral("DAILY"));
            parts.remove(kInterval);
        } else if (!written) {
            return ClockMoved::kept;
        }
        removeClockParts(parts);
        return ClockMoved::moved;
    }
    if (!written) {
        return unit < kDaySeconds && namesDays(parts) ? stepsMovedOnTheirDays(move, unit, interval, start)
                                                      : ClockMoved::kept;
    }
    const int shift = secondOfDay(move.to.time) - secondOfDay(move.from.time);
    if (shift == 0) {
        return ClockMoved::kept;
    }
    const int anchor = secondOfDay(start.time);
    const std::optional<std::set<int>> times = timesOfDay(values, unit, interval, anchor);
    if (!times) {
        return ClockMoved::unsayable;
    }
    std::set<int> movedTimes;
    for (const int time : *times) {
        if (time + shift < 0 || time + shift >= kDaySeconds) {
            return ClockMoved::unsayable;  // a time of day that would go to another day than the others
        }
        movedTimes.insert(time + shift);
    }
    ClockValues movedValues;
    for (size_t i = 0; i < kClockParts.size(); ++i) {
        if (!values[i]) {
            continue;
        }
        std::set<int> fields;
        for (const int time : movedTimes) {
            fields.insert(fieldOf(time, kClockParts[i]));
        }
        movedValues[i] = QList<int>(fields.cbegin(), fields.cend());
    }
    const int movedAnchor = ((anchor + shift) % kDaySeconds + kDaySeconds) % kDaySeconds;
    if (timesOfDay(movedValues, unit, interval, movedAnchor) != movedTimes) {
        return ClockMoved::unsayable;  // no product of clock parts makes just those times
    }
    for (size_t i = 0; i < kClockParts.size(); ++i) {
        if (!movedValues[i]) {
            continue;
        }
        QStringList texts;
        for (const int value : *movedValues[i]) {
            texts.append(QString::number(value));
        }
        parts.set(kClockParts[i].name, texts.join(QLatin1Char(',')));
    }
    return ClockMoved::moved;
}

}  // namespace SeriesRules::Forms
