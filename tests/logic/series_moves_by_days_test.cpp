// Repeating events by weekday place (the 3rd Saturday, the last Friday, Outlook's weekday with
// BYSETPOS; monthly, and yearly with BYMONTH) and weekly ones of several days every few weeks, dragged
// from one occurrence by days with "All events": the series written makes exactly the old occurrences,
// each as many days on, in every month and year (a month whose moved day lies past its end may have
// none), as libical and the fake Google server expand it; the dragged one is where it was dropped; the
// same series results whichever occurrence was dragged; an excluded occurrence stays excluded and one of
// its own finds its moved place. A drop no rule of one line can say is refused.
#include "logic/series_rule_move.h"
#include "support/fake_google_recurrence.h"
#include "support/locale_scopes.h"
#include "support/series_expansion.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <libical/ical.h>

#include <set>

namespace series_moves_by_days_test {

namespace {

using namespace SeriesRules;

const QTimeZone kTokyo("Asia/Tokyo");
const char* const kCodes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

QString code(int weekday) {
    return QString::fromLatin1(kCodes[weekday - 1]);
}

// The `place`-th `weekday` of a month (from its end where negative).
QDate placeIn(int year, int month, int place, int weekday) {
    const QDate first(year, month, 1);
    if (place > 0) {
        return first.addDays((weekday - first.dayOfWeek() + 7) % 7 + 7 * (place - 1));
    }
    const QDate last(year, month, first.daysInMonth());
    return last.addDays(-((last.dayOfWeek() - weekday + 7) % 7) + 7 * (place + 1));
}

QDateTime startOn(const QDate& day, bool allDay) {
    return (allDay ? day.startOfDay(kTokyo) : QDateTime(day, QTime(19, 30), kTokyo)).toUTC();
}

QDateTime daysOn(const QDateTime& start, int days) {
    const QDateTime wall = start.toTimeZone(kTokyo);
    return QDateTime(wall.date().addDays(days), wall.time(), kTokyo).toUTC();
}

// The occurrences as the fake Google server expands the lines, from `first` up to `before`.
std::set<qint64> googleStarts(const Series& series, const QDateTime& before) {
    QString why;
    const std::optional<fake_google::Recurrence> recurrence =
        fake_google::Recurrence::parse(QJsonArray::fromStringList(series.lines), &why);
    EXPECT_TRUE(recurrence) << why.toStdString();
    std::set<qint64> starts;
    for (const fake_google::Occurrence& occurrence :
         recurrence ? recurrence->occurrences(series.start, series.allDay, series.zone, before)
                    : QList<fake_google::Occurrence>()) {
        starts.insert(occurrence.instant.toSecsSinceEpoch());
    }
    return starts;
}

std::set<qint64> before(const std::set<qint64>& starts, const QDateTime& end) {
    return {starts.begin(), starts.lower_bound(end.toSecsSinceEpoch())};
}

QString dayText(qint64 start) {
    return QDateTime::fromSecsSinceEpoch(start, kTokyo).toString(QStringLiteral("yyyy-MM-dd ddd"));
}

// One drag of a series by weekday place.
struct PlaceCase {
    bool yearly = false;
    bool outlook = false;  // "BYDAY=SA;BYSETPOS=3" rather than "BYDAY=3SA"
    int place = 0;
    int weekday = 0;
    int days = 0;
    int draggedMonth = 1;  // the month (of 2025) of the occurrence dragged
    bool allDay = false;
    enum class End { none, count, until } end = End::none;

    [[nodiscard]] QString rule() const {
        QString text = yearly ? QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=%1;").arg(draggedMonth)
                              : QStringLiteral("RRULE:FREQ=MONTHLY;");
        text += outlook ? QStringLiteral("BYDAY=%1;BYSETPOS=%2").arg(code(weekday)).arg(place)
                        : QStringLiteral("BYDAY=%1%2").arg(place).arg(code(weekday));
        if (end == End::count) {
            return text + QStringLiteral(";COUNT=36");
        }
        if (end == End::until) {
            return text +
                   (allDay ? QStringLiteral(";UNTIL=20251231") : QStringLiteral(";UNTIL=20251231T235959Z"));
        }
        return text;
    }
};

// The series of a case: monthly from January 2023 with March 2023 excluded, its occurrence of the dragged
// month of 2024 dragged; yearly from 2016 with 2018 excluded, its occurrence of 2020 dragged. And its
// occurrence `later` months (years) after the dragged one.
struct PlaceSeries {
    Series series;
    QDateTime dragged;
    QDateTime other;
};

PlaceSeries placeSeries(const PlaceCase& c, int later) {
    const int firstYear = c.yearly ? 2016 : 2023;
    const QDate first = placeIn(firstYear, c.yearly ? c.draggedMonth : 1, c.place, c.weekday);
    const QDate excluded =
        placeIn(firstYear + (c.yearly ? 2 : 0), c.yearly ? c.draggedMonth : 3, c.place, c.weekday);
    const QString exdate = c.allDay ? "EXDATE;VALUE=DATE:" + excluded.toString("yyyyMMdd")
                                    : "EXDATE;TZID=Asia/Tokyo:" + excluded.toString("yyyyMMdd") + "T193000";
    const QDate dragged = placeIn(c.yearly ? 2020 : 2024, c.draggedMonth, c.place, c.weekday);
    const QDate otherMonth = c.yearly ? QDate(2020 + later, c.draggedMonth, 1) : dragged.addMonths(later);
    const QDate other = placeIn(otherMonth.year(), otherMonth.month(), c.place, c.weekday);
    return {{{c.rule(), exdate}, startOn(first, c.allDay), c.allDay, kTokyo},
            startOn(dragged, c.allDay),
            startOn(other, c.allDay)};
}

// Whether the days moved keep each occurrence within a month whose number a rule of some months can move
// with them: for such a rule, all of its occurrences must go into the same month of theirs.
bool oneMonthShift(const std::set<qint64>& old, int days) {
    std::set<int> shifts;
    for (const qint64 start : old) {
        const QDate was = QDateTime::fromSecsSinceEpoch(start, kTokyo).date();
        const QDate now = was.addDays(days);
        shifts.insert((now.year() - was.year()) * 12 + now.month() - was.month());
    }
    return shifts.size() == 1;
}

// Monthly rules by each place (1st to 4th and last) of each weekday, and yearly ones by month, dragged from
// an occurrence of each month three days either way and a week, as Google and Outlook write them, timed
// and all-day, open-ended, with COUNT or with UNTIL, with an excluded occurrence.
TEST(SeriesMovesByDays, AWeekdayPlaceMovesEveryOccurrenceAsManyDays) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const QRegularExpression fifthPlace(QStringLiteral("[;=,][+-]?5[A-Z]{2}|BYSETPOS=[+-]?5\\b"));
    QList<PlaceCase> cases;
    int index = 0;
    for (const bool yearly : {false, true}) {
        for (const int place : {1, 2, 3, 4, -1}) {
            for (const int days : {-7, -3, -2, -1, 1, 2, 3, 7}) {
                // Every weekday and month in turn over the places and days, not all of their products.
                for (int turn = 0; turn < (yearly ? 1 : 2); ++turn, ++index) {
                    PlaceCase c;
                    c.yearly = yearly;
                    c.place = place;
                    c.days = days;
                    c.weekday = index % 7 + 1;
                    c.draggedMonth = (index * 5) % 12 + 1;
                    c.outlook = index % 3 == 1;
                    c.allDay = index % 2 == 1;
                    c.end = index % 4 == 2   ? PlaceCase::End::count
                            : index % 4 == 3 ? PlaceCase::End::until
                                             : PlaceCase::End::none;
                    cases.append(c);
                }
            }
        }
    }
    // The 4th Thursday dragged a week later onto the month's last (fifth) Thursday, 30 May 2024.
    cases.append({false, false, 4, 4, 7, 5, false, PlaceCase::End::count});

    const QDateTime end = startOn(QDate(2027, 1, 1), false);
    int moved = 0;
    int refused = 0;
    for (const PlaceCase& c : cases) {
        const PlaceSeries made = placeSeries(c, 3);
        const Series& series = made.series;
        SCOPED_TRACE(
            QStringLiteral("%1 %2, %3 dragged %4 days")
                .arg(c.rule(), c.allDay ? "all-day" : "19:30", dayText(made.dragged.toSecsSinceEpoch()))
                .arg(c.days)
                .toStdString());
        const std::set<qint64> old = SeriesExpansion::startsOf(series, series.start, end.addDays(14));
        ASSERT_GT(old.size(), 6U);
        const QDateTime to = daysOn(made.dragged, c.days);
        const std::optional<Series> result = checkedMovedSeries(series, made.dragged, to, c.allDay, kTokyo);

        // Where a week later lands on the month's last such weekday, each month's last such weekday.
        const QDate toDay = to.toTimeZone(kTokyo).date();
        const bool ontoLast = c.days >= 7 && toDay.addDays(7).month() != toDay.month();
        const bool pastThe28th = c.place == 4 && c.days >= 7;
        if (pastThe28th) {
            if (!ontoLast) {
                EXPECT_FALSE(result) << "days past the 31st";
                ++refused;
                continue;
            }
            ASSERT_TRUE(result);
            std::set<qint64> lastOnes;
            for (const qint64 start : old) {
                const QDate was = QDateTime::fromSecsSinceEpoch(start, kTokyo).date();
                lastOnes.insert(startOn(placeIn(was.year(), was.month(), -1, toDay.dayOfWeek()), c.allDay)
                                    .toSecsSinceEpoch());
            }
            EXPECT_EQ(SeriesExpansion::startsOf(*result, series.start.addDays(-7), end),
                      before(lastOnes, end));
            ++moved;
            continue;
        }
        if (c.yearly && !oneMonthShift(old, c.days)) {
            EXPECT_FALSE(result) << "no month of a yearly rule holds every moved day";
            ++refused;
            continue;
        }
        ASSERT_TRUE(result);
        ++moved;
        EXPECT_FALSE(fifthPlace.match(result->lines.join(u'\n')).hasMatch())
            << result->lines.join(u' ').toStdString();

        // Each occurrence as many days on; only one whose moved day lies past the 28th of its month, in
        // the next month, may be missing.
        std::set<qint64> expected;
        for (const qint64 start : old) {
            expected.insert(daysOn(QDateTime::fromSecsSinceEpoch(start, Qt::UTC), c.days).toSecsSinceEpoch());
        }
        const std::set<qint64> now = SeriesExpansion::startsOf(*result, series.start.addDays(-7), end);
        for (const qint64 start : before(now, end)) {
            EXPECT_EQ(expected.count(start), 1U)
                << "not where the user put one: " << dayText(start).toStdString();
        }
        for (const qint64 start : old) {
            const QDate was = QDateTime::fromSecsSinceEpoch(start, kTokyo).date();
            const qint64 place =
                daysOn(QDateTime::fromSecsSinceEpoch(start, Qt::UTC), c.days).toSecsSinceEpoch();
            if (place < end.toSecsSinceEpoch() && now.count(place) == 0) {
                EXPECT_TRUE(was.day() + c.days > 28 && was.addDays(c.days).month() != was.month())
                    << "lost: " << dayText(place).toStdString();
            }
        }
        EXPECT_EQ(before(googleStarts(*result, end), end), before(now, end)) << "as Google expands it";

        // The dragged one where it was dropped, the excluded one still excluded, one of its own at its
        // moved place.
        EXPECT_EQ(now.count(to.toSecsSinceEpoch()), 1U);
        const QDateTime otherTo = daysOn(made.other, c.days);
        const bool otherKept = now.count(otherTo.toSecsSinceEpoch()) == 1;
        const QList<MovedPlace> places = placesInMovedSeries(series, *result, {made.dragged, made.other});
        EXPECT_EQ(places[0], (MovedPlace{MovedPlace::Kind::placed, to}));
        EXPECT_EQ(places[1], (otherKept ? MovedPlace{MovedPlace::Kind::placed, otherTo}
                                        : MovedPlace{MovedPlace::Kind::gone, {}}));

        // The same series whichever occurrence was dragged.
        if (otherKept) {
            const std::optional<Series> fromOther =
                checkedMovedSeries(series, made.other, otherTo, c.allDay, kTokyo);
            ASSERT_TRUE(fromOther);
            EXPECT_EQ(fromOther->lines, result->lines);
            EXPECT_EQ(fromOther->start, result->start);
        }
    }
    EXPECT_GT(moved, 100);
    EXPECT_GT(refused, 4);

    // The 3rd Saturday of December 2026 (the 19th) dropped on Thursday the 31st, 12 days later.
    const Series thirdSaturday{
        {"RRULE:FREQ=MONTHLY;BYDAY=3SA"}, startOn(QDate(2026, 1, 17), true), true, kTokyo};
    const std::optional<Series> lastThursday = checkedMovedSeries(
        thirdSaturday, startOn(QDate(2026, 12, 19), true), startOn(QDate(2026, 12, 31), true), true, kTokyo);
    ASSERT_TRUE(lastThursday);
    EXPECT_EQ(lastThursday->lines, QStringList{"RRULE:FREQ=MONTHLY;BYDAY=-1TH"});
    EXPECT_EQ(lastThursday->start, startOn(QDate(2026, 1, 29), true));
}

// Every weekly rule of two days every two weeks (of three days, every three weeks), started on either day,
// dragged by each number of days up to six either way: never refused, and the series written makes every
// old occurrence as many days on, as the local store, libical itself and the fake Google server read it.
TEST(SeriesMovesByDays, AWeeklyRuleEveryFewWeeksMovesByAnyNumberOfDays) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const QDate monday(2024, 3, 4);
    const QDateTime end = startOn(QDate(2024, 7, 1), false);
    struct WeeklyCase {
        QList<int> weekdays;
        int interval;
    };
    QList<WeeklyCase> rules;
    for (int a = 1; a <= 7; ++a) {
        for (int b = a + 1; b <= 7; ++b) {
            rules.append({{a, b}, 2});
        }
    }
    rules.append({{2, 6}, 3});
    rules.append({{1, 3, 5}, 3});
    rules.append({{2, 4, 7}, 2});
    int moves = 0;
    for (const WeeklyCase& rule : rules) {
        QStringList codes;
        for (const int weekday : rule.weekdays) {
            codes.append(code(weekday));
        }
        const QString line =
            QStringLiteral("RRULE:FREQ=WEEKLY;INTERVAL=%1;BYDAY=%2").arg(rule.interval).arg(codes.join(u','));
        for (const int firstDay : {rule.weekdays.first(), rule.weekdays.last()}) {
            const Series series{{line}, startOn(monday.addDays(firstDay - 1), false), false, kTokyo};
            const std::set<qint64> old = SeriesExpansion::startsOf(series, series.start, end.addDays(14));
            const QDateTime dragged = QDateTime::fromSecsSinceEpoch(*std::next(old.begin(), 3), Qt::UTC);
            for (int days = -6; days <= 6; ++days) {
                if (days == 0) {
                    continue;
                }
                SCOPED_TRACE(QStringLiteral("%1 from %2, dragged %3 days")
                                 .arg(line, dayText(series.start.toSecsSinceEpoch()))
                                 .arg(days)
                                 .toStdString());
                ++moves;
                const std::optional<Series> result =
                    checkedMovedSeries(series, dragged, daysOn(dragged, days), false, kTokyo);
                ASSERT_TRUE(result) << "a rule with its week start moved says it";
                std::set<qint64> expected;
                for (const qint64 start : old) {
                    expected.insert(
                        daysOn(QDateTime::fromSecsSinceEpoch(start, Qt::UTC), days).toSecsSinceEpoch());
                }
                EXPECT_EQ(before(SeriesExpansion::startsOf(*result), end), before(expected, end))
                    << "the local store";
                EXPECT_EQ(before(googleStarts(*result, end), end), before(expected, end)) << "Google";

                // libical's own walk of the written rule, as other programs that use it read the file.
                icalrecur_iterator* walk = icalrecur_iterator_new(
                    icalrecurrencetype_from_string(result->lines.first().mid(6).toUtf8().constData()),
                    icaltime_from_timet_with_zone(result->start.toSecsSinceEpoch(), 0,
                                                  icaltimezone_get_builtin_timezone("Asia/Tokyo")));
                std::set<qint64> walked;
                for (icaltimetype next = icalrecur_iterator_next(walk); !icaltime_is_null_time(next);
                     next = icalrecur_iterator_next(walk)) {
                    const QDateTime start(QDate(next.year, next.month, next.day),
                                          QTime(next.hour, next.minute, next.second), kTokyo);
                    if (end <= start) {
                        break;
                    }
                    walked.insert(start.toSecsSinceEpoch());
                }
                icalrecur_iterator_free(walk);
                EXPECT_EQ(walked, before(expected, end)) << "libical's walk";
            }
        }
    }
    EXPECT_GT(moves, 500);
}

}  // namespace

}  // namespace series_moves_by_days_test
