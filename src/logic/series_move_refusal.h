#pragma once

#include "foundation/app_error.h"
#include "logic/series_exactness.h"
#include "logic/series_rule_forms.h"

#include <QList>
#include <QTime>

#include <vector>

// Why no rule says where a series would go when one of its meetings moves, in the words the user reads.
namespace SeriesRules {

struct MoveRefusalReason {
    enum class Kind {
        unsaid,         // nothing more to name: no rule was found that says where the meetings would go
        monthsLackDay,  // `months` have no `day` (April, June, September and November have no 31st)
        leapDay,        // the meetings would go to 29 February, which only leap years have
        // In some months of every month of the year the meetings would move into another month, in others
        // not.
        someMonthsIntoOtherMonth,
        // The meetings of `months` would move into another month (in some years, or always) where others not.
        monthsIntoOtherMonth,
        timesOnOtherDays,  // the meetings at `times[0]` would go to another day than those at `times[1]`
        tooManyMeetings,   // the walk of the series stops before where each meeting goes is known
        clocksChange,      // a rule of hours or minutes whose meetings' clock changes are not worked out
        // Every meeting as far on would put more meetings into one month (of a rule of years, one year)
        // than any held: `crowding` names it and two of the meetings it would hold.
        crowded,
    };
    Kind kind = Kind::unsaid;
    QList<int> months;   // 1 for January
    int day = 0;         // of the month
    QList<QTime> times;  // of day, in the series' zone
    Exactness::Crowding crowding{};

    bool operator==(const MoveRefusalReason&) const = default;
};

// Why the meetings of one rule of a series (`sources`, in order) moved by `move` are no rule's: the times of
// one day that would go to different days, the months without the day a date of the month would go to,
// the months whose meetings would move into another month where others' would not, else nothing more. A
// rule of months by their dates (`byDates`: no weekdays) is said by the day its months lack.
[[nodiscard]] MoveRefusalReason refusalReason(const std::vector<WallTime>& sources, const Forms::Move& move,
                                              bool byDates);

// The refusal of a move no rule says: nothing of the change is to be written. Its text says why and that
// "This event only" moves the one meeting; month names and times are written in the interface language in
// effect when it is made.
class SeriesMoveRefusal : public AppError {
public:
    explicit SeriesMoveRefusal(const MoveRefusalReason& reason = {});

    [[nodiscard]] const MoveRefusalReason& reason() const { return m_reason; }

private:
    MoveRefusalReason m_reason;
};

}  // namespace SeriesRules
