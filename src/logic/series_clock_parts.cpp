#include "logic/series_clock_parts.h"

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
    std::set<int> times;
    for (int second = 0; second < kDaySeconds; ++second) {
        if (unit < kDaySeconds && ((second - second % unit) - (anchor - anchor % unit)) % step != 0) {
            continue;
        }
        bool made = true;
        for (size_t i = 0; i < kClockParts.size() && made; ++i) {
            const int field = fieldOf(second, kClockParts[i]);
            if (values[i]) {
                made = values[i]->contains(field);
            } else if (kClockParts[i].seconds < unit) {
                made = field == fieldOf(anchor, kClockParts[i]);
            }
        }
        if (made) {
            times.insert(second);
        }
    }
    return times;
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
    if (!written || (move.fromAllDay && move.toAllDay)) {
        return ClockMoved::kept;  // the days of an all-day series have no clock time
    }
    const int unit = stepSeconds(parts);
    const int interval = parts.interval();
    if (move.fromAllDay || move.toAllDay) {
        // Between days and clock times: one time a day of a rule of days or longer is its start's, which
        // the moved start says; several would be several occurrences on one day.
        const std::optional<std::set<int>> times =
            move.fromAllDay ? std::nullopt : timesOfDay(values, unit, interval, secondOfDay(start.time));
        if (unit < kDaySeconds || (!move.fromAllDay && (!times || times->size() != 1))) {
            return ClockMoved::unsayable;
        }
        removeClockParts(parts);
        return ClockMoved::moved;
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
