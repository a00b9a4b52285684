// Random moves of series of every rule shape (dates of the month, plain monthly and yearly rules, yearly
// dates, weekday places, weekly and daily rules, clock hours, rules of hours on weekdays; timed and
// all-day, in Tokyo and New York, open-ended, counted and ended), by days and clock time and between
// timed and all-day, checked against libical's expansion of the old series moved:
// - a move that is written makes every meeting as far on as the dragged one and no other, as libical (and
//   the fake Google server, for the rules it takes) expands it, and so does its later half; or, for a
//   rule by a weekday's place whose meetings as far on would put two into a month, every meeting at the
//   place in its own month the dragged one was dropped on (counted from the end the rule counts from,
//   else from the other); either way no month (year) holds more of its meetings than any held before;
// - a move from the series written, on by a few more days, is written wherever the same move in one step
//   is, and makes the same meetings;
// - a move that is refused is one no rule says: where a month (year) would hold more meetings than any
//   held, that month does, and a weekday's place dropped within its month is written; otherwise no rule
//   of the family below makes just the moved meetings (a rule of hours whose meetings see the clocks change
//   is refused: where they go there is not worked out).
// DAYMOSAIC_SERIES_MOVES sets how many moves are made (400 by default), DAYMOSAIC_SERIES_SEED the seed.
#include "logic/series_rule_move.h"
#include "logic/series_rules.h"
#include "support/locale_scopes.h"
#include "support/series_expansion.h"
#include "support/series_places.h"

#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>

namespace series_moves_generated_test {

namespace {

using namespace SeriesRules;

const QTimeZone kTokyo("Asia/Tokyo");
const QTimeZone kNewYork("America/New_York");
const char* const kWeekdayCodes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

// How many refusals of a run are checked against every rule of the family.
constexpr int kRefusalsSearched = 60;

QString weekdayCode(int weekday) {
    return QString::fromLatin1(kWeekdayCodes[weekday - 1]);
}

class Dice {
public:
    explicit Dice(unsigned seed) : m_engine(seed) {}
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    bool chance(int percent) { return between(1, 100) <= percent; }

private:
    std::mt19937 m_engine;
};

// One series: a rule, its first day and time.
struct Shape {
    QString family;
    QString rule;  // "RRULE:..." without its end
    QDate first;
    QTime time;
    bool allDay = false;
    QTimeZone zone = kTokyo;
    int years = 12;  // how long a window its meetings are compared over
    bool subDaily = false;
    bool clockParts = false;
    int place = 0;  // of a rule by a weekday's place in the month: that place (-1 the last)
};

QString numbers(const QList<int>& values) {
    QStringList texts;
    for (const int value : values) {
        texts.append(QString::number(value));
    }
    return texts.join(u',');
}

// Some of the months, sorted.
QList<int> someMonths(Dice& dice, int fewest, int most) {
    QList<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::set<int> picked;
    const int wanted = dice.between(fewest, most);
    while (int(picked.size()) < wanted) {
        picked.insert(all[dice.between(0, 11)]);
    }
    return {picked.cbegin(), picked.cend()};
}

Shape monthlyByDate(Dice& dice, const QDate& base) {
    Shape shape{QStringLiteral("monthly date")};
    const int interval = dice.chance(80) ? 1 : dice.between(2, 3);
    const QString every = interval > 1 ? QStringLiteral(";INTERVAL=%1").arg(interval) : QString();
    const int form = dice.between(1, 10);
    const int day = dice.chance(60) ? dice.between(27, 31) : dice.between(1, 31);
    QList<int> months;
    if (form == 10) {
        months = someMonths(dice, 3, 8);
        if (!months.contains(1)) {
            months.prepend(1);  // a month that has the day
        }
    }
    QDate first = base.addDays(1 - base.day());
    if (form <= 2) {
        const int fromEnd = -dice.between(1, 3);
        shape.rule = QStringLiteral("RRULE:FREQ=MONTHLY%1;BYMONTHDAY=%2").arg(every).arg(fromEnd);
        shape.first = first.addDays(first.daysInMonth() + fromEnd);
        return shape;
    }
    while (first.daysInMonth() < day || (!months.isEmpty() && !months.contains(first.month()))) {
        first = first.addMonths(1);
    }
    shape.first = first.addDays(day - 1);
    if (form <= 5) {
        shape.rule = QStringLiteral("RRULE:FREQ=MONTHLY%1").arg(every);  // on its start's day
    } else if (months.isEmpty()) {
        shape.rule = QStringLiteral("RRULE:FREQ=MONTHLY%1;BYMONTHDAY=%2").arg(every).arg(day);
    } else {
        shape.rule = QStringLiteral("RRULE:FREQ=MONTHLY%1;BYMONTH=%2;BYMONTHDAY=%3")
                         .arg(every, numbers(months))
                         .arg(day);
    }
    return shape;
}

Shape yearlyByDate(Dice& dice, const QDate& base) {
    Shape shape{QStringLiteral("yearly date")};
    shape.years = 30;
    const int month = dice.between(1, 12);
    const int day = dice.chance(50) ? dice.between(QDate(2001, month, 1).daysInMonth() - 3,
                                                   QDate(2001, month, 1).daysInMonth())
                                    : dice.between(1, 28);
    const bool leapDay = month == 2 && dice.chance(15);
    const int year = leapDay ? 2024 : base.year();
    shape.first = QDate(year, month, leapDay ? 29 : day);
    const int form = dice.between(1, 3);
    if (form == 1) {
        shape.rule = QStringLiteral("RRULE:FREQ=YEARLY");
    } else if (form == 2 || shape.first.day() > 28) {
        shape.rule =
            QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=%1;BYMONTHDAY=%2").arg(month).arg(shape.first.day());
    } else {
        const int other = (month + dice.between(2, 9) - 1) % 12 + 1;
        shape.rule = QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=%1;BYMONTHDAY=%2")
                         .arg(numbers({std::min(month, other), std::max(month, other)}))
                         .arg(shape.first.day());
    }
    return shape;
}

Shape byWeekdayPlace(Dice& dice, const QDate& base) {
    Shape shape{QStringLiteral("weekday place")};
    const QList<int> places{1, 2, 3, 4, -1, -2};
    const int place = places[dice.between(0, int(places.size()) - 1)];
    const int weekday = dice.between(1, 7);
    const bool yearly = dice.chance(30);
    const bool outlook = dice.chance(30);
    const QString days = outlook ? QStringLiteral("BYDAY=%1;BYSETPOS=%2").arg(weekdayCode(weekday)).arg(place)
                                 : QStringLiteral("BYDAY=%1%2").arg(place).arg(weekdayCode(weekday));
    if (yearly) {
        shape.years = 30;
        shape.rule = QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=%1;%2").arg(base.month()).arg(days);
    } else {
        shape.years = 28;
        shape.rule = QStringLiteral("RRULE:FREQ=MONTHLY;%1").arg(days);
    }
    shape.first = SeriesPlaces::weekdayPlaceIn(base.year(), base.month(), place, weekday);
    shape.place = place;
    return shape;
}

// The first day from `base` on one of `weekdays`.
QDate firstOn(const QDate& base, const QList<int>& weekdays) {
    QDate day = base;
    while (!weekdays.contains(day.dayOfWeek())) {
        day = day.addDays(1);
    }
    return day;
}

QList<int> someWeekdays(Dice& dice, int fewest, int most) {
    std::set<int> picked;
    const int wanted = dice.between(fewest, most);
    while (int(picked.size()) < wanted) {
        picked.insert(dice.between(1, 7));
    }
    return {picked.cbegin(), picked.cend()};
}

QString codes(const QList<int>& weekdays) {
    QStringList texts;
    for (const int weekday : weekdays) {
        texts.append(weekdayCode(weekday));
    }
    return texts.join(u',');
}

Shape weeklyOrDaily(Dice& dice, const QDate& base) {
    Shape shape{QStringLiteral("weekly or daily")};
    shape.years = 4;
    if (dice.chance(60)) {
        const QList<int> weekdays = someWeekdays(dice, 1, 3);
        const int interval = dice.chance(60) ? 1 : dice.between(2, 3);
        shape.rule = QStringLiteral("RRULE:FREQ=WEEKLY;%1BYDAY=%2")
                         .arg(interval > 1 ? QStringLiteral("INTERVAL=%1;").arg(interval) : QString(),
                              codes(weekdays));
        shape.first = firstOn(base, weekdays);
    } else if (dice.chance(50)) {
        shape.rule = QStringLiteral("RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR");
        shape.first = firstOn(base, {1, 2, 3, 4, 5});
    } else {
        const int interval = dice.between(1, 3);
        shape.rule = interval > 1 ? QStringLiteral("RRULE:FREQ=DAILY;INTERVAL=%1").arg(interval)
                                  : QStringLiteral("RRULE:FREQ=DAILY");
        shape.first = base;
    }
    return shape;
}

Shape withClockHours(Dice& dice, const QDate& base) {
    Shape shape{QStringLiteral("clock hours")};
    shape.years = 3;
    shape.clockParts = true;
    const int firstHour = dice.between(6, 17);
    QList<int> hours{firstHour};
    if (dice.chance(50)) {
        hours.append(std::min(23, firstHour + dice.between(1, 6)));
    }
    const QString minutes = dice.chance(30) ? QStringLiteral(";BYMINUTE=0,30") : QString();
    if (dice.chance(50)) {
        const QList<int> weekdays = someWeekdays(dice, 1, 3);
        shape.rule = QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=%1;BYHOUR=%2%3")
                         .arg(codes(weekdays), numbers(hours), minutes);
        shape.first = firstOn(base, weekdays);
    } else {
        shape.rule =
            QStringLiteral("RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=%1%2").arg(numbers(hours), minutes);
        shape.first = firstOn(base, {1, 2, 3, 4, 5});
    }
    shape.time = QTime(firstHour, 0);
    return shape;
}

Shape ofHours(Dice& dice, const QDate& base) {
    Shape shape{QStringLiteral("hours on weekdays")};
    shape.years = 1;
    shape.subDaily = true;
    const QList<int> steps{1, 2, 3, 4, 6, 8, 12};
    const int step = steps[dice.between(0, int(steps.size()) - 1)];
    const QList<int> weekdays = someWeekdays(dice, 1, 3);
    shape.time = QTime(dice.between(0, 23), 0);
    QString hours;
    if (dice.chance(30)) {
        QList<int> made;
        for (int hour = shape.time.hour() % step; hour < 24; hour += step) {
            if (hour == shape.time.hour() || dice.chance(50)) {
                made.append(hour);
            }
        }
        hours = QStringLiteral(";BYHOUR=") + numbers(made);
    }
    shape.rule =
        QStringLiteral("RRULE:FREQ=HOURLY%1;BYDAY=%2%3")
            .arg(step > 1 ? QStringLiteral(";INTERVAL=%1").arg(step) : QString(), codes(weekdays), hours);
    shape.first = firstOn(base, weekdays);
    return shape;
}

Shape randomShape(Dice& dice) {
    const QDate base = QDate(2024, 1, 1).addDays(dice.between(0, 900));
    const int kind = dice.between(1, 100);
    Shape shape = kind <= 30   ? monthlyByDate(dice, base)
                  : kind <= 48 ? yearlyByDate(dice, base)
                  : kind <= 66 ? byWeekdayPlace(dice, base)
                  : kind <= 80 ? weeklyOrDaily(dice, base)
                  : kind <= 92 ? withClockHours(dice, base)
                               : ofHours(dice, base);
    shape.allDay = !shape.clockParts && !shape.subDaily && dice.chance(35);
    shape.zone = !shape.allDay && dice.chance(30) ? kNewYork : kTokyo;
    if (!shape.clockParts && !shape.subDaily) {
        shape.time = QTime(dice.between(6, 22), dice.chance(50) ? 0 : 30);
    }
    return shape;
}

QDateTime startOf(const Shape& shape) {
    return (shape.allDay ? shape.first.startOfDay(kTokyo) : QDateTime(shape.first, shape.time, shape.zone))
        .toUTC();
}

// How one occurrence moves: as many calendar days and clock time on in the series' zone; onto its day
// (made all-day), or onto a clock time on its day (made timed), in Tokyo.
struct Motion {
    int days = 0;
    int minutes = 0;
    bool toAllDay = false;
    QTime toTime;  // an all-day series made timed

    [[nodiscard]] QDateTime of(const QDateTime& start, bool allDay, const QTimeZone& zone) const {
        const QDateTime wall = start.toTimeZone(allDay ? kTokyo : zone);
        if (toAllDay) {
            return wall.date().addDays(days).startOfDay(kTokyo).toUTC();
        }
        if (allDay) {
            return QDateTime(wall.date().addDays(days), toTime, kTokyo).toUTC();
        }
        const QDateTime naive =
            QDateTime(wall.date(), wall.time(), QTimeZone::utc()).addDays(days).addSecs(minutes * 60);
        return QDateTime(naive.date(), naive.time(), zone).toUTC();
    }
    // Whether a timed occurrence would go to the hour New York's clocks skip once a year (libical and Qt
    // place such times each their own way, and libical the week after too).
    [[nodiscard]] bool intoTheSkippedHour(const QDateTime& start, bool allDay, const QTimeZone& zone) const {
        if (allDay || toAllDay || zone != kNewYork) {
            return false;
        }
        const QDateTime wall = start.toTimeZone(zone);
        return QDateTime(wall.date(), wall.time(), QTimeZone::utc()).addSecs(minutes * 60).time().hour() == 2;
    }
};

QString dayText(qint64 start, const QTimeZone& zone) {
    return QDateTime::fromSecsSinceEpoch(start, zone).toString(QStringLiteral("yyyy-MM-dd ddd HH:mm"));
}

QString setText(const std::set<qint64>& starts, const QTimeZone& zone, int most = 6) {
    QStringList texts;
    for (const qint64 start : starts) {
        if (texts.size() == most) {
            texts.append(QStringLiteral("..."));
            break;
        }
        texts.append(dayText(start, zone));
    }
    return texts.join(QStringLiteral(", "));
}

// The starts in one set and not the other, both ways, for a failure's message.
std::string difference(const std::set<qint64>& expected, const std::set<qint64>& made,
                       const QTimeZone& zone) {
    std::set<qint64> lost;
    std::set<qint64> gained;
    std::set_difference(expected.cbegin(), expected.cend(), made.cbegin(), made.cend(),
                        std::inserter(lost, lost.end()));
    std::set_difference(made.cbegin(), made.cend(), expected.cbegin(), expected.cend(),
                        std::inserter(gained, gained.end()));
    return ("lost: " + setText(lost, zone) + "; gained: " + setText(gained, zone)).toStdString();
}

bool googleTakes(const QStringList& lines) {
    const QString text = lines.join(u'\n');
    return !text.contains(QLatin1String("BYHOUR")) && !text.contains(QLatin1String("BYMINUTE")) &&
           !text.contains(QLatin1String("HOURLY")) && !text.contains(QLatin1String("MINUTELY"));
}

// ---- the family of rules a refusal is checked against

// The moved meetings, as wall times of the moved series' zone.
struct Moved {
    std::set<qint64> starts;
    bool allDay = false;
    QTimeZone zone;
};

// The rules of the old rule's frequency, interval and week start (and its clock parts, made of the moved
// meetings' hours and minutes) with day parts made of the moved meetings and their old days: for rules of
// months and years, BYMONTH of their months or none, and BYMONTHDAY of their days from the start or the end
// of their months, with or without the old days, or none; BYDAY of their weekdays, their weekday places
// from either end (monthly), or none; BYSETPOS of one place (1, 2, -1, -2) or none.
QStringList familyOf(const QString& oldRule, const Moved& moved, const std::set<qint64>& sources,
                     bool sourcesAllDay, const QTimeZone& sourceZone) {
    QStringList head;
    bool monthly = false;
    bool yearly = false;
    bool hours = false;
    bool minutes = false;
    for (const QString& part : oldRule.mid(6).split(u';')) {
        const QString name = part.section(u'=', 0, 0);
        if (name == QLatin1String("FREQ") || name == QLatin1String("INTERVAL") ||
            name == QLatin1String("WKST")) {
            head.append(part);
        }
        monthly = monthly || part == QLatin1String("FREQ=MONTHLY");
        yearly = yearly || part == QLatin1String("FREQ=YEARLY");
        hours = hours || name == QLatin1String("BYHOUR");
        minutes = minutes || name == QLatin1String("BYMINUTE");
    }
    std::set<int> months;
    std::set<int> fromStart;
    std::set<int> fromEnd;
    std::set<int> weekdays;
    std::set<QString> placesFromStart;
    std::set<QString> placesFromEnd;
    std::set<int> hoursMade;
    std::set<int> minutesMade;
    for (const qint64 start : moved.starts) {
        const QDateTime wall = QDateTime::fromSecsSinceEpoch(start, moved.zone);
        const QDate day = wall.date();
        months.insert(day.month());
        fromStart.insert(day.day());
        fromEnd.insert(day.day() - day.daysInMonth() - 1);
        weekdays.insert(day.dayOfWeek());
        placesFromStart.insert(QString::number((day.day() - 1) / 7 + 1) + weekdayCode(day.dayOfWeek()));
        placesFromEnd.insert(QString::number(-((day.daysInMonth() - day.day()) / 7 + 1)) +
                             weekdayCode(day.dayOfWeek()));
        hoursMade.insert(wall.time().hour());
        minutesMade.insert(wall.time().minute());
    }
    std::set<int> oldFromStart;
    std::set<int> oldFromEnd;
    for (const qint64 start : sources) {
        const QDate day = QDateTime::fromSecsSinceEpoch(start, sourcesAllDay ? kTokyo : sourceZone).date();
        oldFromStart.insert(day.day());
        oldFromEnd.insert(day.day() - day.daysInMonth() - 1);
    }
    const auto text = [](const auto& values) {
        QStringList texts;
        for (const auto& value : values) {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QString>) {
                texts.append(value);
            } else {
                texts.append(QString::number(value));
            }
        }
        return texts.join(u',');
    };
    std::set<int> widerFromStart = fromStart;
    widerFromStart.insert(oldFromStart.cbegin(), oldFromStart.cend());
    std::set<int> widerFromEnd = fromEnd;
    widerFromEnd.insert(oldFromEnd.cbegin(), oldFromEnd.cend());

    QStringList clock;
    if (hours && !moved.allDay) {
        clock.append(QStringLiteral("BYHOUR=") + text(hoursMade));
    }
    if (minutes && !moved.allDay) {
        clock.append(QStringLiteral("BYMINUTE=") + text(minutesMade));
    }
    // Rules of days and weeks without days of the month keep to their weekdays.
    QStringList monthOptions{QString()};
    QStringList dayOfMonthOptions{QString()};
    if (monthly || yearly) {
        monthOptions << QStringLiteral("BYMONTH=") + text(months);
        dayOfMonthOptions << QStringLiteral("BYMONTHDAY=") + text(fromStart)
                          << QStringLiteral("BYMONTHDAY=") + text(fromEnd)
                          << QStringLiteral("BYMONTHDAY=") + text(widerFromStart)
                          << QStringLiteral("BYMONTHDAY=") + text(widerFromEnd);
    }
    QStringList weekdayOptions{QString(),
                               QStringLiteral("BYDAY=") + codes({weekdays.cbegin(), weekdays.cend()})};
    if (monthly) {
        weekdayOptions << QStringLiteral("BYDAY=") + text(placesFromStart)
                       << QStringLiteral("BYDAY=") + text(placesFromEnd);
    }
    const QStringList positionOptions{QString(), QStringLiteral("BYSETPOS=1"), QStringLiteral("BYSETPOS=2"),
                                      QStringLiteral("BYSETPOS=-1"), QStringLiteral("BYSETPOS=-2")};
    QStringList family;
    for (const QString& month : monthOptions) {
        for (const QString& dayOfMonth : dayOfMonthOptions) {
            for (const QString& weekday : weekdayOptions) {
                for (const QString& position : positionOptions) {
                    if (!position.isEmpty() && dayOfMonth.isEmpty() && weekday.isEmpty()) {
                        continue;
                    }
                    const bool places = weekday.contains(QRegularExpression("\\d"));
                    if (yearly && month.isEmpty() && (!dayOfMonth.isEmpty() || places)) {
                        continue;  // days of a year without its months: not what a rule of dates means
                    }
                    if (places && !dayOfMonth.isEmpty()) {
                        continue;  // places of weekdays among days of the month: no form of a date's or a
                                   // place's
                    }
                    QStringList parts = head;
                    for (const QString& part : {month, dayOfMonth, weekday, position}) {
                        if (!part.isEmpty()) {
                            parts.append(part);
                        }
                    }
                    parts.append(clock);
                    family.append(QStringLiteral("RRULE:") + parts.join(u';'));
                }
            }
        }
    }
    return family;
}

// A rule of the family that makes just the moved meetings (the first `count` of them for a series that
// ends), over the window; none where none does.
std::optional<QString> ruleSayingIt(const QStringList& family, const Moved& moved, bool ends,
                                    const QDateTime& windowEnd, int quickMonths) {
    const QDateTime first = QDateTime::fromSecsSinceEpoch(*moved.starts.begin(), QTimeZone::utc());
    const QDateTime quickEnd = std::min(windowEnd, first.addMonths(quickMonths));
    const auto within = [](const std::set<qint64>& starts, const QDateTime& end) {
        return std::set<qint64>(starts.begin(), starts.lower_bound(end.toSecsSinceEpoch()));
    };
    for (const QString& rule : family) {
        const QString line = ends ? rule + QStringLiteral(";COUNT=%1").arg(moved.starts.size()) : rule;
        if (SeriesExpansion::startsOf(first, moved.allDay, moved.zone, {line}, first, quickEnd) !=
            within(moved.starts, quickEnd)) {
            continue;
        }
        if (SeriesExpansion::startsOf(first, moved.allDay, moved.zone, {line}, first, windowEnd) ==
            within(moved.starts, windowEnd)) {
            return line;
        }
    }
    return std::nullopt;
}

// Whether the clocks change while the meetings of a rule of hours or their moved places lie (for an
// open-ended one, ever after its start): where they would go is not worked out there.
bool clocksChangeAmongThem(const std::set<qint64>& sources, bool ends, const Shape& shape,
                           const Motion& motion) {
    const QDateTime first = QDateTime::fromSecsSinceEpoch(*sources.begin(), QTimeZone::utc());
    const QDateTime from = std::min(first, motion.of(first, shape.allDay, shape.zone));
    if (!ends) {
        return shape.zone.nextTransition(from).atUtc.isValid();
    }
    const QDateTime last = QDateTime::fromSecsSinceEpoch(*sources.rbegin(), QTimeZone::utc());
    return !shape.zone.transitions(from, std::max(last, motion.of(last, shape.allDay, shape.zone))).isEmpty();
}

// ---- meetings of months and years

QDate dayIn(qint64 start, const QTimeZone& zone) {
    return QDateTime::fromSecsSinceEpoch(start, zone).date();
}

// Where each meeting goes when a rule by a weekday's place (`place`, -1 the last) is dropped on `to`: to
// the place of that day in its own month, at the moved clock time.
std::set<qint64> placedStarts(const std::set<qint64>& sources, int place, const QTimeZone& sourceZone,
                              const QDateTime& to, const QTimeZone& movedZone, bool toAllDay,
                              const std::function<QDateTime(const QDateTime&)>& asFar) {
    const QDate drop = to.toTimeZone(movedZone).date();
    const SeriesPlaces::Place placedOf = SeriesPlaces::nthWeekdayAtMovedClock(
        sourceZone, SeriesPlaces::placeOfDrop(drop, place < 0), drop.dayOfWeek(),
        toAllDay ? SeriesPlaces::dayShown(movedZone) : SeriesPlaces::Place(asFar), movedZone);
    std::set<qint64> placed;
    for (const qint64 start : sources) {
        placed.insert(placedOf(QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc())).toSecsSinceEpoch());
    }
    return placed;
}

std::set<qint64> before(const std::set<qint64>& starts, qint64 end) {
    return {starts.begin(), starts.lower_bound(end)};
}

TEST(SeriesMovesGenerated, EveryWrittenMoveIsExactAndEveryRefusedOneIsNoRules) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const int moves = qEnvironmentVariableIsSet("DAYMOSAIC_SERIES_MOVES")
                          ? qEnvironmentVariableIntValue("DAYMOSAIC_SERIES_MOVES")
                          : 400;
    const unsigned seed = qEnvironmentVariableIsSet("DAYMOSAIC_SERIES_SEED")
                              ? unsigned(qEnvironmentVariableIntValue("DAYMOSAIC_SERIES_SEED"))
                              : 154U;
    Dice dice(seed);
    QMap<QString, std::pair<int, int>> tally;  // each family: written, refused
    int searched = 0;
    int laterHalves = 0;
    int placed = 0;
    int secondMoves = 0;
    int turnsCompared = 0;
    for (int made = 0; made < moves; ++made) {
        const Shape shape = randomShape(dice);
        QStringList lines{shape.rule};
        const int ending = dice.between(1, 4);
        if (ending == 3) {
            lines.first() += QStringLiteral(";COUNT=%1").arg(dice.between(1, 40));
        } else if (ending == 4) {
            const QDate last = shape.first.addDays(dice.between(20, 365 * 4));
            lines.first() +=
                shape.allDay
                    ? QStringLiteral(";UNTIL=") + last.toString(QStringLiteral("yyyyMMdd"))
                    : QStringLiteral(";UNTIL=") + QDateTime(last, QTime(23, 59, 59), QTimeZone::utc())
                                                      .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        }
        const bool ends = ending >= 3;
        const Series series{lines, startOf(shape), shape.allDay, shape.allDay ? kTokyo : shape.zone};
        // libical's zones and Qt's part from 2037 on where the clocks change: New York's stay before it.
        const QDate lastDay = shape.zone == kNewYork && !shape.allDay
                                  ? std::min(shape.first.addYears(shape.years), QDate(2037, 1, 1))
                                  : shape.first.addYears(shape.years);
        const QDateTime windowEnd = lastDay.startOfDay(series.zone).toUTC();
        const std::set<qint64> old = SeriesExpansion::startsOf(series, series.start, windowEnd);
        ASSERT_EQ(old.count(series.start.toSecsSinceEpoch()), 1U) << lines.first().toStdString();

        // The dragged one and how it moves.
        const auto draggedAt =
            std::next(old.begin(), dice.between(0, int(std::min<size_t>(old.size(), 40)) - 1));
        const QDateTime dragged = QDateTime::fromSecsSinceEpoch(*draggedAt, QTimeZone::utc());
        Motion motion;
        const int far = dice.between(1, 100);
        motion.days = far <= 60   ? dice.between(-3, 3)
                      : far <= 85 ? dice.between(-14, 14)
                                  : dice.between(-60, 60);
        if (!shape.allDay && dice.chance(40)) {
            motion.minutes = 15 * dice.between(-96, 96);
        }
        if (!shape.allDay && !shape.subDaily && dice.chance(8)) {
            motion.toAllDay = true;
            motion.minutes = 0;
        }
        if (shape.allDay) {
            motion.toTime = dice.chance(15) ? QTime(dice.between(7, 20), 0) : QTime();
        }
        const bool toAllDay = shape.allDay ? !motion.toTime.isValid() : motion.toAllDay;
        const QDateTime to = motion.of(dragged, shape.allDay, shape.zone);
        if (to == dragged && toAllDay == shape.allDay) {
            continue;  // nothing moved
        }
        const QTimeZone movedZone = toAllDay || shape.allDay ? kTokyo : shape.zone;
        const QString what =
            QStringLiteral("%1 from %2 (%3), %4 moved to %5")
                .arg(lines.first(), dayText(series.start.toSecsSinceEpoch(), series.zone),
                     shape.allDay ? QStringLiteral("all day") : QString::fromUtf8(shape.zone.id()),
                     dayText(dragged.toSecsSinceEpoch(), series.zone),
                     dayText(to.toSecsSinceEpoch(), movedZone) + (toAllDay ? " all day" : ""));
        SCOPED_TRACE(what.toStdString());

        if (std::any_of(old.cbegin(), old.cend(), [&](qint64 start) {
                return motion.intoTheSkippedHour(QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc()),
                                                 shape.allDay, shape.zone);
            })) {
            continue;
        }
        std::set<qint64> expected;
        for (const qint64 start : old) {
            expected.insert(
                motion.of(QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc()), shape.allDay, shape.zone)
                    .toSecsSinceEpoch());
        }
        const QDateTime movedEnd = motion.of(windowEnd, shape.allDay, shape.zone);
        const auto asFar = [&](const QDateTime& start) { return motion.of(start, shape.allDay, shape.zone); };

        // A series of months stays one: where every meeting as far on would put more into a month (year)
        // than any held, a rule by a weekday's place dropped within its month goes to that place in every
        // month, and any other move is refused.
        const bool ofYears = shape.rule.contains(QLatin1String("FREQ=YEARLY"));
        const bool ofMonths = ofYears || shape.rule.contains(QLatin1String("FREQ=MONTHLY"));
        const auto crowds = [&](const std::set<qint64>& sources, const std::set<qint64>& moved) {
            return ofMonths && SeriesPlaces::mostInAPeriod(moved, movedZone, ofYears) >
                                   SeriesPlaces::mostInAPeriod(sources, series.zone, ofYears);
        };
        const QDate draggedDay = dayIn(dragged.toSecsSinceEpoch(), series.zone);
        const QDate dropDay = dayIn(to.toSecsSinceEpoch(), movedZone);
        const bool placeable =
            shape.place != 0 && draggedDay.year() == dropDay.year() && draggedDay.month() == dropDay.month();
        // The meetings of the window as the move is to place them: none where it is to be refused.
        const auto wantedOf = [&](const std::set<qint64>& sources,
                                  const std::set<qint64>& moved) -> std::optional<std::set<qint64>> {
            if (!crowds(sources, moved)) {
                return moved;
            }
            if (!placeable) {
                return std::nullopt;
            }
            return placedStarts(sources, shape.place, series.zone, to, movedZone, toAllDay, asFar);
        };
        std::optional<std::set<qint64>> wanted = wantedOf(old, expected);
        // A month (year) past the window may be the one that would hold two: over a turn of the calendar.
        const auto overATurn = [&] {
            const std::set<qint64> turn =
                SeriesExpansion::startsOf(series, series.start, series.start.addYears(400));
            std::set<qint64> turnMoved;
            for (const qint64 start : turn) {
                turnMoved.insert(
                    asFar(QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc())).toSecsSinceEpoch());
            }
            return crowds(turn, turnMoved);
        };
        // Compared short of the window's end, where a meeting may go to a place past it.
        const qint64 cut = std::min(windowEnd, movedEnd).addDays(-40).toSecsSinceEpoch();

        const std::optional<Series> result = checkedMovedSeries(series, dragged, to, toAllDay, kTokyo);
        if (result) {
            ++tally[shape.family].first;
            if (wanted == expected && ofMonths && !ends && result->movedToPlace && overATurn()) {
                wanted = placeable ? std::optional(placedStarts(old, shape.place, series.zone, to, movedZone,
                                                                toAllDay, asFar))
                                   : std::nullopt;
            }
            if (!wanted) {
                ADD_FAILURE() << "written, though a month would hold more meetings than any held: "
                              << result->lines.join(u' ').toStdString();
                continue;
            }
            placed += *wanted != expected ? 1 : 0;
            const std::set<qint64> now = SeriesExpansion::startsOf(
                *result, QDateTime::fromSecsSinceEpoch(*expected.begin()).addDays(-40), movedEnd);
            EXPECT_EQ(before(now, cut), before(*wanted, cut))
                << result->lines.join(u' ').toStdString() << "\n"
                << difference(before(*wanted, cut), before(now, cut), movedZone);
            EXPECT_EQ(now.count(to.toSecsSinceEpoch()), 1U) << "the dragged one where it was dropped";
            if (ofMonths) {
                EXPECT_LE(SeriesPlaces::mostInAPeriod(before(now, cut), movedZone, ofYears),
                          SeriesPlaces::mostInAPeriod(old, series.zone, ofYears))
                    << "no month holds more meetings than any held: "
                    << result->lines.join(u' ').toStdString();
            }
            if (googleTakes(result->lines) && now == expected) {
                EXPECT_EQ(SeriesExpansion::googleStartsOf(*result, movedEnd), now)
                    << "as Google expands " << result->lines.join(u' ').toStdString();
            }
            if (ofMonths && !ends && series.zone == kTokyo && dice.chance(6)) {
                // An open-ended rule of months or years over a whole turn of the calendar, as libical
                // expands it, where the check that wrote it walked fewer years (in Tokyo: past 2037 the
                // clocks libical and Qt read for New York part).
                ++turnsCompared;
                const QDateTime turnEnd = series.start.addYears(400);
                const std::set<qint64> turn = SeriesExpansion::startsOf(series, series.start, turnEnd);
                std::set<qint64> turnMoved;
                for (const qint64 start : turn) {
                    turnMoved.insert(
                        asFar(QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc())).toSecsSinceEpoch());
                }
                const std::optional<std::set<qint64>> turnWanted = wantedOf(turn, turnMoved);
                ASSERT_TRUE(turnWanted) << "written, though a month would hold more meetings than any held: "
                                        << result->lines.join(u' ').toStdString();
                const qint64 turnCut = std::min(turnEnd, asFar(turnEnd)).addDays(-40).toSecsSinceEpoch();
                const std::set<qint64> turnNow = SeriesExpansion::startsOf(
                    *result, QDateTime::fromSecsSinceEpoch(*turnMoved.begin()).addDays(-40), turnEnd);
                EXPECT_EQ(before(turnNow, turnCut), before(*turnWanted, turnCut))
                    << "over a turn of the calendar: " << result->lines.join(u' ').toStdString() << "\n"
                    << difference(before(*turnWanted, turnCut), before(turnNow, turnCut), movedZone);
            }
            if (!shape.subDaily && dice.chance(25)) {
                // The later half from the dragged one.
                ++laterHalves;
                const Split split{series.lines, series.start, shape.allDay, series.zone,
                                  dragged,      to,           toAllDay};
                const std::set<qint64> laterOld(old.lower_bound(dragged.toSecsSinceEpoch()), old.end());
                std::set<qint64> laterMoved;
                for (const qint64 start : laterOld) {
                    laterMoved.insert(
                        asFar(QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc())).toSecsSinceEpoch());
                }
                const std::optional<std::set<qint64>> laterWanted = wantedOf(laterOld, laterMoved);
                try {
                    const Series later = movedLaterHalf(split);
                    const std::set<qint64> laterNow = SeriesExpansion::startsOf(later, later.start, movedEnd);
                    if (!laterWanted) {
                        ADD_FAILURE()
                            << "the later half written, though a month would hold more than any held: "
                            << later.lines.join(u' ').toStdString();
                    } else if (!ofMonths || ends || !later.movedToPlace || *laterWanted != laterMoved) {
                        EXPECT_EQ(before(laterNow, cut), before(*laterWanted, cut))
                            << later.lines.join(u' ').toStdString();
                    }
                } catch (const SeriesMoveRefusal& refusal) {
                    EXPECT_FALSE(laterWanted) << "the later half refused: " << refusal.what();
                }
            }
            if (!shape.subDaily && motion.minutes == 0 && toAllDay == shape.allDay && *wanted == expected &&
                dice.chance(30)) {
                // On by a few more days from the series written, every meeting as far on: written wherever
                // the move in one step is.
                ++secondMoves;
                int more = dice.between(-3, 2);
                more += more >= 0 ? 1 : 0;
                const auto dayOn = [&](const QDateTime& start) {
                    const QDateTime wall = start.toTimeZone(movedZone);
                    return QDateTime(wall.date().addDays(more), wall.time(), movedZone).toUTC();
                };
                const std::optional<Series> second =
                    checkedMovedSeries(*result, to, dayOn(to), toAllDay, kTokyo);
                const std::optional<Series> inOneStep =
                    checkedMovedSeries(series, dragged, dayOn(to), toAllDay, kTokyo);
                // (Where the move in one step goes to a weekday's place, the drop from the form written may
                // be one into another month.)
                if (inOneStep && !inOneStep->movedToPlace) {
                    EXPECT_TRUE(second)
                        << "from " << result->lines.join(u' ').toStdString() << " " << more
                        << " days on; in one step " << inOneStep->lines.join(u' ').toStdString();
                }
                if (second && inOneStep && !second->movedToPlace && !inOneStep->movedToPlace) {
                    const QDateTime end = dayOn(movedEnd);
                    EXPECT_EQ(SeriesExpansion::startsOf(*second, second->start, end),
                              SeriesExpansion::startsOf(*inOneStep, inOneStep->start, end))
                        << second->lines.join(u' ').toStdString() << " / "
                        << inOneStep->lines.join(u' ').toStdString();
                }
            }
            continue;
        }
        ++tally[shape.family].second;
        MoveRefusalReason why;
        try {
            (void)movedOrRefused(series, dragged, to, toAllDay, kTokyo);
            ADD_FAILURE() << "refused, then written";
        } catch (const SeriesMoveRefusal& refusal) {
            why = refusal.reason();
        }
        if (!wanted || why.kind == MoveRefusalReason::Kind::crowded) {
            // The month (year) it names would hold more meetings than any held, as libical expands the
            // series moved, and the move is one no place says.
            ASSERT_EQ(why.kind, MoveRefusalReason::Kind::crowded) << "a month would hold more than any held";
            const Exactness::Crowding& crowding = why.crowding;
            const QDate periodEnd =
                crowding.ofYears ? crowding.period.addYears(1) : crowding.period.addMonths(1);
            const std::set<qint64> upTo = SeriesExpansion::startsOf(
                series, series.start, periodEnd.addMonths(3).startOfDay(series.zone));
            std::set<qint64> upToMoved;
            for (const qint64 start : upTo) {
                upToMoved.insert(
                    asFar(QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc())).toSecsSinceEpoch());
            }
            const std::map<qint64, int> counts =
                SeriesPlaces::meetingsPerPeriod(upToMoved, movedZone, ofYears);
            const qint64 named =
                ofYears ? crowding.period.year() : crowding.period.year() * 12 + crowding.period.month() - 1;
            EXPECT_GT(counts.count(named) ? counts.at(named) : 0,
                      SeriesPlaces::mostInAPeriod(upTo, series.zone, ofYears))
                << crowding.period.toString(Qt::ISODate).toStdString();
            EXPECT_FALSE(placeable) << "a weekday's place dropped within its month is written";
            continue;
        }
        if (shape.subDaily &&
            clocksChangeAmongThem(
                ends ? SeriesExpansion::startsOf(series, series.start, windowEnd.addYears(5)) : old, ends,
                shape, motion)) {
            continue;
        }
        if (searched >= kRefusalsSearched) {
            continue;
        }
        ++searched;
        // Over the whole series where it ends, else over its window; an open-ended rule of months or years
        // over a turn of the calendar, as the check that writes does (the third Monday of February moved
        // 17 days is a Thursday from 4 to 10 March but in a leap year whose February begins on a Monday,
        // 2044 the next). Past 2037 libical's and Qt's zones may part by an hour: a rule then seems to say
        // fewer moves, never more.
        const QDateTime searchEnd = !ends && ofMonths ? series.start.addYears(400) : windowEnd;
        const std::set<qint64> sources =
            ends ? SeriesExpansion::startsOf(series, series.start, searchEnd.addYears(10))
                 : SeriesExpansion::startsOf(series, series.start, searchEnd);
        if (ends && SeriesExpansion::startsOf(series, series.start, series.start.addYears(100)).size() !=
                        sources.size()) {
            continue;  // a series that ends past where the zones agree: its COUNT is not what is searched
        }
        Moved moved{{}, toAllDay, movedZone};
        for (const qint64 start : sources) {
            moved.starts.insert(
                motion.of(QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc()), shape.allDay, shape.zone)
                    .toSecsSinceEpoch());
        }
        const std::optional<QString> saying =
            ruleSayingIt(familyOf(shape.rule, moved, sources, shape.allDay, series.zone), moved, ends,
                         motion.of(searchEnd, shape.allDay, shape.zone), shape.years > 4 ? 15 : 2);
        EXPECT_FALSE(saying) << "refused, though " << saying.value_or(QString()).toStdString() << " says it";
    }
    int written = 0;
    int refused = 0;
    for (auto it = tally.cbegin(); it != tally.cend(); ++it) {
        std::cout << "  " << it.key().toStdString() << ": " << it.value().first << " written, "
                  << it.value().second << " refused\n";
        written += it.value().first;
        refused += it.value().second;
    }
    std::cout << "  " << written << " written (" << placed << " to a weekday's place), " << refused
              << " refused (" << searched << " searched for a rule), " << laterHalves << " later halves, "
              << secondMoves << " moved on again, " << turnsCompared
              << " compared over a turn of the calendar\n";
    EXPECT_GT(written, moves / 2);
    EXPECT_GT(refused, moves / 50);
}

}  // namespace

}  // namespace series_moves_generated_test
