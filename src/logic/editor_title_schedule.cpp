#include "logic/editor_title_schedule.h"

#include <algorithm>

namespace {

EditorSchedule parsedSchedule(const ParsedEvent& parse) {
    return {parse.isAllDay, parse.start, std::max(parse.start, parse.end), true};
}

}  // namespace

TitleSchedule scheduleFromTitle(const EditorSchedule& underTitle, const ScheduleHandEdits& edits,
                                const ParsedEvent& parse, const AppCalendar& calendar) {
    const bool namesSchedule = parse.detectedDate || parse.detectedTime || parse.isAllDay;
    if (!edits.any) {
        return {namesSchedule ? parsedSchedule(parse) : underTitle, false};
    }
    TitleSchedule result{underTitle, parse.detectedDate};
    const QDate day = calendar.dateOf(underTitle.start);
    if (parse.isAllDay) {
        if (edits.allDay || edits.time) {
            result.leavesWordsUnapplied = true;
            return result;
        }
        const int lastDay = int(calendar.dateOf(parse.start).daysTo(calendar.dateOf(parse.end)));
        result.schedule.isAllDay = true;
        result.schedule.start = calendar.startOfDay(day);
        result.schedule.end = calendar.startOfDay(day.addDays(std::max(lastDay, 0)));
        result.schedule.endEdited = true;
    } else if (parse.detectedTime) {
        if (edits.time || (edits.allDay && underTitle.isAllDay)) {
            result.leavesWordsUnapplied = true;
            return result;
        }
        const QTime time = calendar.timeOf(parse.start);
        const QDateTime start = calendar.formDateTime(day, time.hour(), time.minute());
        result.schedule.isAllDay = false;
        result.schedule.start = start;
        result.schedule.end = start.addSecs(std::max<qint64>(parse.start.secsTo(parse.end), 0));
        result.schedule.endEdited = true;
    }
    return result;
}
