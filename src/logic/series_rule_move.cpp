#include "logic/series_rule_move.h"

#include "logic/series_placement.h"
#include "logic/series_rule_forms.h"
#include "logic/series_walk.h"

#include <algorithm>

namespace SeriesRules {

namespace {

using Forms::Move;
using Forms::Period;
using Placing::Placement;
using Placing::Walked;

const QString kMovedRuleName = QStringLiteral("RRULE:");
const QString kMovedUtcPattern = QStringLiteral("yyyyMMdd'T'HHmmss'Z'");
const QString kMovedLocalPattern = QStringLiteral("yyyyMMdd'T'HHmmss");
const QString kMovedDatePattern = QStringLiteral("yyyyMMdd");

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

int periodAt(const WallTime& wall, Period period) {
    return Forms::periodNumber(wall.date, period);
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

bool isExclusion(const DateLine& line) {
    return line.name.compare(QLatin1String("EXDATE"), Qt::CaseInsensitive) == 0;
}

// The EXDATE and RDATE lines of a series with their values read, one entry per line (empty for others).
struct DatesRead {
    std::vector<std::pair<DateLine, std::vector<RuleTime>>> lines;
    std::optional<WallTime> lastExcluded;
};

DatesRead readDates(const Series& series) {
    DatesRead read;
    for (const QString& line : series.lines) {
        std::optional<DateLine> dates;
        if (startsWithName(line, QLatin1StringView("EXDATE")) ||
            startsWithName(line, QLatin1StringView("RDATE"))) {
            dates = readDateLine(line, series.zone);
        }
        std::vector<RuleTime> values;
        if (dates && !dates->periods) {
            for (const QString& text : dates->values) {
                const std::optional<RuleTime> value = readRuleTime(text, dates->zone);
                if (!value) {
                    continue;
                }
                values.push_back(*value);
                if (isExclusion(*dates)) {
                    const WallTime wall = valueWall(*value, series);
                    read.lastExcluded = read.lastExcluded ? std::max(*read.lastExcluded, wall) : wall;
                }
            }
        }
        read.lines.emplace_back(dates.value_or(DateLine{}), std::move(values));
    }
    return read;
}

// The index among the rules' starts of the occurrence an EXDATE value stands for: the same start, or,
// for a day written for a timed series, the first start on that day.
std::optional<size_t> indexOfValue(const Walked& walked, const RuleTime& value, const Series& series) {
    const WallTime wall = valueWall(value, series);
    if (value.form != RuleTime::Form::date || series.allDay) {
        return walked.indexOf(wall);
    }
    const auto at = std::lower_bound(walked.starts.cbegin(), walked.starts.cend(), wall);
    if (at == walked.starts.cend() || at->date != wall.date) {
        return std::nullopt;
    }
    return size_t(at - walked.starts.cbegin());
}

// ---- the ends of the rules

// The starts the rules make within their COUNT and UNTIL, sorted, up to `last` (to their ends where
// none); `ended` where each rule's walk reached its end, or `last`.
struct StartsWithinEnds {
    std::vector<WallTime> starts;
    bool ended = true;
};

StartsWithinEnds startsWithinEnds(const QStringList& rules, const WallTime& start, bool allDay,
                                  const QTimeZone& zone, const std::optional<WallTime>& last) {
    StartsWithinEnds within;
    for (const QString& line : rules) {
        const std::optional<int> count = Forms::countOf(line);
        const std::optional<RuleTime> until = readRuleTime(Forms::untilOf(line), zone);
        if (!last && !count && !until) {
            within.ended = false;  // no end to walk to
            continue;
        }
        RuleWalk walk({line}, start, allDay);
        int steps = 0;
        std::optional<WallTime> next = walk.next();
        for (; next && (!last || *next <= *last); next = walk.next(), ++steps) {
            const bool pastUntil = until && (until->form == RuleTime::Form::date
                                                 ? until->date < next->date
                                                 : until->instant < seriesInstant(*next, zone, allDay));
            if ((count && steps >= *count) || pastUntil) {
                break;
            }
            within.starts.push_back(*next);
        }
        within.ended = within.ended && !walk.cut();
    }
    std::sort(within.starts.begin(), within.starts.end());
    within.starts.erase(std::unique(within.starts.begin(), within.starts.end()), within.starts.end());
    return within;
}

// Where a rule's COUNT or UNTIL ended the old series.
struct OldEnd {
    std::optional<int> count;
    std::optional<RuleTime> until;
    WallTime untilWall;            // the last wall-clock time UNTIL lets in
    bool known = false;            // the walk reached the end
    std::optional<WallTime> last;  // the last start up to the end; none where there is none
    int starts = 0;                // the starts up to the end
};

OldEnd oldEndOf(const QString& rule, const WallTime& start, const Series& series) {
    OldEnd end;
    end.count = Forms::countOf(rule);
    end.until = readRuleTime(Forms::untilOf(rule), series.zone);
    if (end.until) {
        end.untilWall = end.until->form == RuleTime::Form::date
                            ? WallTime{end.until->date, series.allDay ? QTime(0, 0) : QTime(23, 59, 59)}
                            : seriesWall(end.until->instant, series.zone, false);
    } else if (!end.count) {
        return end;
    }
    const Walked walked =
        Placing::walkUntil({rule}, start, series.allDay, [&end](const WallTime& at, size_t n) {
            return end.until ? end.untilWall < at : int(n) >= *end.count;
        });
    end.known = !walked.cut;
    for (const WallTime& at : walked.starts) {
        if ((end.until && end.untilWall < at) || (end.count && end.starts >= *end.count)) {
            break;
        }
        end.last = at;
        ++end.starts;
    }
    return end;
}

// An UNTIL at the start `end` of the moved series, in the form the old one had.
QString untilText(const WallTime& end, const RuleTime& until, const Series& moved) {
    if (moved.allDay) {
        return end.date.toString(kMovedDatePattern);
    }
    if (until.form == RuleTime::Form::local) {
        return QDateTime(end.date, end.time, QTimeZone::utc()).toString(kMovedLocalPattern);  // floating
    }
    return instantOf(end, moved.zone).toUTC().toString(kMovedUtcPattern);
}

// The moved rule line with its end where the old one's went.
QString withMovedEnd(const QString& movedRule, const OldEnd& end, const Move& move, const Series& moved,
                     const WallTime& movedStart, Period period, int periodShift, bool byDays) {
    if (!end.until && !end.count) {
        return movedRule;
    }
    const auto shiftedUntil = [&] {
        return Forms::withPart(movedRule, QLatin1StringView("UNTIL="),
                               untilText(move.applied(end.untilWall), *end.until, moved));
    };
    if (!end.last) {
        if (!end.until) {
            return movedRule;
        }
        // A rule with no occurrence keeps none.
        return Forms::withPart(
            movedRule, QLatin1StringView("UNTIL="),
            moved.allDay ? movedStart.date.addDays(-1).toString(kMovedDatePattern)
                         : instantOf(movedStart, moved.zone).addSecs(-1).toUTC().toString(kMovedUtcPattern));
    }
    if (!end.known || (!byDays && period == Period::none && !end.until)) {
        return end.until ? shiftedUntil() : movedRule;  // COUNT of days and weeks counts the same
    }
    // The moved rule's starts up to the old end's place: as many for days and weeks; those up to its
    // month (year) for months and years; those up to it where each goes as many days on (a month that
    // has no such day has none).
    const int lastPeriod = period == Period::none ? 0 : periodAt(*end.last, period) + periodShift;
    const WallTime lastPlace = move.applied(*end.last);
    const auto past = [&](const WallTime& at, size_t n) {
        if (byDays) {
            return lastPlace < at;
        }
        return period == Period::none ? int(n) > end.starts : periodAt(at, period) > lastPeriod;
    };
    const Walked walked = Placing::walkUntil({movedRule}, movedStart, moved.allDay,
                                             [&](const WallTime& at, size_t n) { return past(at, n); });
    std::vector<WallTime> kept = walked.starts;
    for (size_t n = 0; n < kept.size(); ++n) {
        if (past(kept[n], n + 1)) {
            kept.resize(n);
            break;
        }
    }
    const bool complete = !byDays && period == Period::none ? int(kept.size()) == end.starts : !walked.cut;
    if (!complete || kept.empty()) {
        return end.until ? shiftedUntil() : movedRule;
    }
    if (end.count) {
        return Forms::withPart(movedRule, QLatin1StringView("COUNT="), QString::number(kept.size()));
    }
    return Forms::withPart(movedRule, QLatin1StringView("UNTIL="), untilText(kept.back(), *end.until, moved));
}

// ---- where the starts go

// How the old rules' starts (`before`, walked from the old start) go to the new rules' (walked from
// `movedStart`): the move of `anchor` (a start of the old rules) to `anchorTo` sets the shift of
// periods, or of days where each goes as many days on (`byDays`). None where `anchorTo` is none of the
// new starts, its order (rank) there is not `anchor`'s, or the new starts do not begin at `movedStart`.
std::optional<Placement> placementOf(Walked before, const WallTime& oldStart, bool oldAllDay,
                                     const QStringList& oldRules, const QStringList& newRules,
                                     const WallTime& movedStart, bool newAllDay, Period period,
                                     const std::optional<Move>& byDays, const WallTime& anchor,
                                     const WallTime& anchorTo,
                                     const std::function<bool(const WallTime&, size_t)>& farEnough) {
    Placement placement;
    placement.period = byDays ? Period::none : period;
    placement.byDays = byDays;
    period = placement.period;
    placement.before = std::move(before);
    placement.after = Placing::walkUntil(newRules, movedStart, newAllDay, farEnough);
    const std::optional<size_t> from = placement.before.indexOf(anchor);
    const std::optional<size_t> to = placement.after.indexOf(anchorTo);
    if (placement.after.starts.empty() || !(placement.after.starts.front() == movedStart) || !from || !to) {
        return std::nullopt;
    }
    if (period != Period::none) {
        placement.beforeEarlier =
            Placing::earlierInPeriod(oldRules, oldStart, placement.before.starts.front(), period, oldAllDay)
                .count;
        placement.afterEarlier =
            Placing::earlierInPeriod(newRules, movedStart, movedStart, period, newAllDay).count;
        placement.periodShift = periodAt(anchorTo, period) - periodAt(anchor, period);
    }
    const Placement::Result placed = placement.of(*from);
    if (placed.found != Placement::Found::placed || !(placed.wall == anchorTo)) {
        return std::nullopt;
    }
    return placement;
}

// Far enough to place the old starts up to `last`: past its place's period (its rank, for days and
// weeks; its place, where each goes as many days on).
std::function<bool(const WallTime&, size_t)> farEnoughFor(const Walked& before, const WallTime& last,
                                                          Period period, int periodShift,
                                                          const std::optional<Move>& byDays) {
    if (byDays) {
        return [place = byDays->applied(last)](const WallTime& at, size_t) { return place < at; };
    }
    if (period == Period::none) {
        const auto rank = std::upper_bound(before.starts.cbegin(), before.starts.cend(), last);
        const size_t count = size_t(rank - before.starts.cbegin()) + 1;
        return [count](const WallTime&, size_t n) { return n >= count; };
    }
    const int lastPeriod = periodAt(last, period) + periodShift;
    return [=](const WallTime& at, size_t) { return periodAt(at, period) > lastPeriod; };
}

// The first start of the new rules at or after `place`, walked from the first day of its month: the
// moved series' start where each occurrence goes as many days on (the old first one's place, or the first
// after it where its month has none). None where the walk ends first, or passes `latest`.
std::optional<WallTime> firstFrom(const QStringList& rules, const WallTime& place, bool allDay,
                                  const WallTime& latest) {
    const WallTime monthStart{QDate(place.date.year(), place.date.month(), 1),
                              allDay ? QTime(0, 0) : place.time};
    std::optional<WallTime> found;
    (void)Placing::walkUntil(rules, monthStart, allDay, [&](const WallTime& at, size_t) {
        if (latest < at) {
            return true;
        }
        if (place <= at) {
            found = at;
            return true;
        }
        return false;
    });
    return found;
}

// The first start of the new rules at or after the place of the old first start (`order` in the period
// `number`), walked from that period's first day: the moved series' start. None where the walk ends
// first, or passes `latest`.
std::optional<WallTime> movedFirst(const QStringList& rules, const WallTime& templateStart, int number,
                                   int order, Period period, bool allDay, const WallTime& latest) {
    const WallTime first{Forms::periodFirstDay(number, period), allDay ? QTime(0, 0) : latest.time};
    int inPeriod = 0;
    std::optional<WallTime> found;
    (void)Placing::walkUntil(Placing::withTheirStartsDays(rules, templateStart), first, allDay,
                             [&](const WallTime& at, size_t) {
                                 if (latest < at) {
                                     return true;
                                 }
                                 if (periodAt(at, period) > number || inPeriod++ >= order) {
                                     found = at;
                                     return true;
                                 }
                                 return false;
                             });
    return found;
}

// Whether the moved rules make exactly the old rules' starts, each as many days on as `byDays` took the
// moved one, from the first to the last: only a series that ends (COUNT, UNTIL) can be walked that far.
bool eachStartMovedAlike(const QStringList& rules, const WallTime& start, const Series& series,
                         const QStringList& movedRules, const WallTime& movedStart, const Series& moved,
                         const Move& byDays) {
    const StartsWithinEnds old = startsWithinEnds(rules, start, series.allDay, series.zone, std::nullopt);
    const StartsWithinEnds now =
        startsWithinEnds(movedRules, movedStart, moved.allDay, moved.zone, std::nullopt);
    if (!old.ended || !now.ended || old.starts.size() != now.starts.size()) {
        return false;
    }
    return std::equal(
        old.starts.cbegin(), old.starts.cend(), now.starts.cbegin(),
        [&byDays](const WallTime& was, const WallTime& is) { return byDays.applied(was) == is; });
}

}  // namespace

SeriesMoveRefusal::SeriesMoveRefusal()
    : AppError(
          QStringLiteral("繰り返しの規則では、この予定を動かした先を言い表せないため、変更しませんでした。"
                         "この予定だけを動かすには「この予定のみ」を選んでください。"),
          QStringLiteral("The repeat rule cannot say where this event was moved, so nothing was changed. "
                         "To move this event alone, choose “This event only”.")) {}

std::optional<Series> checkedMovedSeries(const Series& series, const QDateTime& from, const QDateTime& to,
                                         bool toAllDay, const QTimeZone& appZone) {
    Series moved;
    moved.allDay = toAllDay;
    moved.zone = toAllDay != series.allDay ? appZone : series.zone;
    const QStringList rules = ruleLinesOf(series.lines);
    const WallTime start = seriesWall(series.start, series.zone, series.allDay);
    const DatesRead dates = readDates(series);
    Move move{seriesWall(from, series.zone, series.allDay), seriesWall(to, moved.zone, toAllDay),
              series.allDay, toAllDay};

    // The old starts as far as the moved occurrence and the last excluded one.
    const WallTime reach = std::max(move.from, dates.lastExcluded.value_or(move.from));
    Walked before = Placing::walkUntil(rules, start, series.allDay,
                                       [&reach](const WallTime& at, size_t) { return reach < at; });
    if (before.cut) {
        return std::nullopt;  // stopped short of the moved occurrence: where the others go is not known
    }
    Period period = Forms::periodOf(rules);

    QStringList movedRules = rules;
    std::optional<Placement> placement;
    std::optional<Move> byDays;
    bool onlyWhereMonthsHoldThem = false;
    WallTime movedStart = move.applied(start);
    if (!before.starts.empty()) {
        const WallTime first = before.starts.front();
        if (!before.indexOf(move.from)) {
            // An extra date: the series moves as though its first occurrence had moved that way.
            move = Move{first, move.applied(first), series.allDay, toAllDay};
        }
        qsizetype placedByDays = 0;
        for (QString& rule : movedRules) {
            const std::optional<Forms::MovedRule> rewritten = Forms::movedRule(rule, move);
            if (!rewritten) {
                continue;  // a form not taken apart keeps its parts
            }
            if (rewritten->placed == Forms::Placed::unsayable) {
                return std::nullopt;
            }
            rule = rewritten->line;
            const bool whereHeld = rewritten->placed == Forms::Placed::byDaysWhereMonthsHoldThem;
            placedByDays += rewritten->placed == Forms::Placed::byDays || whereHeld ? 1 : 0;
            onlyWhereMonthsHoldThem = onlyWhereMonthsHoldThem || whereHeld;
        }
        if (placedByDays > 0) {
            if (placedByDays != movedRules.size()) {
                return std::nullopt;  // beside rules whose occurrences are placed otherwise
            }
            byDays = move;
            period = Period::none;
        }
        std::optional<int> firstOrder;
        if (period != Period::none) {
            // Placed by month (year) where the moved one keeps its order in its month: the moved series
            // begins at the old first start's place (or its first start after it).
            const Placing::Earlier toOrder =
                Placing::earlierInPeriod(movedRules, move.to, move.to, period, toAllDay);
            if (!toOrder.isStart) {
                return std::nullopt;  // the rules do not make the day it went to
            }
            const int firstEarlier =
                Placing::earlierInPeriod(rules, start, first, period, series.allDay).count;
            const size_t fromIndex = *before.indexOf(move.from);
            int fromOrder = periodAt(move.from, period) == periodAt(first, period) ? firstEarlier : 0;
            for (size_t i = fromIndex;
                 i > 0 && periodAt(before.starts[i - 1], period) == periodAt(move.from, period); --i) {
                ++fromOrder;
            }
            if (toOrder.count == fromOrder) {
                firstOrder = firstEarlier;
            } else {
                period = Period::none;  // a rule of several days a month whose days change places: by rank
            }
        }
        if (byDays) {
            const std::optional<WallTime> found =
                firstFrom(movedRules, move.applied(first), toAllDay, move.to);
            if (!found) {
                return std::nullopt;
            }
            movedStart = *found;
        } else if (firstOrder) {
            const int shift = periodAt(move.to, period) - periodAt(move.from, period);
            const std::optional<WallTime> found = movedFirst(
                movedRules, move.to, periodAt(first, period) + shift, *firstOrder, period, toAllDay, move.to);
            if (!found) {
                return std::nullopt;
            }
            movedStart = *found;
        } else {
            movedStart = move.applied(first);
        }
        const int periodShift =
            period == Period::none ? 0 : periodAt(move.to, period) - periodAt(move.from, period);
        const auto farEnough = farEnoughFor(before, reach, period, periodShift, byDays);
        placement = placementOf(std::move(before), start, series.allDay, rules, movedRules, movedStart,
                                toAllDay, period, byDays, move.from, move.to, farEnough);
        if (!placement) {
            return std::nullopt;
        }
        moved.movedFrom = seriesInstant(move.from, series.zone, series.allDay);
        moved.movedTo = seriesInstant(move.to, moved.zone, toAllDay);
        moved.movedByDays = byDays.has_value();
    }
    moved.start = seriesInstant(movedStart, moved.zone, toAllDay);

    // Each rule ends where the old one ended.
    for (qsizetype i = 0; i < movedRules.size() && placement; ++i) {
        movedRules[i] = withMovedEnd(movedRules[i], oldEndOf(rules[i], start, series), move, moved,
                                     movedStart, period, placement->periodShift, byDays.has_value());
    }
    if (onlyWhereMonthsHoldThem &&
        !eachStartMovedAlike(rules, start, series, movedRules, movedStart, moved, *byDays)) {
        return std::nullopt;  // a month of the series has no day for its occurrence, or gains one
    }

    int ruleIndex = 0;
    for (qsizetype i = 0; i < series.lines.size(); ++i) {
        const QString& line = series.lines[i];
        const auto& [read, values] = dates.lines[size_t(i)];
        if (isRuleLine(line)) {
            moved.lines.append(movedRules[ruleIndex++]);
            continue;
        }
        if (values.empty()) {
            moved.lines.append(line);  // another kind of line, periods, or values not read
            continue;
        }
        const bool wereDates = values.front().form == RuleTime::Form::date;
        // Extra days of a timed series stay days.
        const bool keptDates = wereDates && !series.allDay && !toAllDay;
        QStringList texts;
        for (const RuleTime& value : values) {
            const std::optional<size_t> index = isExclusion(read) && placement
                                                    ? indexOfValue(placement->before, value, series)
                                                    : std::nullopt;
            const Placement::Result placed = index ? placement->of(*index) : Placement::Result{};
            if (placed.found == Placement::Found::gone) {
                continue;  // its month has no occurrence left to exclude
            }
            WallTime wall;
            if (placed.found == Placement::Found::placed) {
                wall = placed.wall;
            } else if (keptDates) {
                wall = {value.date.addDays(move.days()), QTime(0, 0)};
            } else {
                wall = move.applied(valueWall(value, series));
            }
            texts.append(movedValue(wall, value, moved, read.zone, keptDates));
        }
        if (!texts.isEmpty()) {
            moved.lines.append(dateLineText(read, texts, wereDates, toAllDay || keptDates));
        }
    }
    return moved;
}

Series movedSeries(const Series& series, const QDateTime& from, const QDateTime& to, bool toAllDay,
                   const QTimeZone& appZone) {
    return checkedMovedSeries(series, from, to, toAllDay, appZone).value_or(series);
}

QList<MovedPlace> placesInMovedSeries(const Series& before, const Series& after,
                                      const QList<QDateTime>& originals) {
    QList<MovedPlace> places;
    if (originals.isEmpty()) {
        return places;
    }
    const QStringList beforeRules = ruleLinesOf(before.lines);
    const QStringList afterRules = ruleLinesOf(after.lines);
    const WallTime beforeStart = seriesWall(before.start, before.zone, before.allDay);
    const WallTime afterStart = seriesWall(after.start, after.zone, after.allDay);
    QList<WallTime> walls;
    for (const QDateTime& original : originals) {
        walls.append(seriesWall(original, before.zone, before.allDay));
    }
    const bool anchored = after.movedFrom.isValid() && after.movedTo.isValid();
    const WallTime anchor = anchored ? seriesWall(after.movedFrom, before.zone, before.allDay) : WallTime{};
    const WallTime anchorTo = anchored ? seriesWall(after.movedTo, after.zone, after.allDay) : WallTime{};
    WallTime last = *std::max_element(walls.cbegin(), walls.cend());
    if (anchored) {
        last = std::max(last, anchor);
    }
    Walked walked = Placing::walkUntil(beforeRules, beforeStart, before.allDay,
                                       [&last](const WallTime& at, size_t) { return last < at; });
    std::optional<Placement> placement;
    if (anchored && !walked.starts.empty() && after.movedByDays) {
        // Each as many days on as the moved one went.
        const Move byDays{anchor, anchorTo, before.allDay, after.allDay};
        placement = placementOf(walked, beforeStart, before.allDay, beforeRules, afterRules, afterStart,
                                after.allDay, Period::none, byDays, anchor, anchorTo,
                                farEnoughFor(walked, last, Period::none, 0, byDays));
    } else if (anchored && !walked.starts.empty()) {
        // As movedSeries placed them: by month (year) where the moved one kept its order there, else by
        // rank.
        for (const Period period : {Forms::periodOf(beforeRules), Period::none}) {
            const int periodShift =
                period == Period::none ? 0 : periodAt(anchorTo, period) - periodAt(anchor, period);
            placement = placementOf(walked, beforeStart, before.allDay, beforeRules, afterRules, afterStart,
                                    after.allDay, period, std::nullopt, anchor, anchorTo,
                                    farEnoughFor(walked, last, period, periodShift, std::nullopt));
            if (placement || period == Period::none) {
                break;
            }
        }
    }
    if (!placement) {
        // By rank alone.
        placement = Placement{};
        const auto rank = std::upper_bound(walked.starts.cbegin(), walked.starts.cend(), last);
        const size_t count = size_t(rank - walked.starts.cbegin());
        placement->after = Placing::walkUntil(afterRules, afterStart, after.allDay,
                                              [count](const WallTime&, size_t n) { return n >= count; });
        placement->before = std::move(walked);
    }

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

    for (const WallTime& wall : walls) {
        MovedPlace place;
        if (const std::optional<size_t> index = placement->before.indexOf(wall)) {
            const Placement::Result placed = placement->of(*index);
            place.kind =
                placed.found == Placement::Found::placed ? MovedPlace::Kind::placed : MovedPlace::Kind::gone;
            if (placed.found == Placement::Found::placed) {
                place.start = seriesInstant(placed.wall, after.zone, after.allDay);
            }
        } else if (const qsizetype extra = beforeExtra.indexOf(wall); extra >= 0) {
            place.kind = extra < afterExtra.size() ? MovedPlace::Kind::placed : MovedPlace::Kind::gone;
            if (extra < afterExtra.size()) {
                place.start = seriesInstant(afterExtra[extra], after.zone, after.allDay);
            }
        }
        places.append(place);
    }
    return places;
}

QList<std::optional<QDateTime>> startsInMovedSeries(const Series& before, const Series& after,
                                                    const QList<QDateTime>& originals) {
    QList<std::optional<QDateTime>> found;
    for (const MovedPlace& place : placesInMovedSeries(before, after, originals)) {
        found.append(place.kind == MovedPlace::Kind::placed ? std::optional<QDateTime>(place.start)
                                                            : std::nullopt);
    }
    return found;
}

std::optional<QDateTime> startInMovedSeries(const Series& before, const Series& after,
                                            const QDateTime& original) {
    return startsInMovedSeries(before, after, {original}).first();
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
    const std::vector<WallTime> ruleStarts =
        startsWithinEnds(ruleLinesOf(series.lines), start, series.allDay, series.zone, last).starts;
    for (qsizetype i = 0; i < walls.size(); ++i) {
        made[i] =
            !names(excluded, walls[i]) &&
            (names(extra, walls[i]) || std::binary_search(ruleStarts.cbegin(), ruleStarts.cend(), walls[i]));
    }
    return made;
}

}  // namespace SeriesRules
