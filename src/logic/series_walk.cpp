/*
 * Reads rule lines into wall-clock values and merges the starts of several RRULEs into one ordered
 * stream. Text is first split into parts or date values, which are placed on the time line through
 * the series' zone. For the walk, each usable RRULE becomes a Rule that holds its next start as a
 * head, filled once on construction. RuleWalk::next gives out the smallest head and then advances
 * the rules that stood on it. One step counter is shared by the rules of a walk, so a rule that
 * passes over many times uses up the allowance of the others too.
 */
#include "logic/series_walk.h"

#include "platform/ical_clock_days.h"
#include "platform/ical_date_step_walk.h"
#include "platform/ical_fine_step_walk.h"
#include "platform/ical_series.h"
#include "platform/ical_walkable_rule.h"
#include "platform/ical_zones.h"

#include <libical/ical.h>

namespace SeriesRules {

namespace {

const QString kWalkRuleName = QStringLiteral("RRULE:");
const QString kWalkLocalPattern = QStringLiteral("yyyyMMdd'T'HHmmss");
const QString kWalkDatePattern = QStringLiteral("yyyyMMdd");

// The last day libical's walk gives.
const icaltimetype kLastWalkedDate = [] {
    icaltimetype date = icaltime_null_date();
    date.year = kIcalLastYearWalked;
    date.month = 12;
    date.day = 31;
    return date;
}();

// A date's clock fields are not read, so an all-day start compares equal to a WallTime built from
// the date alone.
WallTime wallTimeOfIcal(const icaltimetype& time) {
    return {QDate(time.year, time.month, time.day),
            time.is_date ? QTime(0, 0) : QTime(time.hour, time.minute, time.second)};
}

// No zone is set on the result, so the walk steps through plain clock times; daylight saving comes
// in only when a caller turns a start into an instant.
icaltimetype icalWalkStart(const WallTime& start, bool allDay) {
    icaltimetype time = icaltime_null_time();  // (a null date's clock fields are -1, which the walk adds)
    time.is_date = allDay ? 1 : 0;
    time.year = start.date.year();
    time.month = start.date.month();
    time.day = start.date.day();
    if (!allDay) {
        time.hour = start.time.hour();
        time.minute = start.time.minute();
        time.second = start.time.second();
    }
    return time;
}

}  // namespace

// Milliseconds are dropped because rule starts have whole seconds; a leftover fraction would make
// an equal start compare as different.
WallTime wallTimeOf(const QDateTime& instant, const QTimeZone& zone) {
    const QDateTime local = instant.toTimeZone(zone);
    return {local.date(), QTime(local.time().hour(), local.time().minute(), local.time().second())};
}

QDateTime instantOf(const WallTime& wall, const QTimeZone& zone) {
    return wallClockInstant(wall.date, wall.time, zone);
}

std::optional<RuleTime> readRuleTime(const QString& text, const QTimeZone& zone) {
    RuleTime time;
    if (text.size() == 8) {
        time.form = RuleTime::Form::date;
        time.date = QDate::fromString(text, kWalkDatePattern);
        time.instant = time.date.startOfDay(zone);
    } else if (text.endsWith(QLatin1Char('Z'), Qt::CaseInsensitive)) {
        time.form = RuleTime::Form::utc;
        // The first 15 characters are the value without its Z: "20250310T090000Z" is parsed as
        // 09:00, and setting the zone afterwards keeps that clock reading and makes it UTC.
        time.instant = QDateTime::fromString(text.left(15), kWalkLocalPattern);
        time.instant.setTimeZone(QTimeZone::utc());
        time.date = time.instant.date();
    } else {
        time.form = RuleTime::Form::local;
        const QDateTime wall = QDateTime::fromString(text, kWalkLocalPattern);
        time.instant = wall.isValid() ? instantOf({wall.date(), wall.time()}, zone) : QDateTime();
        time.date = wall.date();
    }
    if (!time.date.isValid() || !time.instant.isValid()) {
        return std::nullopt;
    }
    return time;
}

// Cuts off the prefix by length without checking it, so the line must already be known to start
// with "RRULE:" in some case. Empty parts vanish: "RRULE:FREQ=DAILY;;COUNT=5;" gives two parts.
QStringList ruleParts(const QString& line) {
    return line.mid(kWalkRuleName.size()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool isPart(const QString& part, QLatin1StringView name) {
    return part.startsWith(name, Qt::CaseInsensitive);
}

bool startsWithName(const QString& line, QLatin1StringView name) {
    if (!line.startsWith(name, Qt::CaseInsensitive) || line.size() <= name.size()) {
        return false;
    }
    // The character after the name must end it, so a longer name that merely begins the same does
    // not match. The size check above keeps this index in range.
    const QChar next = line.at(name.size());
    return next == QLatin1Char(':') || next == QLatin1Char(';');
}

// "EXDATE;TZID=Europe/Paris:20250310T090000,20250317T090000" gives the name EXDATE, one parameter
// and two values. A line without a colon gives nothing, while one with nothing after the colon
// gives an empty list of values.
std::optional<DateLine> readDateLine(const QString& line, const QTimeZone& seriesZone) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return std::nullopt;
    }
    DateLine read;
    read.parameters = line.left(colon).split(QLatin1Char(';'));
    read.name = read.parameters.takeFirst();
    read.zone = seriesZone;
    for (const QString& parameter : std::as_const(read.parameters)) {
        if (isPart(parameter, QLatin1StringView("TZID="))) {
            const QTimeZone named(parameter.mid(5).toUtf8());
            // A TZID that Qt does not know leaves the series' zone in place.
            if (named.isValid()) {
                read.zone = named;
            }
        } else if (isPart(parameter, QLatin1StringView("VALUE=PERIOD"))) {
            read.periods = true;
        }
    }
    for (const QString& value : line.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        read.values.append(value.trimmed());
    }
    return read;
}

// One rule's starts, one after the other: libical's walk, or, for a rule of seconds, minutes or hours,
// the walk the local store reads such rules with, which counts the times it passes over.
class RuleWalk::Rule {
public:
    Rule(const icalrecurrencetype& rule, const icaltimetype& start) {
        if (start.is_date) {
            m_dates = IcalDateStepWalk::make(rule, start);
        } else {
            m_times = IcalFineStepWalk::make(rule, start);
        }
        // libical's iterator is the fallback when neither step walk takes the rule, so one source
        // at most feeds the head.
        if (!m_dates && !m_times) {
            m_iterator = icalrecur_iterator_new(rule, start);
        }
    }
    ~Rule() {
        if (m_iterator) {
            icalrecur_iterator_free(m_iterator);
        }
    }
    // The iterator is a raw pointer freed by the destructor; a copy would free it twice.
    Rule(const Rule&) = delete;
    Rule& operator=(const Rule&) = delete;

    // Empty before the first advance and again once the rule has no start left.
    [[nodiscard]] const std::optional<WallTime>& head() const { return m_head; }
    // Stopped at the most steps while looking for its next start.
    [[nodiscard]] bool stopped() const { return m_stopped; }

    // Moves the head to the rule's next start; `steps` (the walk's so far) gains the times passed over.
    void advance(qint64& steps) {
        // A date with three steps on it is given three times: the count goes 3, 2, 1 with the head
        // unchanged, and the next call moves on.
        if (m_timesOfHead > 1) {
            --m_timesOfHead;  // libical gives a date once for each of its steps that falls on it
            return;
        }
        m_head.reset();
        if (m_times) {
            advanceTimes(steps);
        } else if (m_dates) {
            if (const std::optional<icaltimetype> next = m_dates->next(kLastWalkedDate)) {
                m_head = wallTimeOfIcal(*next);
                m_timesOfHead = m_dates->stepsOnLastDate();
            }
        } else if (m_iterator) {
            const icaltimetype next = icalrecur_iterator_next(m_iterator);
            if (!icaltime_is_null_time(next)) {
                m_head = wallTimeOfIcal(next);
            }
        }
    }

private:
    void advanceTimes(qint64& steps) {
        const qint64 before = m_times->steps();
        // The limit is on the fine walk's own counter and lets it go one step beyond the
        // allowance, so the check below can notice the excess. With a maximum of 100, 90 used and
        // the counter at 40, the limit is 51: eleven more steps make 101, which stops the rule.
        m_times->passOverUpTo(before + (kMaximumRuleSteps - steps) + 1);
        while (const std::optional<IcalFineStepWalk::Step> step = m_times->next()) {
            if (step->isStart) {
                m_head = wallTimeOfIcal(step->time);
                break;
            }
            if (steps + (m_times->steps() - before) > kMaximumRuleSteps) {
                m_stopped = true;
                break;
            }
        }
        // The start found is left out because RuleWalk::next counts it when giving it out. If 24
        // steps end on a start, 23 are added here.
        steps += m_times->steps() - before - (m_head ? 1 : 0);
    }

    icalrecur_iterator* m_iterator = nullptr;
    std::optional<IcalFineStepWalk> m_times;
    std::optional<IcalDateStepWalk> m_dates;
    std::optional<WallTime> m_head;
    qint64 m_timesOfHead = 0;
    bool m_stopped = false;
};

RuleWalk::RuleWalk(const QStringList& rules, const WallTime& start, bool allDay) {
    for (const QString& line : rules) {
        if (!line.startsWith(kWalkRuleName, Qt::CaseInsensitive)) {
            continue;
        }
        // Without COUNT and UNTIL the walk can run far past the series' real end, so callers bound
        // it themselves, as splitInRule does with its count.
        QStringList parts;
        for (const QString& part : ruleParts(line)) {
            if (!isPart(part, QLatin1StringView("COUNT=")) && !isPart(part, QLatin1StringView("UNTIL="))) {
                parts.append(part);
            }
        }
        const icaltimetype walkStart = icalWalkStart(start, allDay);
        const std::optional<icalrecurrencetype> rule = icalWalkableRule(
            icalrecurrencetype_from_string(parts.join(QLatin1Char(';')).toUtf8().constData()), walkStart);
        if (!rule || rule->freq == ICAL_NO_RECURRENCE) {
            continue;  // no start at all
        }
        auto walked = std::make_unique<Rule>(*rule, walkStart);
        // Puts the first start in the head, which next() compares before it advances anything.
        walked->advance(m_steps);
        m_rules.push_back(std::move(walked));
    }
}

// Defined here because destroying the unique_ptrs needs the complete Rule type, which the header
// only declares.
RuleWalk::~RuleWalk() = default;

std::optional<WallTime> RuleWalk::next() {
    std::optional<WallTime> earliest;
    for (const std::unique_ptr<Rule>& rule : m_rules) {
        // One stopped rule ends the whole walk even if others still have heads, since giving those
        // could break the order.
        if (rule->stopped()) {
            m_cut = true;  // its next start, which may come first, is not known
            return std::nullopt;
        }
        if (rule->head() && (!earliest || *rule->head() < *earliest)) {
            earliest = rule->head();
        }
    }
    if (!earliest) {
        return std::nullopt;
    }
    if (++m_steps > kMaximumRuleSteps) {
        m_cut = true;
        return std::nullopt;
    }
    for (const std::unique_ptr<Rule>& rule : m_rules) {
        // Every rule standing on this start moves on, so two rules that both make Monday 09:00
        // give it once. `earliest` is a copy and stays the same while heads change.
        if (rule->head() == earliest) {
            rule->advance(m_steps);
        }
    }
    return earliest;
}

}  // namespace SeriesRules
