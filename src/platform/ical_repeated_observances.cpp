#include "platform/ical_repeated_observances.h"

#include "platform/ical_zones.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// The dates of a year an observance may change the offset on, by month and day: 12 places of 31 days,
// some of which no month has.
constexpr int kYearPlaces = 12 * 31;
using ChangeDays = std::bitset<kYearPlaces>;

// How many places around its dates a set's changes must be free of other observances' changes. An offset
// of less than a day moves a change's instant by less than a day either way, so two changes at one
// instant lie within two days of each other; past the end of February that is five places. The rest is
// room for a day that a month lacks, which libical may read into the next.
constexpr int kPlacesApart = 8;
constexpr int kMostOffset = 86400;

// How many days around its dates a set's changes must be free of other observances' changes, in a zone
// whose offsets lie within `mostOffset` of UTC: a change's instant lies within that offset of its
// wall-clock time, so changes of two observances can come at one instant, or swap places in libical's
// reading of the wall-clock times around them, only within four times that of each other. One day more
// for the day a time of day spans, one for a leap day.
int daysApart(int mostOffset) {
    return (4 * mostOffset + 86399) / 86400 + 2;
}

ChangeDays everyDay() {
    ChangeDays days;
    days.set();
    return days;
}

bool isDayOfYear(int month, int day) {
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

int yearPlace(int month, int day) {
    return (month - 1) * 31 + day - 1;
}

ChangeDays widenedDays(const ChangeDays& days, int places) {
    ChangeDays wide = days;
    for (int place = 0; place < kYearPlaces; ++place) {
        if (days.test(size_t(place))) {
            for (int step = -places; step <= places; ++step) {
                wide.set(size_t((place + step + kYearPlaces) % kYearPlaces));
            }
        }
    }
    return wide;
}

// The dates within `days` of the dates of `dates`, counted in the days of a leap year (a day that a month
// lacks counts as one of the next month, as libical may read it).
ChangeDays withinDaysOf(const ChangeDays& dates, int days) {
    constexpr std::array<int, 12> kDaysBefore{0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
    constexpr int kYearDays = 366;
    const auto dayOfYear = [&](int place) { return kDaysBefore[size_t(place / 31)] + place % 31; };
    ChangeDays near;
    for (int date = 0; date < kYearPlaces; ++date) {
        if (!dates.test(size_t(date))) {
            continue;
        }
        for (int place = 0; place < kYearPlaces; ++place) {
            const int apart = std::abs(dayOfYear(place) - dayOfYear(date)) % kYearDays;
            if (std::min(apart, kYearDays - apart) <= days) {
                near.set(size_t(place));
            }
        }
    }
    return near;
}

bool listEnds(short value) {
    return value == ICAL_RECURRENCE_ARRAY_MAX;
}

// The dates a rule may change the offset on: its months (BYMONTH, else the onset's), on every day of
// them when BYDAY or BYMONTHDAY picks the days, else on the onset's day. Any other rule may change it on
// any day.
ChangeDays daysOfRule(const icalrecurrencetype& rule, const icaltimetype& onset) {
    if (rule.freq != ICAL_YEARLY_RECURRENCE || !listEnds(rule.by_week_no[0]) ||
        !listEnds(rule.by_year_day[0])) {
        return everyDay();
    }
    const bool daysPicked = !listEnds(rule.by_day[0]) || !listEnds(rule.by_month_day[0]);
    // Days of the month written as such (BYMONTHDAY alone, from the month's start) are those days only.
    std::vector<int> monthDays;
    for (int index = 0;
         listEnds(rule.by_day[0]) && index < ICAL_BY_MONTHDAY_SIZE && !listEnds(rule.by_month_day[index]);
         ++index) {
        monthDays.push_back(rule.by_month_day[index]);
    }
    const bool daysWritten = !monthDays.empty() && std::all_of(monthDays.begin(), monthDays.end(),
                                                               [](int day) { return day >= 1 && day <= 31; });
    std::vector<int> months;
    for (int index = 0; index < ICAL_BY_MONTH_SIZE && !listEnds(rule.by_month[index]); ++index) {
        months.push_back(rule.by_month[index]);
    }
    if (months.empty()) {
        if (daysPicked) {
            return everyDay();
        }
        months.push_back(onset.month);
    }
    ChangeDays days;
    for (const int month : months) {
        if (!isDayOfYear(month, onset.day)) {
            return everyDay();
        }
        if (daysWritten) {
            for (const int day : monthDays) {
                days.set(size_t(yearPlace(month, day)));
            }
            continue;
        }
        for (int day = daysPicked ? 1 : onset.day; day <= (daysPicked ? 31 : onset.day); ++day) {
            days.set(size_t(yearPlace(month, day)));
        }
    }
    return days;
}

// Whether a yearly rule picks weekdays within the months it lists (BYMONTH with BYDAY, as zones' rules
// do), one of them the onset's: it changes the offset on the same dates whatever day of those months it
// begins on, and each of those months may hold a change.
bool picksDaysOfMonthsWith(const icalrecurrencetype& rule, int onsetMonth) {
    if (!listEnds(rule.by_week_no[0]) || !listEnds(rule.by_year_day[0]) || listEnds(rule.by_day[0])) {
        return false;
    }
    for (int index = 0; index < ICAL_BY_MONTH_SIZE && !listEnds(rule.by_month[index]); ++index) {
        if (rule.by_month[index] == onsetMonth) {
            return true;
        }
    }
    return false;
}

// What libical makes of one observance for this purpose: the dates it may change the offset on, and,
// for one of a single yearly rule with no end, what it is known again by among others alike but for the
// onset's year (and, where the rule picks its own days, the onset's day).
struct ObservanceShape {
    icalcomponent* observance = nullptr;
    ChangeDays days;
    QByteArray likeness;  // empty: not one of a set
    int onsetDate = 0;    // yyyymmdd
    icalproperty* rule = nullptr;
    int mostOffset = 0;  // the greatest offset it changes from or to, either way from UTC
};

QByteArray observancePropertyText(icalproperty* property) {
    char* text = icalproperty_as_ical_string_r(property);
    QByteArray copy(text);
    icalmemory_free_buffer(text);
    return copy;
}

ObservanceShape shapeOf(icalcomponent* observance) {
    ObservanceShape shape;
    shape.observance = observance;
    icalproperty* onsetProperty = nullptr;
    int onsets = 0;
    int offsetsTo = 0;
    int offsetsFrom = 0;
    int rules = 0;
    bool repeatable = icalcomponent_get_first_component(observance, ICAL_ANY_COMPONENT) == nullptr;
    QByteArray others;
    for (icalproperty* property = icalcomponent_get_first_property(observance, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(observance, ICAL_ANY_PROPERTY)) {
        switch (icalproperty_isa(property)) {
            case ICAL_DTSTART_PROPERTY:
                onsetProperty = property;
                ++onsets;
                continue;  // its year is what the observances of a set differ in
            case ICAL_TZOFFSETTO_PROPERTY:
                ++offsetsTo;
                shape.mostOffset =
                    std::max(shape.mostOffset, std::abs(icalproperty_get_tzoffsetto(property)));
                repeatable = repeatable && std::abs(icalproperty_get_tzoffsetto(property)) < kMostOffset;
                break;
            case ICAL_TZOFFSETFROM_PROPERTY:
                ++offsetsFrom;
                shape.mostOffset =
                    std::max(shape.mostOffset, std::abs(icalproperty_get_tzoffsetfrom(property)));
                repeatable = repeatable && std::abs(icalproperty_get_tzoffsetfrom(property)) < kMostOffset;
                break;
            case ICAL_RRULE_PROPERTY:
                ++rules;
                shape.rule = property;
                break;
            case ICAL_RDATE_PROPERTY: {
                repeatable = false;
                const icaltimetype date = icalproperty_get_rdate(property).time;
                if (isDayOfYear(date.month, date.day)) {
                    ChangeDays one;
                    one.set(size_t(yearPlace(date.month, date.day)));
                    shape.days |=
                        widenedDays(one, kPlacesApart);  // one in UTC lies a day from its local date
                } else {
                    shape.days = everyDay();
                }
                break;
            }
            default:
                break;
        }
        others += observancePropertyText(property);
    }
    // libical gives an observance without these no change at all.
    if (!onsetProperty || offsetsTo == 0) {
        shape.days.reset();
        return shape;
    }
    const icaltimetype onset = icalproperty_get_dtstart(onsetProperty);
    if (!isDayOfYear(onset.month, onset.day)) {
        shape.days = everyDay();
        return shape;
    }
    shape.days.set(size_t(yearPlace(onset.month, onset.day)));
    for (icalproperty* rule = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY); rule;
         rule = icalcomponent_get_next_property(observance, ICAL_RRULE_PROPERTY)) {
        shape.days |= daysOfRule(icalproperty_get_rrule(rule), onset);
    }
    if (!repeatable || onsets != 1 || offsetsTo != 1 || offsetsFrom != 1 || rules != 1 || onset.is_date ||
        icaltime_is_utc(onset) || icalproperty_get_first_parameter(onsetProperty, ICAL_TZID_PARAMETER)) {
        return shape;
    }
    const icalrecurrencetype rule = icalproperty_get_rrule(shape.rule);
    // Of a yearly rule walked every year with no end, the changes of a year are the same whichever year
    // the walk began in (those of its first year before the onset left out).
    if (rule.freq != ICAL_YEARLY_RECURRENCE || rule.interval != 1 || rule.count != 0 ||
        !icaltime_is_null_time(rule.until)) {
        return shape;
    }
    shape.onsetDate = (onset.year * 100 + onset.month) * 100 + onset.day;
    const QByteArray day =
        picksDaysOfMonthsWith(rule, onset.month) ? QByteArray("*") : QByteArray::number(onset.day);
    shape.likeness = QByteArray::number(int(icalcomponent_isa(observance))) + ' ' +
                     QByteArray::number(onset.month) + ' ' + day + ' ' + QByteArray::number(onset.hour) +
                     ' ' + QByteArray::number(onset.minute) + ' ' + QByteArray::number(onset.second) + '\n' +
                     others;
    return shape;
}

}  // namespace

void keepOneRuleOfRepeatedObservances(icalcomponent* vtimezone) {
    std::vector<ObservanceShape> shapes;
    for (icalcomponent* observance : icalObservancesOf(vtimezone)) {
        shapes.push_back(shapeOf(observance));
    }
    // How many observances may change the offset on each date, and the sets of observances alike.
    std::array<int, kYearPlaces> changing{};
    QHash<QByteArray, std::vector<size_t>> sets;
    int mostOffset = 0;
    for (size_t index = 0; index < shapes.size(); ++index) {
        mostOffset = std::max(mostOffset, shapes[index].mostOffset);
        for (int place = 0; place < kYearPlaces; ++place) {
            changing[size_t(place)] += shapes[index].days.test(size_t(place)) ? 1 : 0;
        }
        if (!shapes[index].likeness.isEmpty()) {
            sets[shapes[index].likeness].push_back(index);
        }
    }
    for (std::vector<size_t>& members : sets) {
        if (members.size() < 3) {
            continue;
        }
        const ChangeDays& days = shapes[members.front()].days;
        const ChangeDays around = mostOffset < kMostOffset ? withinDaysOf(days, daysApart(mostOffset))
                                                           : widenedDays(days, kPlacesApart);
        bool alone = true;
        for (int place = 0; place < kYearPlaces && alone; ++place) {
            const int ofTheSet = days.test(size_t(place)) ? int(members.size()) : 0;
            alone = !around.test(size_t(place)) || changing[size_t(place)] == ofTheSet;
        }
        if (!alone) {
            continue;
        }
        // The two that begin first keep their rule: every change a later one's rule lists, they list too.
        std::stable_sort(members.begin(), members.end(), [&shapes](size_t left, size_t right) {
            return shapes[left].onsetDate < shapes[right].onsetDate;
        });
        for (size_t rank = 2; rank < members.size(); ++rank) {
            ObservanceShape& shape = shapes[members[rank]];
            icalcomponent_remove_property(shape.observance, shape.rule);
            icalproperty_free(shape.rule);
        }
    }
}
