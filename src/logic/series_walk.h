#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QTimeZone>

#include <memory>
#include <optional>
#include <vector>

// Reading a repeating event's rule lines ("RRULE:...", "EXDATE...", "RDATE...") in the wall-clock time
// of the zone its rules run in: the starts its rules make one after the other, and the values of its
// lines of dates.
namespace SeriesRules {

// A wall-clock time in a series' zone; 00:00 on the day for all-day series.
struct WallTime {
    QDate date;
    QTime time = QTime(0, 0);

    bool operator==(const WallTime&) const = default;
    bool operator<(const WallTime& other) const {
        return date != other.date ? date < other.date : time < other.time;
    }
    bool operator<=(const WallTime& other) const { return !(other < *this); }
};

[[nodiscard]] WallTime wallTimeOf(const QDateTime& instant, const QTimeZone& zone);
// The instant of a wall-clock time; a time the clocks skip is read with the offset before the gap, as
// the local store reads it.
[[nodiscard]] QDateTime instantOf(const WallTime& wall, const QTimeZone& zone);

// One date or date-time value of a rule line, placed on the time line.
struct RuleTime {
    enum class Form { date, utc, local };
    Form form = Form::utc;
    QDate date;
    QDateTime instant;  // a date: its first instant in the zone read with
};

// A value as written ("20250310", "20250310T090000Z", or a local time read in `zone`).
[[nodiscard]] std::optional<RuleTime> readRuleTime(const QString& text, const QTimeZone& zone);

// The parts of an "RRULE:" line ("FREQ=WEEKLY", "BYDAY=MO"), in their order.
[[nodiscard]] QStringList ruleParts(const QString& line);
// Whether a rule part or a parameter starts with `name` ("UNTIL=", "TZID="), in any case.
[[nodiscard]] bool isPart(const QString& part, QLatin1StringView name);
// Whether a line is a property of that name ("EXDATE" matches "EXDATE;TZID=..." and "EXDATE:...").
[[nodiscard]] bool startsWithName(const QString& line, QLatin1StringView name);

// An EXDATE or RDATE line taken apart.
struct DateLine {
    QString name;
    QStringList parameters;  // after the name, as written
    QTimeZone zone;          // its TZID's, else the series'
    bool periods = false;    // VALUE=PERIOD
    QStringList values;      // as written
};

[[nodiscard]] std::optional<DateLine> readDateLine(const QString& line, const QTimeZone& seriesZone);

// The starts the RRULEs of a series make from its start, in order and each once (their COUNT and UNTIL
// left aside: they only end the walk, they do not change where each start lies), in the series'
// wall-clock time; a rule of seconds, minutes or hours from a date gives a date once for each of its steps
// that falls on it, as libical's walk does. Rules of seconds, minutes and hours are walked as the local
// store reads them, counting the times their BY parts turn away. The walk ends after a rule has no start
// left, or after as many steps as a read of the local store walks at most (starts given and times passed
// over alike).
class RuleWalk {
public:
    // `rules`: the "RRULE:" lines (other lines are passed over).
    RuleWalk(const QStringList& rules, const WallTime& start, bool allDay);
    ~RuleWalk();
    RuleWalk(const RuleWalk&) = delete;
    RuleWalk& operator=(const RuleWalk&) = delete;

    [[nodiscard]] std::optional<WallTime> next();
    // Whether the walk ended at the most steps, with starts left.
    [[nodiscard]] bool cut() const { return m_cut; }

private:
    class Rule;
    std::vector<std::unique_ptr<Rule>> m_rules;
    qint64 m_steps = 0;
    bool m_cut = false;
};

}  // namespace SeriesRules
