#pragma once

#include "foundation/date_formatting.h"
#include "models/parsed_event.h"

#include <QDateTime>

#include <optional>
#include <utility>

// The schedule of the event editor's form.
struct EditorSchedule {
    bool isAllDay = false;
    QDateTime start;  // all-day: the first day
    QDateTime end;    // all-day: the last day, inclusive
    bool endEdited = false;

    bool operator==(const EditorSchedule&) const = default;
};

// Which parts of the schedule the user set by hand in the date and time controls.
struct ScheduleHandEdits {
    bool any = false;     // the day stays as the user left it
    bool time = false;    // the start's time of day or the end
    bool allDay = false;  // the all-day switch
};

struct TitleSchedule {
    EditorSchedule schedule;
    // The title names a date, a time or "all day" that the schedule does not take, because the user
    // set that part by hand: its words belong in the title.
    bool leavesWordsUnapplied = false;
};

// The schedule a new event's title gives: `underTitle` is the schedule as it would be without the title
// (as the editor opened, or as the user or the form set it since). Without edits by hand, a title naming
// a date, a time or "all day" places the event as the parse does, and any other title leaves
// `underTitle`. After an edit by hand the day stays, and a time of day or "all day" applies on it unless
// the user set that part by hand too.
[[nodiscard]] TitleSchedule scheduleFromTitle(const EditorSchedule& underTitle,
                                              const ScheduleHandEdits& edits, const ParsedEvent& parse,
                                              const AppCalendar& calendar);

// One part of a new event's form that its title may fill (the day, the place, the alert, ...). Its own
// value is what it holds without the title: as the editor opened, or as the user or the form set it since.
// The title's value stands while the title names it, and the own value comes back once it does not. A
// part that the user (or the form: a free slot, a template) changes after the title filled it is the
// user's from then on: the title no longer writes it.
template <typename T>
class TitlePart {
public:
    TitlePart() = default;
    explicit TitlePart(T own) : m_own(std::move(own)) {}

    // Takes note of what the form holds before the title is read again: a value that is not the one the
    // title wrote was set by someone else.
    void observe(const T& current) {
        if (m_written && *m_written == current) {
            return;
        }
        m_heldByHand = m_heldByHand || m_written.has_value();
        m_own = current;
        m_written.reset();
    }
    // The user set the part by hand to what it holds now: it is the user's from then on.
    void hold(const T& current) {
        m_own = current;
        m_written.reset();
        m_heldByHand = true;
    }
    // The title's words for the part left the title: its value is the part's own from now on.
    void settle() {
        if (m_written) {
            m_own = *m_written;
            m_written.reset();
        }
    }
    // The part's value after a reading of the title that names `named` for it (none: names nothing).
    const T& apply(const std::optional<T>& named) {
        if (named && !m_heldByHand) {
            m_written = *named;
            return *m_written;
        }
        m_written.reset();
        return m_own;
    }
    [[nodiscard]] const T& own() const { return m_own; }
    // Changed since the title filled it: the title's words for it stay in the title.
    [[nodiscard]] bool heldByHand() const { return m_heldByHand; }

private:
    T m_own{};
    std::optional<T> m_written;
    bool m_heldByHand = false;
};

// The length of a timed schedule, with whether its end was set on purpose.
struct TimedLength {
    qint64 seconds = 0;
    bool endEdited = false;

    bool operator==(const TimedLength&) const = default;
};

// The form's schedule as parts that the title fills each on its own: the day, all day or not, and the
// time of day and length of a timed schedule or the days of an all-day one. A hand edit of one part
// leaves what the title put into the others to follow the title.
class TitleScheduleParts {
public:
    // Takes note of the form's schedule; the parts the user set in the date and time controls (`edits`)
    // are the user's as they stand.
    void observe(const EditorSchedule& current, const ScheduleHandEdits& edits, const AppCalendar& calendar);
    // The title's words left the title: what they set is the schedule's own.
    void settle();
    // The schedule as it would be without the title.
    [[nodiscard]] EditorSchedule underTitle(const AppCalendar& calendar) const;
    // The length in minutes that a title naming only a start gets: the form's own.
    [[nodiscard]] std::optional<qint64> ownMinutes() const;
    // Writes `titled` (the schedule a reading of the title gives over underTitle()) part by part, each
    // part the title names for itself unless it is held by hand; returns the schedule to show.
    // `unapplied` is set when the title names a part that is held.
    EditorSchedule apply(const EditorSchedule& titled, const ParsedEvent& parse, const AppCalendar& calendar,
                         bool& unapplied);

private:
    [[nodiscard]] EditorSchedule composed(bool allDay, const QDate& day, const QTime& time,
                                          const TimedLength& length, int days,
                                          const AppCalendar& calendar) const;

    TitlePart<QDate> m_day;
    TitlePart<bool> m_allDay;
    TitlePart<QTime> m_time;
    TitlePart<TimedLength> m_length;
    TitlePart<int> m_days;  // an all-day schedule's last day after its first
};
