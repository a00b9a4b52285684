#include "logic/series_walk.h"

#include "platform/ical_series.h"
#include "platform/ical_walkable_rule.h"
#include "platform/ical_zones.h"

#include <libical/ical.h>

namespace SeriesRules {

namespace {

const QString kWalkRuleName = QStringLiteral("RRULE:");
const QString kWalkLocalPattern = QStringLiteral("yyyyMMdd'T'HHmmss");
const QString kWalkDatePattern = QStringLiteral("yyyyMMdd");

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
    const QChar next = line.at(name.size());
    return next == QLatin1Char(':') || next == QLatin1Char(';');
}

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

struct RuleWalk::Rule {
    icalrecur_iterator* iterator = nullptr;
    std::optional<WallTime> head;

    ~Rule() {
        if (iterator) {
            icalrecur_iterator_free(iterator);
        }
    }
    void advance() {
        head.reset();
        const icaltimetype next = iterator ? icalrecur_iterator_next(iterator) : icaltime_null_time();
        if (!icaltime_is_null_time(next)) {
            head = WallTime{QDate(next.year, next.month, next.day),
                            next.is_date ? QTime(0, 0) : QTime(next.hour, next.minute, next.second)};
        }
    }
};

RuleWalk::RuleWalk(const QStringList& rules, const WallTime& start, bool allDay) {
    for (const QString& line : rules) {
        if (!line.startsWith(kWalkRuleName, Qt::CaseInsensitive)) {
            continue;
        }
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
        auto walked = std::make_unique<Rule>();
        walked->iterator = icalrecur_iterator_new(*rule, walkStart);
        walked->advance();
        m_rules.push_back(std::move(walked));
    }
}

RuleWalk::~RuleWalk() = default;

std::optional<WallTime> RuleWalk::next() {
    std::optional<WallTime> earliest;
    for (const std::unique_ptr<Rule>& rule : m_rules) {
        if (rule->head && (!earliest || *rule->head < *earliest)) {
            earliest = rule->head;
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
        if (rule->head == earliest) {
            rule->advance();
        }
    }
    return earliest;
}

}  // namespace SeriesRules
