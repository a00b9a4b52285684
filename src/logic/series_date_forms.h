#pragma once

#include "logic/series_rule_forms.h"

#include <QString>
#include <QStringList>

#include <vector>

// Rules of months or years that name the dates a rule's meetings were moved to, for a move its own form
// cannot say: a birthday on 30 June moved a day later is every 1 July, the 31st moved a day earlier is
// the 30th of the months that have a 31st (BYMONTH=1,3,5,7,8,10,12;BYMONTHDAY=30), the 31st moved a day
// later the 1st of the months after them, the 29th moved a day earlier the 28th where the month has a
// 29th (BYMONTHDAY=28,29;BYSETPOS=-2). Each is only a candidate: the caller checks it says every meeting.
namespace SeriesRules::Forms {

struct DatedRules {
    // The rule with BYMONTH of the months the meetings went to (none in a monthly rule where every month
    // has one), BYMONTHDAY of their days counted from the start of their months, from the end (-1 the
    // last), or from whichever end puts each old day's meetings on one day; its BYDAY and BYSETPOS left
    // out; a rule of months also on the meetings' weekdays by their places in their months (2TH, -4SU). A
    // rule on its start's day is written in that form again where the moved start says its days.
    QStringList exact;
    // The same with the old days and months added: rules that make the meetings and more, from which
    // BYSETPOS may pick them.
    QStringList wider;
};

// For a rule of months or years (`clockMoved`: its line with its clock parts already moved), from its
// meetings `sources` moved by `move`; empty for other rules.
[[nodiscard]] DatedRules datedRules(const QString& clockMoved, bool onStartsDay,
                                    const std::vector<WallTime>& sources, const Move& move,
                                    const WallTime& movedStart);

// How many days before (after, for fewer than none) meetings of months or years lie the days they may
// have come from where a move wrote them in a form of their own: the days within five weeks that are
// each on one day of their months, or at one weekday's place in them (in one month of the year, for a
// rule of years), nearest first. The 28th where the month has a 29th (BYMONTHDAY=28,29;BYSETPOS=-2) is
// the 29th a day earlier. None where the meetings are so already.
[[nodiscard]] std::vector<int> daysFromOneDayOrPlace(const std::vector<WallTime>& meetings, bool ofYears);

// `wider` (a rule line that makes at least `targets` from `start`) with BYSETPOS picking just the
// targets among what it makes in each period of its frequency (each day, week, month or year), where the
// same places counted from the period's start, or from its end, do so in every whole period up to
// `sampleEnd` (to the last target's, where the targets end there). None where no such places are found,
// where it already has BYSETPOS, or for rules of hours, minutes or seconds.
[[nodiscard]] std::optional<QString> withSetPositions(const QString& wider,
                                                      const std::vector<WallTime>& targets,
                                                      const WallTime& start, bool allDay,
                                                      const WallTime& sampleEnd, bool targetsEnd);

}  // namespace SeriesRules::Forms
