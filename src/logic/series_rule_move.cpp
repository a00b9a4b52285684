#include "logic/series_rule_move.h"

#include "logic/series_placement.h"
#include "logic/series_rule_forms.h"
#include "logic/series_walk.h"

#include <algorithm>

namespace SeriesRules {

namespace {

using Forms::Move;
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

// The moved rule line with its end where the old one's went: COUNT the moved rule's starts up to the old
// last one's place, UNTIL that place.
QString withMovedEnd(const QString& movedRule, const OldEnd& end, const Move& move, const Series& moved,
                     const WallTime& movedStart) {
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
    if (!end.known) {
        return end.until ? shiftedUntil() : movedRule;  // each as many days on: as many of them
    }
    const WallTime lastPlace = move.applied(*end.last);
    const auto past = [&lastPlace](const WallTime& at) { return lastPlace < at; };
    const Walked walked = Placing::walkUntil({movedRule}, movedStart, moved.allDay,
                                             [&past](const WallTime& at, size_t) { return past(at); });
    std::vector<WallTime> kept = walked.starts;
    kept.erase(std::find_if(kept.begin(), kept.end(), past), kept.end());
    if (walked.cut || kept.empty()) {
        return end.until ? shiftedUntil() : movedRule;
    }
    if (end.count) {
        return Forms::withPart(movedRule, QLatin1StringView("COUNT="), QString::number(kept.size()));
    }
    return Forms::withPart(movedRule, QLatin1StringView("UNTIL="), untilText(kept.back(), *end.until, moved));
}

// ---- where the starts go

// Far enough to place the old starts up to `last`: past its place, where each goes as many days on; its
// rank otherwise.
std::function<bool(const WallTime&, size_t)> farEnoughFor(const Walked& before, const WallTime& last,
                                                          const std::optional<Move>& byDays) {
    if (byDays) {
        return [place = byDays->applied(last)](const WallTime& at, size_t) { return place < at; };
    }
    const auto rank = std::upper_bound(before.starts.cbegin(), before.starts.cend(), last);
    const size_t count = size_t(rank - before.starts.cbegin()) + 1;
    return [count](const WallTime&, size_t n) { return n >= count; };
}

// How the old rules' starts (`before`) go to the new rules' (walked from `movedStart` as far as
// `farEnough`): each as many days on as `byDays` went. None where the new starts do not begin at
// `movedStart`, or the moved one's place is none of them.
std::optional<Placement> placementOf(Walked before, const QStringList& newRules, const WallTime& movedStart,
                                     bool newAllDay, const Move& byDays,
                                     const std::function<bool(const WallTime&, size_t)>& farEnough) {
    Placement placement;
    placement.byDays = byDays;
    placement.before = std::move(before);
    placement.after = Placing::walkUntil(newRules, movedStart, newAllDay, farEnough);
    const std::optional<size_t> from = placement.before.indexOf(byDays.from);
    if (placement.after.starts.empty() || !(placement.after.starts.front() == movedStart) || !from ||
        placement.of(*from).found != Placement::Found::placed) {
        return std::nullopt;
    }
    return placement;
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

// Whether a rule makes no start at all from `start` (the 30th of February).
bool makesNoStart(const QString& rule, const WallTime& start, bool allDay) {
    RuleWalk walk({rule}, start, allDay);
    return !walk.next() && !walk.cut();
}

// The rules re-expressed for the move, each of its occurrences as many days on.
struct RewrittenRules {
    QStringList lines;
    bool toBeWalked = false;    // exact only where the walk of the series finds each occurrence so
    bool ontoEndPlace = false;  // a rule written as the month's last (first) weekday it was dropped on
};

// None where a rule cannot say the move. A rule beside others that makes no start is kept as written.
std::optional<RewrittenRules> rewrittenRules(const QStringList& rules, const Move& move,
                                             const WallTime& start, bool allDay, bool ontoEndPlaces) {
    RewrittenRules rewritten;
    for (const QString& rule : rules) {
        const Forms::MovedRule moved = Forms::movedRule(rule, move, start, ontoEndPlaces);
        if (moved.placed != Forms::Placed::byDays && rules.size() > 1 && makesNoStart(rule, start, allDay)) {
            rewritten.lines.append(rule);
            continue;
        }
        if (moved.placed == Forms::Placed::unsayable) {
            return std::nullopt;
        }
        rewritten.lines.append(moved.line);
        rewritten.toBeWalked = rewritten.toBeWalked || moved.placed == Forms::Placed::byDaysWhereWalkedSo;
        rewritten.ontoEndPlace = rewritten.ontoEndPlace || moved.ontoEndPlace;
    }
    return rewritten;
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
    QStringList movedRules = rules;
    std::optional<Placement> placement;
    WallTime movedStart = move.applied(start);
    if (!before.starts.empty()) {
        const WallTime first = before.starts.front();
        if (!before.indexOf(move.from)) {
            // An extra date: the series moves as though its first occurrence had moved that way.
            move = Move{first, move.applied(first), series.allDay, toAllDay};
        }
        movedStart = move.applied(first);
        // Each occurrence as many days on: said by the rules' form for every occurrence, or found so by
        // the walk of the series (the month's last weekday it was dropped on, where that is every
        // occurrence's place as many days on; else each weekday or day as many days from its place).
        for (const bool ontoEndPlaces : {true, false}) {
            const std::optional<RewrittenRules> rewritten =
                rewrittenRules(rules, move, start, series.allDay, ontoEndPlaces);
            if (!rewritten) {
                return std::nullopt;
            }
            movedRules = rewritten->lines;
            placement = placementOf(before, movedRules, movedStart, toAllDay, move,
                                    farEnoughFor(before, reach, std::optional<Move>(move)));
            for (qsizetype i = 0; i < movedRules.size() && placement; ++i) {
                movedRules[i] =
                    withMovedEnd(movedRules[i], oldEndOf(rules[i], start, series), move, moved, movedStart);
            }
            if (placement && (!rewritten->toBeWalked || eachStartMovedAlike(rules, start, series, movedRules,
                                                                            movedStart, moved, move))) {
                break;
            }
            placement.reset();
            if (!rewritten->ontoEndPlace) {
                return std::nullopt;  // a month of the series has no day for its occurrence, or gains one
            }
        }
        if (!placement) {
            return std::nullopt;
        }
        moved.movedFrom = seriesInstant(move.from, series.zone, series.allDay);
        moved.movedTo = seriesInstant(move.to, moved.zone, toAllDay);
    }
    moved.start = seriesInstant(movedStart, moved.zone, toAllDay);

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
    if (anchored && !walked.starts.empty()) {
        // Each as many days on as the moved one went.
        const Move byDays{anchor, anchorTo, before.allDay, after.allDay};
        placement = placementOf(walked, afterRules, afterStart, after.allDay, byDays,
                                farEnoughFor(walked, last, byDays));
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
