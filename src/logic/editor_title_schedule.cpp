/*
 * Works out the schedule that a new event's title gives while keeping what the user set by hand.
 * scheduleFromTitle() decides on the schedule as a whole; TitleScheduleParts then splits it into
 * parts, each with its own value beside the one the title wrote. For one reading of the title,
 * observe() comes first, underTitle() gives the base for scheduleFromTitle(), and apply() takes
 * that result. The later steps compare with and fall back on the own values that observe()
 * records, so they depend on that order.
 */
#include "logic/editor_title_schedule.h"

#include <algorithm>

namespace {

EditorSchedule parsedSchedule(const ParsedEvent& parse) {
    // An end before the start is raised to the start, and the end counts as set on purpose.
    return {parse.isAllDay, parse.start, std::max(parse.start, parse.end), true};
}

}  // namespace

TitleSchedule scheduleFromTitle(const EditorSchedule& underTitle, const ScheduleHandEdits& edits,
                                const ParsedEvent& parse, const AppCalendar& calendar) {
    const bool namesSchedule = parse.detectedDate || parse.detectedTime || parse.isAllDay;
    if (!edits.any) {
        return {namesSchedule ? parsedSchedule(parse) : underTitle, false};
    }
    // The day stays after any hand edit, so a date in the title counts as unapplied from the
    // outset, whichever branch follows.
    TitleSchedule result{underTitle, parse.detectedDate};
    const QDate day = calendar.dateOf(underTitle.start);
    if (parse.isAllDay) {
        if (edits.allDay || edits.time) {
            result.leavesWordsUnapplied = true;
            return result;
        }
        // Carries over the number of days and not the dates: a title for 3 to 5 May on a form that
        // stands at 10 May gives 2, so 10 to 12 May.
        const int lastDay = int(calendar.dateOf(parse.start).daysTo(calendar.dateOf(parse.end)));
        result.schedule.isAllDay = true;
        result.schedule.start = calendar.startOfDay(day);
        result.schedule.end = calendar.startOfDay(day.addDays(std::max(lastDay, 0)));
        result.schedule.endEdited = true;
    } else if (parse.detectedTime) {
        // All-day switched on by hand refuses a time of day; switched off by hand, it still lets
        // one through.
        if (edits.time || (edits.allDay && underTitle.isAllDay)) {
            result.leavesWordsUnapplied = true;
            return result;
        }
        const QTime time = calendar.timeOf(parse.start);
        const QDateTime start = calendar.formDateTime(day, time.hour(), time.minute());
        result.schedule.isAllDay = false;
        result.schedule.start = start;
        // The length is kept in exact seconds: a parse from 14:00 to 15:30 adds 5400 to the new
        // start, and an end before the start adds 0.
        result.schedule.end = start.addSecs(std::max<qint64>(parse.start.secsTo(parse.end), 0));
        result.schedule.endEdited = true;
    }
    return result;
}

namespace {

template <typename T>
void observePart(TitlePart<T>& part, const T& current, bool byHand) {
    if (byHand) {
        part.hold(current);
    } else {
        part.observe(current);
    }
}

}  // namespace

void TitleScheduleParts::observe(const EditorSchedule& current, const ScheduleHandEdits& edits,
                                 const AppCalendar& calendar) {
    const QDate day = calendar.dateOf(current.start);
    observePart(m_day, day, edits.any);
    observePart(m_allDay, current.isAllDay, edits.allDay);
    // Only the parts that the current kind of schedule has are noted. The time and length of a
    // timed event therefore survive while the title makes it all day, and return when the title
    // stops doing so.
    if (current.isAllDay) {
        observePart(m_days, int(day.daysTo(calendar.dateOf(current.end))), edits.time);
    } else {
        observePart(m_time, calendar.timeOf(current.start), edits.time);
        observePart(m_length,
                    TimedLength{std::max<qint64>(current.start.secsTo(current.end), 0), current.endEdited},
                    edits.time);
    }
}

EditorSchedule TitleScheduleParts::composed(bool allDay, const QDate& day, const QTime& time,
                                            const TimedLength& length, int days,
                                            const AppCalendar& calendar) const {
    EditorSchedule schedule;
    schedule.isAllDay = allDay;
    schedule.endEdited = length.endEdited;
    if (allDay) {
        schedule.start = calendar.startOfDay(day);
        schedule.end = calendar.startOfDay(day.addDays(std::max(days, 0)));
        return schedule;
    }
    // The time is null as long as no timed schedule was observed. A null QTime reports its hour
    // and minute as -1, so midnight is used instead.
    const QTime clock = time.isValid() ? time : QTime(0, 0);
    schedule.start = calendar.formDateTime(day, clock.hour(), clock.minute());
    schedule.end = schedule.start.addSecs(length.seconds);
    return schedule;
}

// A part that the title did not write keeps its own value, and the mark of a hand edit stays set.
void TitleScheduleParts::settle() {
    m_day.settle();
    m_allDay.settle();
    m_time.settle();
    m_length.settle();
    m_days.settle();
}

EditorSchedule TitleScheduleParts::underTitle(const AppCalendar& calendar) const {
    return composed(m_allDay.own(), m_day.own(), m_time.own(), m_length.own(), m_days.own(), calendar);
}

std::optional<qint64> TitleScheduleParts::ownMinutes() const {
    // Minutes are rounded down, so 5430 seconds give 90; less than one minute counts as no length.
    if (m_allDay.own() || m_length.own().seconds < 60) {
        return std::nullopt;
    }
    return m_length.own().seconds / 60;
}

namespace {

// What a reading of the title names for one part: its value when the title names the part itself or
// gives it a value other than its own.
template <typename T>
std::optional<T> namedPart(const TitlePart<T>& part, const T& value, bool namedByWords, bool& unapplied) {
    // A value that only passed through from underTitle() is not the title's. Were it recorded as
    // written, the user's next change of that part would mark it as held, and the title could no
    // longer fill it.
    if (!namedByWords && value == part.own()) {
        return std::nullopt;
    }
    // Keeps a `true` from an earlier part, since apply() passes the same flag through several
    // calls.
    unapplied = unapplied || part.heldByHand();
    return value;
}

}  // namespace

EditorSchedule TitleScheduleParts::apply(const EditorSchedule& titled, const ParsedEvent& parse,
                                         const AppCalendar& calendar, bool& unapplied) {
    const QDate day = calendar.dateOf(titled.start);
    const QDate appliedDay = m_day.apply(namedPart(m_day, day, parse.detectedDate, unapplied));
    const bool appliedAllDay =
        m_allDay.apply(namedPart(m_allDay, titled.isAllDay, parse.isAllDay, unapplied));
    if (titled.isAllDay) {
        const int days = int(day.daysTo(calendar.dateOf(titled.end)));
        const int appliedDays = m_days.apply(namedPart(m_days, days, parse.isAllDay, unapplied));
        // The own time and length matter even here: if the user holds all-day off, composed()
        // builds a timed schedule from them.
        return composed(appliedAllDay, appliedDay, m_time.apply(std::nullopt), m_length.apply(std::nullopt),
                        appliedDays, calendar);
    }
    const QTime time = calendar.timeOf(titled.start);
    // endEdited takes part in the comparison with the own length, so equal seconds with another
    // flag count as a different value.
    const TimedLength length{std::max<qint64>(titled.start.secsTo(titled.end), 0), titled.endEdited};
    const QTime appliedTime = m_time.apply(namedPart(m_time, time, parse.detectedTime, unapplied));
    const TimedLength appliedLength =
        m_length.apply(namedPart(m_length, length, parse.detectedTime, unapplied));
    return composed(appliedAllDay, appliedDay, appliedTime, appliedLength, m_days.apply(std::nullopt),
                    calendar);
}
