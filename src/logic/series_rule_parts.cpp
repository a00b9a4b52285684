/*
 * Turns the text of a recurrence rule into parts that can be queried and edited, then joins them
 * into a line again. A line is split into "NAME=value" strings whose order and spelling stay as
 * they were unless a part is set or removed. Lookups by name go through one search that yields the
 * first match, and typed readers such as the one for BYDAY build on the raw values. Weekdays are
 * numbers from 1 to 7, with 0 kept for "no weekday".
 */
#include "logic/series_rule_parts.h"

#include "logic/series_walk.h"

namespace SeriesRules::Parts {

namespace {

const QString kPartsRuleName = QStringLiteral("RRULE:");

// Monday comes first, so the index is Qt's day number less one.
const QLatin1StringView kWeekdayCodes[] = {
    QLatin1StringView("MO"), QLatin1StringView("TU"), QLatin1StringView("WE"), QLatin1StringView("TH"),
    QLatin1StringView("FR"), QLatin1StringView("SA"), QLatin1StringView("SU"),
};

}  // namespace

int weekdayOfCode(const QString& code) {
    for (int day = 1; day <= 7; ++day) {
        if (code.compare(kWeekdayCodes[day - 1], Qt::CaseInsensitive) == 0) {
            return day;
        }
    }
    return 0;
}

// `day` must be 1 to 7; the 0 that weekdayOfCode gives for an unknown code has no entry in the
// table.
QString codeOfWeekday(int day) {
    return kWeekdayCodes[day - 1];
}

int weekdayAfter(int day, int days) {
    // The remainder of a negative number is negative in C++, hence the second + 7 and % 7: Monday
    // (1) and -1 day give -1, then 6, then 7, Sunday.
    return ((day - 1 + days) % 7 + 7) % 7 + 1;
}

int floorDivision(int a, int b) {
    // C++ division truncates towards zero, so one is taken off when there is a remainder and the
    // signs differ: -1 / 7 gives -1, while -7 / 7 stays -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

std::optional<DayEntry> readDayEntry(const QString& text) {
    const QString entry = text.trimmed();
    if (entry.size() < 2) {
        return std::nullopt;
    }
    DayEntry read;
    // The last two characters are the weekday and what precedes them the place: "-1FR" reads as
    // weekday 5, place -1.
    read.weekday = weekdayOfCode(entry.right(2));
    const QString number = entry.chopped(2);
    bool isNumber = true;
    if (!number.isEmpty()) {
        read.place = number.toInt(&isNumber);
        read.plusSign = number.startsWith(QLatin1Char('+'));
    }
    // A written 0 ("0MO") is refused, since place 0 stands for an entry without a number.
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

RuleParts RuleParts::ofLine(const QString& line) {
    return RuleParts(ruleParts(line));
}

QString RuleParts::value(QLatin1StringView name) const {
    const qsizetype at = indexOf(name);
    return at < 0 ? QString() : m_parts[at].mid(name.size());
}

QStringList RuleParts::values(QLatin1StringView name) const {
    // A missing part gives an empty list, so dayEntries returns an empty list for it, not nullopt.
    return value(name).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

bool RuleParts::isFrequency(QLatin1StringView frequency) const {
    return value(QLatin1StringView("FREQ=")).compare(frequency, Qt::CaseInsensitive) == 0;
}

bool RuleParts::ofFineSteps() const {
    return isFrequency(QLatin1StringView("HOURLY")) || isFrequency(QLatin1StringView("MINUTELY")) ||
           isFrequency(QLatin1StringView("SECONDLY"));
}

int RuleParts::interval() const {
    // toInt gives 0 for missing or unreadable text, which the max lifts to 1, as it does negative
    // numbers.
    return std::max(1, value(kInterval).toInt());
}

std::optional<QList<DayEntry>> RuleParts::dayEntries() const {
    QList<DayEntry> entries;
    for (const QString& text : values(kByDay)) {
        const std::optional<DayEntry> entry = readDayEntry(text);
        if (!entry) {
            return std::nullopt;
        }
        entries.append(*entry);
    }
    return entries;
}

void RuleParts::set(QLatin1StringView name, const QString& value, QLatin1StringView after) {
    const qsizetype at = indexOf(name);
    if (at >= 0) {
        m_parts[at] = m_parts[at].left(name.size()) + value;  // the name as written
        return;
    }
    const qsizetype before = after.isEmpty() ? -1 : indexOf(after);
    // An empty `after`, or one the rule lacks, leaves -1 here, and the part is appended.
    if (before < 0) {
        m_parts.append(QString(name) + value);
    } else {
        m_parts.insert(before + 1, QString(name) + value);
    }
}

void RuleParts::remove(QLatin1StringView name) {
    const qsizetype at = indexOf(name);
    if (at >= 0) {
        m_parts.removeAt(at);
    }
}

QString RuleParts::line() const {
    return kPartsRuleName + m_parts.join(QLatin1Char(';'));
}

qsizetype RuleParts::indexOf(QLatin1StringView name) const {
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        if (isPart(m_parts[i], name)) {
            return i;
        }
    }
    return -1;
}

}  // namespace SeriesRules::Parts
