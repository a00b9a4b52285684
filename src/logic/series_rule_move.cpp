#include "logic/series_rule_move.h"

#include "logic/series_date_forms.h"
#include "logic/series_exactness.h"
#include "logic/series_placement.h"
#include "logic/series_rule_forms.h"
#include "logic/series_rule_parts.h"
#include "logic/series_walk.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <variant>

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

bool hasExtraDates(const Series& series) {
    return std::any_of(series.lines.cbegin(), series.lines.cend(),
                       [](const QString& line) { return startsWithName(line, QLatin1StringView("RDATE")); });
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

// Whether a value of an EXDATE or RDATE is written as a clock time of its line's zone.
bool writtenAsLocal(const RuleTime& value, const Series& moved, bool keptDate) {
    return !moved.allDay && !keptDate && value.form == RuleTime::Form::local;
}

// Where one value of an EXDATE or RDATE goes: to `wall` of the moved series, in the form it had where
// the series keeps its kind.
QString movedValue(const WallTime& wall, const RuleTime& value, const Series& moved,
                   const QTimeZone& lineZone, bool keptDate) {
    if (moved.allDay || keptDate) {
        return wall.date.toString(kMovedDatePattern);
    }
    const QDateTime instant = instantOf(wall, moved.zone);
    if (writtenAsLocal(value, moved, keptDate)) {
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

// Whether every start of the rules on `day` (as far as `walked` goes) is excluded by an EXDATE.
bool everyMeetingExcluded(const Walked& walked, const DatesRead& dates, const Series& series,
                          const QDate& day) {
    const auto excluded = [&](const WallTime& start) {
        return std::any_of(dates.lines.cbegin(), dates.lines.cend(), [&](const auto& entry) {
            const auto& [line, values] = entry;
            return isExclusion(line) &&
                   std::any_of(values.cbegin(), values.cend(), [&](const RuleTime& value) {
                       return value.form == RuleTime::Form::date ? value.date == day
                                                                 : valueWall(value, series) == start;
                   });
        });
    };
    return std::all_of(walked.starts.cbegin(), walked.starts.cend(),
                       [&](const WallTime& start) { return start.date != day || excluded(start); });
}

// ---- the ends of the rules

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

// Whether a rule makes no start at all from `start` (the 30th of February).
bool makesNoStart(const QString& rule, const WallTime& start, bool allDay) {
    RuleWalk walk({rule}, start, allDay);
    return !walk.next() && !walk.cut();
}

// Whether a rule of months or years places its meetings by dates of the month alone.
bool byDatesOfMonth(const QString& rule) {
    const Parts::RuleParts parts = Parts::RuleParts::ofLine(rule);
    return (parts.isFrequency(Parts::kMonthly) || parts.isFrequency(Parts::kYearly)) &&
           !parts.has(Parts::kByDay) && !parts.has(Parts::kByYearDay) && !parts.has(Parts::kByWeekNo);
}

// How far BYSETPOS places are looked for among the starts of a wider rule.
constexpr int kSetPositionSampleYears = 40;

// Whether the clocks of the zone of a timed rule of hours, minutes or seconds change while its meetings or
// their moved places lie: the store reads its steps in their length across a change, so that its times of
// day shift there, but the walk of its rules (in wall-clock time) does not. Where none does, its moved form
// makes each meeting as far on; where one does, which meetings would keep their times is not worked out,
// and the move is refused. A series made all-day is one of days.
bool clocksChangeAmongFineSteps(const QString& rule, const Move& move, const WallTime& start,
                                const OldEnd& end, const Series& series) {
    const Parts::RuleParts parts = Parts::RuleParts::ofLine(rule);
    if (!parts.ofFineSteps() || move.fromAllDay || move.toAllDay || !series.zone.hasTransitions()) {
        return false;
    }
    const WallTime first = std::min(start, move.applied(start));
    const QDateTime from = instantOf(first, series.zone);
    if ((!end.count && !end.until) || !end.known) {
        return series.zone.nextTransition(from).atUtc.isValid();  // open-ended: the clocks change some day
    }
    if (!end.last) {
        return false;
    }
    const WallTime last = std::max(*end.last, move.applied(*end.last));
    return !series.zone.transitions(from, instantOf(last, series.zone)).isEmpty();
}

// Rules that may say the meetings of a series that ends, walked to the last, where no form of its own
// does: its frequency alone (one meeting; hours on end that no weekday cuts), and the even step between
// them where there is one ("FREQ=HOURLY;INTERVAL=4" for two meetings four hours apart). A rule of hours or
// minutes only where the clocks do not change among them: the store reads such steps in their length.
QStringList evenStepRules(const QString& rule, const std::vector<WallTime>& targets, bool allDay,
                          const QTimeZone& zone) {
    if (targets.empty()) {
        return {};
    }
    QStringList head;
    for (const QString& part : ruleParts(rule)) {
        if (isPart(part, QLatin1StringView("FREQ=")) || isPart(part, Parts::kInterval) ||
            isPart(part, Parts::kWeekStart)) {
            head.append(part);
        }
    }
    QStringList rules{QStringLiteral("RRULE:") + head.join(QLatin1Char(';'))};
    const auto minutesBetween = [](const WallTime& from, const WallTime& to) {
        return from.date.daysTo(to.date) * 24 * 60 + from.time.secsTo(to.time) / 60;
    };
    const qint64 step = targets.size() > 1 ? minutesBetween(targets[0], targets[1]) : 0;
    const bool even = step > 0 && std::adjacent_find(targets.cbegin(), targets.cend(),
                                                     [&](const WallTime& a, const WallTime& b) {
                                                         return minutesBetween(a, b) != step;
                                                     }) == targets.cend();
    constexpr qint64 kMinutesOfDay = 24 * 60;
    if (even && (step % kMinutesOfDay == 0 || !allDay)) {
        const bool days = step % kMinutesOfDay == 0;
        const bool hours = step % 60 == 0;
        const QString frequency = days    ? QStringLiteral("DAILY")
                                  : hours ? QStringLiteral("HOURLY")
                                          : QStringLiteral("MINUTELY");
        const qint64 interval = days ? step / kMinutesOfDay : hours ? step / 60 : step;
        rules.append(QStringLiteral("RRULE:FREQ=") + frequency +
                     (interval > 1 ? QStringLiteral(";INTERVAL=%1").arg(interval) : QString()));
    }
    const bool clocksChange =
        !allDay && zone.hasTransitions() &&
        !zone.transitions(instantOf(targets.front(), zone), instantOf(targets.back(), zone)).isEmpty();
    if (clocksChange) {
        rules.removeIf([](const QString& line) { return Parts::RuleParts::ofLine(line).ofFineSteps(); });
    }
    return rules;
}

// A rule re-expressed for the move with its end where the old one's went, or why none says it: its own
// form (series_rule_forms.h), where the form says every meeting goes as many days on, or where its walk
// finds each so (a turn of the calendar for an open-ended rule); else the dates its meetings went to
// (series_date_forms.h), alone or picked by BYSETPOS from a wider rule, where walked so; for a series
// that ends, its frequency alone or the even step between its meetings.
std::variant<QString, MoveRefusalReason> movedRuleOf(const QString& rule, const Move& move,
                                                     const WallTime& start, const Series& series,
                                                     const Series& moved, const WallTime& movedStart) {
    const OldEnd end = oldEndOf(rule, start, series);
    const auto ended = [&](const QString& line) { return withMovedEnd(line, end, move, moved, movedStart); };
    if (clocksChangeAmongFineSteps(rule, move, start, end, series)) {
        return MoveRefusalReason{MoveRefusalReason::Kind::clocksChange, {}, 0, {}};
    }
    const Forms::MovedRule onto = Forms::movedRule(rule, move, start, true);
    const Forms::MovedRule plain = Forms::movedRule(rule, move, start, false);
    if (end.known && !end.last) {
        // It ends before its first meeting (the later half of a rule whose last meeting lies before the
        // split): it keeps none.
        return ended(plain.placed == Forms::Placed::unsayable ? rule : plain.line);
    }
    const bool byForm = plain.placed == Forms::Placed::byDays;
    const Parts::RuleParts parts = Parts::RuleParts::ofLine(rule);
    const bool ofMonthsOrYears = parts.isFrequency(Parts::kMonthly) || parts.isFrequency(Parts::kYearly);
    // A form of months or years that says each meeting as far on may still put two into a month that
    // held one (the Saturday after the last Friday): walked for that.
    if (!onto.ontoEndPlace && byForm && !ofMonthsOrYears) {
        return ended(plain.line);
    }

    using Made = Exactness::MovedMeetings::Made;
    std::optional<Exactness::MovedMeetings> walked;  // walked only where a rule is to be checked
    const auto meetings = [&]() -> const Exactness::MovedMeetings& {
        if (!walked) {
            walked.emplace(rule, start, series.allDay, series.zone, move);
        }
        return *walked;
    };
    bool unknown = false;
    const auto exact = [&](const QString& line) {
        const Made made = meetings().madeBy(line, movedStart, moved.allDay, moved.zone);
        unknown = unknown || made == Made::unknown;
        return made == Made::exactly;
    };
    if (ofMonthsOrYears) {
        if (const std::optional<Exactness::Crowding>& crowding = meetings().crowding()) {
            // No rule of every meeting as far on keeps a month (year) to its meetings.
            MoveRefusalReason why{MoveRefusalReason::Kind::crowded, {}, 0, {}};
            why.crowding = *crowding;
            return why;
        }
    }
    if (onto.ontoEndPlace && exact(ended(onto.line))) {
        return ended(onto.line);
    }
    // Times of day the clock parts cannot say are each meeting's only where a series that ends has few.
    const std::optional<QString> clockMoved = Forms::clockMovedRule(rule, move, start);
    const bool ends = end.count || end.until;
    if (byForm ||
        (plain.placed != Forms::Placed::unsayable && (clockMoved || ends) && exact(ended(plain.line)))) {
        return ended(plain.line);
    }
    if (clockMoved && ofMonthsOrYears) {
        // The dates of the meetings, and of those they came from where a move wrote them in a form of its
        // own (BYMONTHDAY=28,29;BYSETPOS=-2 came from the 29th): moved on again, such a series is written
        // wherever the same move in one step would be.
        std::vector<std::pair<std::vector<WallTime>, Move>> origins{{meetings().sources(), move}};
        for (const int shift :
             Forms::daysFromOneDayOrPlace(meetings().sources(), parts.isFrequency(Parts::kYearly))) {
            std::vector<WallTime> cameFrom;
            for (const WallTime& source : meetings().sources()) {
                cameFrom.push_back({source.date.addDays(-shift), source.time});
            }
            Move fromThere = move;
            fromThere.from.date = move.from.date.addDays(-shift);
            origins.emplace_back(std::move(cameFrom), fromThere);
        }
        const WallTime sampleEnd = std::min(
            meetings().targetReach(), WallTime{movedStart.date.addYears(parts.isFrequency(Parts::kYearly)
                                                                            ? kSetPositionSampleYears
                                                                            : kSetPositionSampleYears / 5),
                                               QTime(23, 59, 59)});
        for (size_t origin = 0; origin < origins.size(); ++origin) {
            const auto& [sources, from] = origins[origin];
            const bool own = origin == 0;
            const Forms::DatedRules dated =
                Forms::datedRules(*clockMoved, own && Forms::onItsStartsDay(rule), sources, from, movedStart);
            for (const QString& line : dated.exact) {
                if (exact(ended(line))) {
                    return ended(line);
                }
            }
            QStringList wider = dated.exact + dated.wider;
            if (own && plain.placed != Forms::Placed::unsayable) {
                Parts::RuleParts withoutPositions = Parts::RuleParts::ofLine(plain.line);
                withoutPositions.remove(Parts::kBySetPos);
                wider.append(withoutPositions.line());
            }
            for (const QString& line : std::as_const(wider)) {
                const std::optional<QString> positioned = Forms::withSetPositions(
                    line, meetings().targets(), movedStart, moved.allDay, sampleEnd, ends);
                if (positioned && exact(ended(*positioned))) {
                    return ended(*positioned);
                }
            }
        }
    }
    if (ends && meetings().complete()) {
        for (const QString& line : evenStepRules(rule, meetings().targets(), moved.allDay, moved.zone)) {
            if (exact(ended(line))) {
                return ended(line);
            }
        }
    }
    if (!walked) {
        walked.emplace(rule, start, series.allDay, series.zone, move, true);
    }
    const MoveRefusalReason why = refusalReason(walked->sources(), move, byDatesOfMonth(rule));
    if (why.kind == MoveRefusalReason::Kind::unsaid && unknown) {
        return MoveRefusalReason{MoveRefusalReason::Kind::tooManyMeetings, {}, 0, {}};
    }
    return why;
}

// ---- a move to a weekday's place

// The place in its month of the day the moved meeting of a rule of months by weekdays was dropped on,
// counted from the end the rule counts from (the last Friday dragged to the Saturday after it is the last
// Saturday), or from the other where not every month has that place (a 4th Thursday dropped on the month's
// fifth is the last). None for rules of dates or by weeks or days of the year, and where the drop left the
// moved meeting's month.
std::optional<Forms::WeekdayPlace> placeOfDrop(const QString& rule, const Move& move) {
    const Parts::RuleParts parts = Parts::RuleParts::ofLine(rule);
    const bool ofMonths = parts.isFrequency(Parts::kMonthly) ||
                          (parts.isFrequency(Parts::kYearly) && parts.has(Parts::kByMonth));
    const QDate from = move.from.date;
    const QDate to = move.to.date;
    if (!ofMonths || !parts.has(Parts::kByDay) || parts.has(Parts::kByYearDay) ||
        parts.has(Parts::kByWeekNo) || from.year() != to.year() || from.month() != to.month()) {
        return std::nullopt;
    }
    const QList<Parts::DayEntry> entries = parts.dayEntries().value_or(QList<Parts::DayEntry>());
    bool fromEnd = std::any_of(entries.cbegin(), entries.cend(),
                               [](const Parts::DayEntry& entry) { return entry.place < 0; });
    for (const QString& value : parts.values(Parts::kBySetPos) + parts.values(Parts::kByMonthDay)) {
        fromEnd = fromEnd || value.trimmed().startsWith(QLatin1Char('-'));
    }
    const Forms::WeekdayPlace place = Forms::WeekdayPlace::of(to, fromEnd);
    return std::abs(place.place) <= Forms::kPlacesEveryMonthHas ? place
                                                                : Forms::WeekdayPlace::of(to, !fromEnd);
}

// The rule of a move to a weekday's place (`move.toPlace`), with its clock parts moved and its end where
// the old one's went, where it makes every meeting at that place in its month and no other: none where a
// month held more than one meeting, or the meetings were on more than one weekday.
std::optional<QString> placedRuleOf(const QString& rule, const Move& move, const WallTime& start,
                                    const Series& series, const Series& moved, const WallTime& movedStart) {
    const Exactness::MovedMeetings meetings(rule, start, series.allDay, series.zone, move);
    std::set<std::pair<int, int>> months;
    for (const WallTime& source : meetings.sources()) {
        if (source.date.dayOfWeek() != meetings.sources().front().date.dayOfWeek() ||
            !months.insert({source.date.year(), source.date.month()}).second) {
            return std::nullopt;
        }
    }
    const std::optional<QString> clockMoved = Forms::clockMovedRule(rule, move, start);
    if (!clockMoved) {
        return std::nullopt;
    }
    Parts::RuleParts parts = Parts::RuleParts::ofLine(*clockMoved);
    parts.remove(Parts::kByMonthDay);
    parts.remove(Parts::kBySetPos);
    parts.set(Parts::kByDay, Parts::dayEntryText({move.toPlace->place, false, move.toPlace->weekday}));
    const QString line = withMovedEnd(parts.line(), oldEndOf(rule, start, series), move, moved, movedStart);
    if (meetings.madeBy(line, movedStart, moved.allDay, moved.zone) !=
        Exactness::MovedMeetings::Made::exactly) {
        return std::nullopt;
    }
    return line;
}

// The rules re-expressed for the move, or why one of them cannot be. A rule beside others that makes no
// start is kept as written.
std::variant<QStringList, MoveRefusalReason> movedRulesOf(const QStringList& rules, const Move& move,
                                                          const WallTime& start, const Series& series,
                                                          const Series& moved, const WallTime& movedStart) {
    QStringList lines;
    for (const QString& rule : rules) {
        if (rules.size() > 1 && Forms::movedRule(rule, move, start, false).placed != Forms::Placed::byDays &&
            makesNoStart(rule, start, series.allDay)) {
            lines.append(rule);
            continue;
        }
        std::variant<QString, MoveRefusalReason> line =
            movedRuleOf(rule, move, start, series, moved, movedStart);
        if (const MoveRefusalReason* why = std::get_if<MoveRefusalReason>(&line)) {
            return *why;
        }
        lines.append(std::get<QString>(std::move(line)));
    }
    return lines;
}

// The series moved, or why no rule says the move.
std::variant<Series, MoveRefusalReason> seriesMoved(const Series& series, const QDateTime& from,
                                                    const QDateTime& to, bool toAllDay,
                                                    const QTimeZone& appZone) {
    Series moved;
    moved.allDay = toAllDay;
    moved.zone = toAllDay != series.allDay ? appZone : series.zone;
    const QStringList rules = ruleLinesOf(series.lines);
    const WallTime start = seriesWall(series.start, series.zone, series.allDay);
    const DatesRead dates = readDates(series);
    Move move{seriesWall(from, series.zone, series.allDay), seriesWall(to, moved.zone, toAllDay),
              series.allDay, toAllDay};

    // The old starts as far as the moved occurrence and the last excluded one (its whole day, where the
    // meetings of a day become one all-day meeting).
    const bool daysOfMeetings = toAllDay && !series.allDay;
    WallTime reach = std::max(move.from, dates.lastExcluded.value_or(move.from));
    if (daysOfMeetings) {
        reach.time = QTime(23, 59, 59);
    }
    Walked before = Placing::walkUntil(rules, start, series.allDay,
                                       [&reach](const WallTime& at, size_t) { return reach < at; });
    if (before.cut) {
        // Stopped short of the moved occurrence: where the others go is not known.
        return MoveRefusalReason{MoveRefusalReason::Kind::tooManyMeetings, {}, 0, {}};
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
        std::variant<QStringList, MoveRefusalReason> chosen =
            movedRulesOf(rules, move, start, series, moved, movedStart);
        if (const MoveRefusalReason* why = std::get_if<MoveRefusalReason>(&chosen)) {
            // A month would hold two: a series of one rule by a weekday's place goes to the place the
            // moved one was dropped on, in every month.
            std::optional<Forms::WeekdayPlace> place;
            if (why->kind == MoveRefusalReason::Kind::crowded && rules.size() == 1 &&
                !hasExtraDates(series)) {
                place = placeOfDrop(rules.first(), move);
            }
            Move toPlace = move;
            toPlace.toPlace = place;
            const std::optional<QString> placed =
                place ? placedRuleOf(rules.first(), toPlace, start, series, moved, toPlace.applied(first))
                      : std::nullopt;
            if (!placed) {
                return *why;
            }
            move = toPlace;
            movedStart = move.applied(first);
            chosen = QStringList{*placed};
        }
        movedRules = std::get<QStringList>(std::move(chosen));
        placement = placementOf(before, movedRules, movedStart, toAllDay, move,
                                farEnoughFor(before, reach, std::optional<Move>(move)));
        if (!placement) {
            return MoveRefusalReason{};
        }
        moved.movedFrom = seriesInstant(move.from, series.zone, series.allDay);
        moved.movedTo = seriesInstant(move.to, moved.zone, toAllDay);
        moved.movedToPlace = move.toPlace;
    }
    moved.start = seriesInstant(movedStart, moved.zone, toAllDay);

    int ruleIndex = 0;
    // The values written so far, each once in every line of its name (two times of a day made all-day, in
    // lines of their own, are one day); a clock time with its line's zone, where it names the moment.
    std::set<std::tuple<QString, QByteArray, QString>> written;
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
            if (daysOfMeetings && index &&
                !everyMeetingExcluded(placement->before, dates, series,
                                      placement->before.starts[*index].date)) {
                continue;  // the day still meets at another time
            }
            WallTime wall;
            if (placed.found == Placement::Found::placed) {
                wall = placed.wall;
            } else if (keptDates) {
                wall = {value.date.addDays(move.days()), QTime(0, 0)};
            } else {
                wall = move.applied(valueWall(value, series));
            }
            const QString text = movedValue(wall, value, moved, read.zone, keptDates);
            const QByteArray zone = writtenAsLocal(value, moved, keptDates) ? read.zone.id() : QByteArray();
            if (written.insert({read.name.toUpper(), zone, text}).second) {
                texts.append(text);
            }
        }
        if (!texts.isEmpty()) {
            moved.lines.append(dateLineText(read, texts, wereDates, toAllDay || keptDates));
        }
    }
    return moved;
}

}  // namespace

std::optional<Series> checkedMovedSeries(const Series& series, const QDateTime& from, const QDateTime& to,
                                         bool toAllDay, const QTimeZone& appZone) {
    std::variant<Series, MoveRefusalReason> moved = seriesMoved(series, from, to, toAllDay, appZone);
    if (Series* said = std::get_if<Series>(&moved)) {
        return std::move(*said);
    }
    return std::nullopt;
}

Series movedOrRefused(const Series& series, const QDateTime& from, const QDateTime& to, bool toAllDay,
                      const QTimeZone& appZone) {
    std::variant<Series, MoveRefusalReason> moved = seriesMoved(series, from, to, toAllDay, appZone);
    if (const MoveRefusalReason* why = std::get_if<MoveRefusalReason>(&moved)) {
        throw SeriesMoveRefusal(*why);
    }
    return std::get<Series>(std::move(moved));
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
        const Move byDays{anchor, anchorTo, before.allDay, after.allDay, after.movedToPlace};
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
        Exactness::startsWithinEnds(ruleLinesOf(series.lines), start, series.allDay, series.zone, last)
            .starts;
    for (qsizetype i = 0; i < walls.size(); ++i) {
        made[i] =
            !names(excluded, walls[i]) &&
            (names(extra, walls[i]) || std::binary_search(ruleStarts.cbegin(), ruleStarts.cend(), walls[i]));
    }
    return made;
}

}  // namespace SeriesRules
