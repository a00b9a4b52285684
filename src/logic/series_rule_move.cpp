#include "logic/series_rule_move.h"

#include "logic/series_walk.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace SeriesRules {

namespace {

const QString kMovedRuleName = QStringLiteral("RRULE:");
const QString kMovedUtcPattern = QStringLiteral("yyyyMMdd'T'HHmmss'Z'");
const QString kMovedLocalPattern = QStringLiteral("yyyyMMdd'T'HHmmss");
const QString kMovedDatePattern = QStringLiteral("yyyyMMdd");

// How many days from where the days moved would take it the moved series' first start is looked for: a
// week for rules of days and weeks, two months for rules of months and years (whose place in the month
// may change with the days of the month).
constexpr int kWeekReach = 7;
constexpr int kMonthReach = 62;
// The most places of a weekday in a month and in a year.
constexpr int kPlacesInMonth = 5;
constexpr int kPlacesInYear = 53;

bool isRuleLine(const QString& line) {
    return line.startsWith(kMovedRuleName, Qt::CaseInsensitive);
}

QStringList ruleLinesOf(const QStringList& lines) {
    QStringList rules;
    for (const QString& line : lines) {
        if (isRuleLine(line)) {
            rules.append(line);
        }
    }
    return rules;
}

WallTime seriesWall(const QDateTime& instant, const QTimeZone& zone, bool allDay) {
    WallTime wall = wallTimeOf(instant, zone);
    if (allDay) {
        wall.time = QTime(0, 0);
    }
    return wall;
}

QDateTime seriesInstant(const WallTime& wall, const QTimeZone& zone, bool allDay) {
    return allDay ? wall.date.startOfDay(zone).toUTC() : instantOf(wall, zone).toUTC();
}

// How one occurrence moved: from its wall-clock time in the series' zone to its new one in the moved
// series' zone.
struct Move {
    WallTime from;
    WallTime to;
    bool fromAllDay = false;
    bool toAllDay = false;

    [[nodiscard]] int days() const { return int(from.date.daysTo(to.date)); }
    // Where another wall-clock time of the series goes when it moves as this one did: as many calendar
    // days on, and by the clock time between two timed ones (onto the new clock time where all-day ones
    // become timed).
    [[nodiscard]] WallTime applied(const WallTime& wall) const {
        if (toAllDay) {
            return {wall.date.addDays(days()), QTime(0, 0)};
        }
        if (fromAllDay) {
            return {wall.date.addDays(days()), to.time};
        }
        const qint64 seconds = QDateTime(from.date, from.time, QTimeZone::utc())
                                   .secsTo(QDateTime(to.date, to.time, QTimeZone::utc()));
        const QDateTime moved = QDateTime(wall.date, wall.time, QTimeZone::utc()).addSecs(seconds);
        return {moved.date(), moved.time()};
    }
};

// ---- the parts of a rule

const QLatin1StringView kWeekdayCodes[] = {
    QLatin1StringView("MO"), QLatin1StringView("TU"), QLatin1StringView("WE"), QLatin1StringView("TH"),
    QLatin1StringView("FR"), QLatin1StringView("SA"), QLatin1StringView("SU"),
};

// Qt's day of the week (Monday 1 to Sunday 7) of a code; 0 for none.
int weekdayOfCode(const QString& code) {
    for (int day = 1; day <= 7; ++day) {
        if (code.compare(kWeekdayCodes[day - 1], Qt::CaseInsensitive) == 0) {
            return day;
        }
    }
    return 0;
}

QString codeOfWeekday(int day) {
    return kWeekdayCodes[day - 1];
}

int weekdayAfter(int day, int days) {
    return ((day - 1 + days) % 7 + 7) % 7 + 1;
}

int floorDivision(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// One entry of BYDAY: "MO", "3SA", "-1FR", "+2TU".
struct DayEntry {
    int place = 0;  // 0: every such weekday of the period
    bool plusSign = false;
    int weekday = 0;  // Qt's day of the week
};

std::optional<DayEntry> readDayEntry(const QString& text) {
    const QString entry = text.trimmed();
    if (entry.size() < 2) {
        return std::nullopt;
    }
    DayEntry read;
    read.weekday = weekdayOfCode(entry.right(2));
    const QString number = entry.chopped(2);
    bool isNumber = true;
    if (!number.isEmpty()) {
        read.place = number.toInt(&isNumber);
        read.plusSign = number.startsWith(QLatin1Char('+'));
    }
    if (read.weekday == 0 || !isNumber || (!number.isEmpty() && read.place == 0)) {
        return std::nullopt;
    }
    return read;
}

QString dayEntryText(const DayEntry& entry) {
    if (entry.place == 0) {
        return codeOfWeekday(entry.weekday);
    }
    const QString sign = entry.plusSign && entry.place > 0 ? QStringLiteral("+") : QString();
    return sign + QString::number(entry.place) + codeOfWeekday(entry.weekday);
}

// The place of a day among the days of its weekday in its month (or year): 1, 2, ... from the start, or
// -1, -2, ... from the end.
int placeOf(const QDate& day, bool fromEnd, bool inYear) {
    const int index = inYear ? day.dayOfYear() : day.day();
    const int length = inYear ? day.daysInYear() : day.daysInMonth();
    return fromEnd ? -((length - index) / 7 + 1) : (index - 1) / 7 + 1;
}

// A place moved by `shift`, when it stays on its side and within the period; else as it was.
int placeMoved(int place, int shift, bool inYear) {
    const int moved = place + shift;
    const bool sameSide = moved != 0 && (moved > 0) == (place > 0);
    return sameSide && std::abs(moved) <= (inYear ? kPlacesInYear : kPlacesInMonth) ? moved : place;
}

// A day of the month moved by `shift`, when it stays on its side and within a month; else as it was.
int monthDayMoved(int day, int shift) {
    const int moved = day + shift;
    const bool sameSide = moved != 0 && (moved > 0) == (day > 0);
    return sameSide && std::abs(moved) <= 31 ? moved : day;
}

// The day of the month of `day` as `like` counts it: from the start, or from the end (-1 the last).
int monthDayLike(const QDate& day, int like) {
    return like > 0 ? day.day() : day.day() - day.daysInMonth() - 1;
}

// A rule's parts with access by name.
class Parts {
public:
    explicit Parts(QStringList parts) : m_parts(std::move(parts)) {}

    [[nodiscard]] const QStringList& all() const { return m_parts; }
    [[nodiscard]] bool has(QLatin1StringView name) const { return indexOf(name) >= 0; }
    [[nodiscard]] QString value(QLatin1StringView name) const {
        const qsizetype at = indexOf(name);
        return at < 0 ? QString() : m_parts[at].mid(name.size());
    }
    [[nodiscard]] QStringList values(QLatin1StringView name) const {
        return value(name).split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    void set(QLatin1StringView name, const QString& value) {
        const qsizetype at = indexOf(name);
        const QString part = QString(name) + value;
        if (at < 0) {
            m_parts.append(part);
        } else {
            m_parts[at] = m_parts[at].left(name.size()) + value;  // the name as written
        }
    }

private:
    [[nodiscard]] qsizetype indexOf(QLatin1StringView name) const {
        for (qsizetype i = 0; i < m_parts.size(); ++i) {
            if (isPart(m_parts[i], name)) {
                return i;
            }
        }
        return -1;
    }

    QStringList m_parts;
};

const QLatin1StringView kByDay("BYDAY=");
const QLatin1StringView kBySetPos("BYSETPOS=");
const QLatin1StringView kByMonthDay("BYMONTHDAY=");
const QLatin1StringView kByMonth("BYMONTH=");
const QLatin1StringView kWeekStart("WKST=");
const QLatin1StringView kUntil("UNTIL=");

bool ruleOf(const Parts& parts, QLatin1StringView frequency) {
    return parts.value(QLatin1StringView("FREQ=")).compare(frequency, Qt::CaseInsensitive) == 0;
}

// BYDAY (with BYSETPOS) moved; false for a form not taken apart here.
bool moveWeekdays(Parts& parts, const Move& move) {
    QList<DayEntry> entries;
    for (const QString& text : parts.values(kByDay)) {
        const std::optional<DayEntry> entry = readDayEntry(text);
        if (!entry) {
            return false;
        }
        entries.append(*entry);
    }
    const bool yearly = ruleOf(parts, QLatin1StringView("YEARLY"));
    const bool byPlace = yearly || ruleOf(parts, QLatin1StringView("MONTHLY"));
    const bool inYear = yearly && !parts.has(kByMonth);
    const QDate from = move.from.date;
    const QDate to = move.to.date;
    const int days = move.days();
    const auto writeDays = [&parts, &entries] {
        QStringList texts;
        for (const DayEntry& entry : std::as_const(entries)) {
            texts.append(dayEntryText(entry));
        }
        parts.set(kByDay, texts.join(QLatin1Char(',')));
    };

    if (parts.has(kBySetPos)) {
        // One weekday and its place (as Outlook writes "the third Saturday").
        const QStringList places = parts.values(kBySetPos);
        bool isNumber = false;
        int place = places.size() == 1 ? places.first().toInt(&isNumber) : 0;
        if (!byPlace || entries.size() != 1 || entries.first().place != 0 || !isNumber || place == 0) {
            return false;
        }
        DayEntry& entry = entries.first();
        if (entry.weekday == from.dayOfWeek() && placeOf(from, place < 0, inYear) == place) {
            entry.weekday = to.dayOfWeek();
            place = placeOf(to, place < 0, inYear);
        } else {
            entry.weekday = weekdayAfter(entry.weekday, days);
        }
        writeDays();
        parts.set(kBySetPos, QString::number(place));
        return true;
    }

    const bool placed =
        byPlace && !entries.isEmpty() &&
        std::all_of(entries.cbegin(), entries.cend(), [](const DayEntry& entry) { return entry.place != 0; });
    const auto matched = std::find_if(entries.cbegin(), entries.cend(), [&](const DayEntry& entry) {
        return placed && entry.weekday == from.dayOfWeek() &&
               placeOf(from, entry.place < 0, inYear) == entry.place;
    });
    const QList<DayEntry> before = entries;
    if (matched != entries.cend()) {
        // The entry of the moved occurrence takes the weekday and the place of the day it went to.
        const int weekdayShift = to.dayOfWeek() - matched->weekday;
        const int placeShift = placeOf(to, matched->place < 0, inYear) - matched->place;
        for (DayEntry& entry : entries) {
            entry.weekday = weekdayAfter(entry.weekday, weekdayShift);
            entry.place = placeMoved(entry.place, placeShift, inYear);
        }
    } else {
        for (DayEntry& entry : entries) {
            entry.weekday = weekdayAfter(entry.weekday, days);
        }
    }
    writeDays();

    // Weeks of a rule that repeats every few weeks begin on WKST: days shifted over it would fall into
    // other weeks than their companions'. The week start moves with them where that would happen.
    const int interval = std::max(1, parts.value(QLatin1StringView("INTERVAL=")).toInt());
    if (ruleOf(parts, QLatin1StringView("WEEKLY")) && interval > 1 && before.size() > 1) {
        const int weekStart = parts.has(kWeekStart) ? weekdayOfCode(parts.value(kWeekStart)) : 1;
        if (weekStart == 0) {
            return false;
        }
        const int weeksOfFirst = floorDivision((before.first().weekday - weekStart + 7) % 7 + days, 7);
        const bool regrouped = std::any_of(before.cbegin(), before.cend(), [&](const DayEntry& entry) {
            return floorDivision((entry.weekday - weekStart + 7) % 7 + days, 7) != weeksOfFirst;
        });
        if (regrouped) {
            parts.set(kWeekStart, codeOfWeekday(weekdayAfter(weekStart, days)));
        }
    }
    return true;
}

// The numbers of a rule part's values; none where one is no number or out of `valid`.
std::optional<QList<int>> numbersOf(const QStringList& texts, const std::function<bool(int)>& valid) {
    QList<int> numbers;
    for (const QString& text : texts) {
        bool isNumber = false;
        const int number = text.toInt(&isNumber);
        if (!isNumber || !valid(number)) {
            return std::nullopt;
        }
        numbers.append(number);
    }
    return numbers;
}

// BYMONTHDAY moved; false for a value that is no day of a month.
bool moveMonthDays(Parts& parts, const Move& move) {
    const std::optional<QList<int>> days =
        numbersOf(parts.values(kByMonthDay), [](int day) { return day != 0 && std::abs(day) <= 31; });
    if (!days) {
        return false;
    }
    const QList<int>& monthDays = *days;
    const QDate from = move.from.date;
    const auto matched = std::find_if(monthDays.cbegin(), monthDays.cend(),
                                      [&from](int day) { return day == monthDayLike(from, day); });
    QStringList texts;
    if (matched != monthDays.cend()) {
        const int was = *matched;
        const int now = monthDayLike(move.to.date, was);
        for (const int day : std::as_const(monthDays)) {
            texts.append(QString::number(day == was ? now : monthDayMoved(day, now - was)));
        }
    } else {
        for (const int day : std::as_const(monthDays)) {
            texts.append(QString::number(monthDayMoved(day, move.days())));
        }
    }
    parts.set(kByMonthDay, texts.join(QLatin1Char(',')));
    return true;
}

// BYMONTH moved with the month of the moved occurrence.
bool moveMonths(Parts& parts, const Move& move) {
    const std::optional<QList<int>> months =
        numbersOf(parts.values(kByMonth), [](int month) { return month >= 1 && month <= 12; });
    if (!months) {
        return false;
    }
    if (!months->contains(move.from.date.month())) {
        return true;
    }
    const int shift = move.to.date.month() - move.from.date.month();
    QStringList texts;
    for (const int month : *months) {
        texts.append(QString::number(((month - 1 + shift) % 12 + 12) % 12 + 1));
    }
    parts.set(kByMonth, texts.join(QLatin1Char(',')));
    return true;
}

// The parts of a rule re-expressed for the move (UNTIL still the old one); none for a rule with a part
// not taken apart here.
std::optional<QStringList> movedRuleParts(const QStringList& written, const Move& move) {
    static const QLatin1StringView others[] = {
        QLatin1StringView("BYYEARDAY="), QLatin1StringView("BYWEEKNO="), QLatin1StringView("BYHOUR="),
        QLatin1StringView("BYMINUTE="),  QLatin1StringView("BYSECOND="),
    };
    Parts parts(written);
    for (const QString& part : written) {
        for (const QLatin1StringView other : others) {
            if (isPart(part, other)) {
                return std::nullopt;
            }
        }
    }
    if ((parts.has(kByDay) && !moveWeekdays(parts, move)) || (!parts.has(kByDay) && parts.has(kBySetPos)) ||
        (parts.has(kByMonthDay) && !moveMonthDays(parts, move)) ||
        (parts.has(kByMonth) && !moveMonths(parts, move))) {
        return std::nullopt;
    }
    return parts.all();
}

int reachOf(const QStringList& rules) {
    for (const QString& rule : rules) {
        const Parts parts(ruleParts(rule));
        if (ruleOf(parts, QLatin1StringView("MONTHLY")) || ruleOf(parts, QLatin1StringView("YEARLY"))) {
            return kMonthReach;
        }
    }
    return kWeekReach;
}

// ---- walking the rules

// The rank of `wall` among the starts of the rules; none when it is none of them.
std::optional<int> rankOf(const QStringList& rules, const WallTime& start, bool allDay,
                          const WallTime& wall) {
    RuleWalk walk(rules, start, allDay);
    int rank = 0;
    for (std::optional<WallTime> next = walk.next(); next && *next <= wall; next = walk.next(), ++rank) {
        if (*next == wall) {
            return rank;
        }
    }
    return std::nullopt;
}

// The starts of the rules up to the first after `last`.
std::vector<WallTime> startsUpTo(const QStringList& rules, const WallTime& start, bool allDay,
                                 const WallTime& last) {
    std::vector<WallTime> starts;
    RuleWalk walk(rules, start, allDay);
    for (std::optional<WallTime> next = walk.next(); next; next = walk.next()) {
        starts.push_back(*next);
        if (last < *next) {
            break;
        }
    }
    return starts;
}

// The first `count` starts of the rules (fewer where they end).
std::vector<WallTime> firstStarts(const QStringList& rules, const WallTime& start, bool allDay, int count) {
    std::vector<WallTime> starts;
    RuleWalk walk(rules, start, allDay);
    for (std::optional<WallTime> next; int(starts.size()) < count && (next = walk.next());) {
        starts.push_back(*next);
    }
    return starts;
}

// The first start of rules from which their start of rank `rank` is `to`, looked for near `near`, at the
// clock time of `to`.
std::optional<WallTime> startWithRank(const QStringList& rules, bool allDay, const WallTime& near,
                                      const WallTime& to, int rank, int reach) {
    for (int step = 0; step <= 2 * reach; ++step) {
        const int offset = (step % 2 == 0 ? -1 : 1) * ((step + 1) / 2);
        const WallTime candidate{near.date.addDays(offset), allDay ? QTime(0, 0) : to.time};
        RuleWalk walk(rules, candidate, allDay);
        std::optional<WallTime> at = walk.next();
        if (at != candidate) {
            continue;  // no start of the rules
        }
        for (int i = 0; i < rank && at && *at < to; ++i) {
            at = walk.next();
        }
        if (at == to) {
            return candidate;
        }
    }
    return std::nullopt;
}

// ---- lines of dates

// Where one value of an EXDATE or RDATE goes: to `wall` of the moved series, in the form it had where
// the series keeps its kind.
QString movedValue(const WallTime& wall, const RuleTime& value, const Series& moved,
                   const QTimeZone& lineZone, bool keptDate) {
    if (moved.allDay || keptDate) {
        return wall.date.toString(kMovedDatePattern);
    }
    const QDateTime instant = instantOf(wall, moved.zone);
    if (value.form == RuleTime::Form::local) {
        return instant.toTimeZone(lineZone).toString(kMovedLocalPattern);
    }
    return instant.toUTC().toString(kMovedUtcPattern);
}

// A line of dates with its values, its VALUE and TZID parameters fitted to a change between dates and
// times.
QString dateLineText(const DateLine& line, const QStringList& values, bool wereDates, bool areDates) {
    QStringList head{line.name};
    const bool changed = wereDates != areDates;
    for (const QString& parameter : line.parameters) {
        if (changed && (isPart(parameter, QLatin1StringView("VALUE=")) ||
                        isPart(parameter, QLatin1StringView("TZID=")))) {
            continue;
        }
        head.append(parameter);
    }
    if (changed && areDates) {
        head.append(QStringLiteral("VALUE=DATE"));
    }
    return head.join(QLatin1Char(';')) + QLatin1Char(':') + values.join(QLatin1Char(','));
}

// A value of a line of dates as a wall-clock time of the series: its day for dates and all-day series.
WallTime valueWall(const RuleTime& value, const Series& series) {
    if (value.form == RuleTime::Form::date) {
        return {value.date, QTime(0, 0)};
    }
    return seriesWall(value.instant, series.zone, series.allDay);
}

// The rank among `starts` of the occurrence an EXDATE value stands for: the same start, or, for a day
// written for a timed series, the first start on that day.
std::optional<int> rankOfValue(const std::vector<WallTime>& starts, const RuleTime& value,
                               const Series& series) {
    const WallTime wall = valueWall(value, series);
    const bool byDay = value.form == RuleTime::Form::date && !series.allDay;
    for (size_t i = 0; i < starts.size(); ++i) {
        if (byDay ? starts[i].date == wall.date : starts[i] == wall) {
            return int(i);
        }
    }
    return std::nullopt;
}

// The UNTIL of a moved rule: after as many of the moved rule's starts as the rule made up to `until`.
QString movedUntil(const QString& rule, const WallTime& start, const Series& series, const QString& movedRule,
                   const WallTime& movedStart, const Series& moved, const RuleTime& until) {
    const WallTime last = until.form == RuleTime::Form::date
                              ? WallTime{until.date, series.allDay ? QTime(0, 0) : QTime(23, 59, 59)}
                              : seriesWall(until.instant, series.zone, false);
    int count = 0;
    RuleWalk walk({rule}, start, series.allDay);
    for (std::optional<WallTime> next = walk.next(); next && *next <= last; next = walk.next()) {
        ++count;
    }
    if (count == 0) {
        // A rule with no occurrence keeps none.
        return moved.allDay
                   ? movedStart.date.addDays(-1).toString(kMovedDatePattern)
                   : instantOf(movedStart, moved.zone).addSecs(-1).toUTC().toString(kMovedUtcPattern);
    }
    const std::vector<WallTime> starts = firstStarts({movedRule}, movedStart, moved.allDay, count);
    if (starts.empty()) {
        return until.instant.toUTC().toString(kMovedUtcPattern);
    }
    const WallTime end = starts.back();
    if (moved.allDay) {
        return end.date.toString(kMovedDatePattern);
    }
    if (until.form == RuleTime::Form::local) {
        return QDateTime(end.date, end.time, QTimeZone::utc()).toString(kMovedLocalPattern);  // floating
    }
    return instantOf(end, moved.zone).toUTC().toString(kMovedUtcPattern);
}

}  // namespace

Series movedSeries(const Series& series, const QDateTime& from, const QDateTime& to, bool toAllDay,
                   const QTimeZone& appZone) {
    Series moved;
    moved.allDay = toAllDay;
    moved.zone = toAllDay != series.allDay ? appZone : series.zone;
    const QStringList rules = ruleLinesOf(series.lines);
    const WallTime start = seriesWall(series.start, series.zone, series.allDay);
    RuleWalk firstWalk(rules, start, series.allDay);
    const WallTime first = firstWalk.next().value_or(start);

    Move move{seriesWall(from, series.zone, series.allDay), seriesWall(to, moved.zone, toAllDay),
              series.allDay, toAllDay};
    std::optional<int> rank = rankOf(rules, start, series.allDay, move.from);
    if (!rank) {
        // An extra date: the series moves as though its first occurrence had moved that way.
        move = Move{first, move.applied(first), series.allDay, toAllDay};
        rank = 0;
    }

    QStringList movedRules;
    bool understood = true;
    for (const QString& rule : rules) {
        const std::optional<QStringList> parts = movedRuleParts(ruleParts(rule), move);
        understood = understood && parts;
        movedRules.append(parts ? kMovedRuleName + parts->join(QLatin1Char(';')) : rule);
    }
    const WallTime near = move.applied(first);
    std::optional<WallTime> movedStart;
    if (understood && !rules.isEmpty()) {
        movedStart = startWithRank(movedRules, toAllDay, near, move.to, *rank, reachOf(rules));
    }
    if (!movedStart) {
        movedRules = rules;  // kept as written: the start moves as the occurrence did
        movedStart = near;
    }
    moved.start = seriesInstant(*movedStart, moved.zone, toAllDay);

    // UNTIL after as many occurrences as before.
    for (qsizetype i = 0; i < movedRules.size(); ++i) {
        Parts parts(ruleParts(movedRules[i]));
        const std::optional<RuleTime> until = readRuleTime(parts.value(kUntil), series.zone);
        if (until) {
            parts.set(kUntil, movedUntil(rules[i], start, series, movedRules[i], *movedStart, moved, *until));
            movedRules[i] = kMovedRuleName + parts.all().join(QLatin1Char(';'));
        }
    }

    // The EXDATEs at the occurrences of their ranks.
    std::vector<std::pair<DateLine, std::vector<RuleTime>>> dateLines;
    std::optional<WallTime> lastExcluded;
    for (const QString& line : series.lines) {
        std::optional<DateLine> read;
        if (startsWithName(line, QLatin1StringView("EXDATE")) ||
            startsWithName(line, QLatin1StringView("RDATE"))) {
            read = readDateLine(line, series.zone);
        }
        std::vector<RuleTime> values;
        if (read && !read->periods) {
            for (const QString& text : read->values) {
                const std::optional<RuleTime> value = readRuleTime(text, read->zone);
                if (value) {
                    values.push_back(*value);
                }
                if (value && read->name.compare(QLatin1String("EXDATE"), Qt::CaseInsensitive) == 0) {
                    const WallTime wall = valueWall(*value, series);
                    lastExcluded = lastExcluded ? std::max(*lastExcluded, wall) : wall;
                }
            }
        }
        dateLines.emplace_back(read.value_or(DateLine{}), std::move(values));
    }
    const std::vector<WallTime> oldStarts =
        lastExcluded ? startsUpTo(rules, start, series.allDay, *lastExcluded) : std::vector<WallTime>();
    const std::vector<WallTime> newStarts =
        firstStarts(movedRules, *movedStart, toAllDay, int(oldStarts.size()));

    int ruleIndex = 0;
    for (qsizetype i = 0; i < series.lines.size(); ++i) {
        const QString& line = series.lines[i];
        const auto& [read, values] = dateLines[size_t(i)];
        if (isRuleLine(line)) {
            moved.lines.append(movedRules[ruleIndex++]);
            continue;
        }
        if (values.empty()) {
            moved.lines.append(line);  // another kind of line, periods, or values not read
            continue;
        }
        const bool excludes = read.name.compare(QLatin1String("EXDATE"), Qt::CaseInsensitive) == 0;
        const bool wereDates = values.front().form == RuleTime::Form::date;
        // Extra days of a timed series stay days.
        const bool keptDates = wereDates && !series.allDay && !toAllDay;
        QStringList texts;
        for (const RuleTime& value : values) {
            const std::optional<int> valueRank =
                excludes ? rankOfValue(oldStarts, value, series) : std::nullopt;
            WallTime wall;
            if (valueRank && size_t(*valueRank) < newStarts.size()) {
                wall = newStarts[size_t(*valueRank)];
            } else if (keptDates) {
                wall = {value.date.addDays(move.days()), QTime(0, 0)};
            } else {
                wall = move.applied(valueWall(value, series));
            }
            texts.append(movedValue(wall, value, moved, read.zone, keptDates));
        }
        moved.lines.append(dateLineText(read, texts, wereDates, toAllDay || keptDates));
    }
    return moved;
}

QList<std::optional<QDateTime>> sameRankStarts(const Series& before, const Series& after,
                                               const QList<QDateTime>& originals) {
    QList<std::optional<QDateTime>> found;
    if (originals.isEmpty()) {
        return found;
    }
    const QStringList beforeRules = ruleLinesOf(before.lines);
    const WallTime beforeStart = seriesWall(before.start, before.zone, before.allDay);
    QList<WallTime> walls;
    for (const QDateTime& original : originals) {
        walls.append(seriesWall(original, before.zone, before.allDay));
    }
    const WallTime last = *std::max_element(walls.cbegin(), walls.cend());
    const std::vector<WallTime> starts = startsUpTo(beforeRules, beforeStart, before.allDay, last);

    // The extra dates of each series, in the order written.
    const auto extraDates = [](const Series& series) {
        QList<WallTime> dates;
        for (const QString& line : series.lines) {
            if (!startsWithName(line, QLatin1StringView("RDATE"))) {
                continue;
            }
            const std::optional<DateLine> read = readDateLine(line, series.zone);
            for (const QString& text : read ? read->values : QStringList()) {
                if (const std::optional<RuleTime> value =
                        readRuleTime(text.section(QLatin1Char('/'), 0, 0), read->zone)) {
                    dates.append(valueWall(*value, series));
                }
            }
        }
        return dates;
    };
    const QList<WallTime> beforeExtra = extraDates(before);
    const QList<WallTime> afterExtra = extraDates(after);

    struct Place {
        int rank = -1;   // among the rules' starts
        int extra = -1;  // among the RDATEs
    };
    QList<Place> places;
    int ranks = 0;
    for (const WallTime& wall : walls) {
        Place place;
        const auto at = std::lower_bound(starts.cbegin(), starts.cend(), wall);
        if (at != starts.cend() && *at == wall) {
            place.rank = int(at - starts.cbegin());
            ranks = std::max(ranks, place.rank + 1);
        } else {
            place.extra = int(beforeExtra.indexOf(wall));
        }
        places.append(place);
    }
    const std::vector<WallTime> afterStarts = firstStarts(
        ruleLinesOf(after.lines), seriesWall(after.start, after.zone, after.allDay), after.allDay, ranks);
    for (const Place& place : places) {
        if (place.rank >= 0 && size_t(place.rank) < afterStarts.size()) {
            found.append(seriesInstant(afterStarts[size_t(place.rank)], after.zone, after.allDay));
        } else if (place.extra >= 0 && place.extra < afterExtra.size()) {
            found.append(seriesInstant(afterExtra[place.extra], after.zone, after.allDay));
        } else {
            found.append(std::nullopt);
        }
    }
    return found;
}

std::optional<QDateTime> sameRankStart(const Series& before, const Series& after, const QDateTime& original) {
    return sameRankStarts(before, after, {original}).first();
}

bool makesStart(const Series& series, const QDateTime& moment) {
    return makesStarts(series, {moment}).first();
}

QList<bool> makesStarts(const Series& series, const QList<QDateTime>& moments) {
    QList<WallTime> walls;
    for (const QDateTime& moment : moments) {
        walls.append(seriesWall(moment, series.zone, series.allDay));
    }
    QList<bool> made(moments.size(), false);
    if (walls.isEmpty()) {
        return made;
    }
    // Each value of the lines of dates of that name, as the wall time (or, for a day written for a timed
    // series, the day) it names.
    const auto listed = [&series](QLatin1StringView name) {
        QList<RuleTime> values;
        for (const QString& line : series.lines) {
            const std::optional<DateLine> read =
                startsWithName(line, name) ? readDateLine(line, series.zone) : std::nullopt;
            for (const QString& text : read ? read->values : QStringList()) {
                if (const std::optional<RuleTime> value =
                        readRuleTime(text.section(QLatin1Char('/'), 0, 0), read->zone)) {
                    values.append(*value);
                }
            }
        }
        return values;
    };
    const auto names = [&series](const QList<RuleTime>& values, const WallTime& wall) {
        return std::any_of(values.cbegin(), values.cend(), [&](const RuleTime& value) {
            return value.form == RuleTime::Form::date ? value.date == wall.date
                                                      : valueWall(value, series) == wall;
        });
    };
    const QList<RuleTime> excluded = listed(QLatin1StringView("EXDATE"));
    const QList<RuleTime> extra = listed(QLatin1StringView("RDATE"));
    const WallTime last = *std::max_element(walls.cbegin(), walls.cend());
    const WallTime start = seriesWall(series.start, series.zone, series.allDay);
    QList<WallTime> ruleStarts;
    for (const QString& line : ruleLinesOf(series.lines)) {
        std::optional<int> count;
        std::optional<RuleTime> until;
        for (const QString& part : ruleParts(line)) {
            if (isPart(part, QLatin1StringView("COUNT="))) {
                count = part.section(QLatin1Char('='), 1).toInt();
            } else if (isPart(part, QLatin1StringView("UNTIL="))) {
                until = readRuleTime(part.section(QLatin1Char('='), 1), series.zone);
            }
        }
        RuleWalk walk({line}, start, series.allDay);
        int steps = 0;
        for (std::optional<WallTime> next = walk.next(); next && *next <= last; next = walk.next(), ++steps) {
            const bool pastUntil =
                until && (until->form == RuleTime::Form::date
                              ? until->date < next->date
                              : until->instant < seriesInstant(*next, series.zone, series.allDay));
            if ((count && steps >= *count) || pastUntil) {
                break;
            }
            ruleStarts.append(*next);
        }
    }
    std::sort(ruleStarts.begin(), ruleStarts.end());
    for (qsizetype i = 0; i < walls.size(); ++i) {
        made[i] =
            !names(excluded, walls[i]) &&
            (names(extra, walls[i]) || std::binary_search(ruleStarts.cbegin(), ruleStarts.cend(), walls[i]));
    }
    return made;
}

}  // namespace SeriesRules
