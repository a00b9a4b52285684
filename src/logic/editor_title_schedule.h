#pragma once

#include "foundation/date_formatting.h"
#include "models/parsed_event.h"

#include <QDateTime>

#include <optional>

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

// A value that a new event's title writes over: remembers what it would be without the title, which is
// whatever it is now unless the title itself put it there.
template <typename T>
class TitleOverlay {
public:
    [[nodiscard]] const T& underTitle(const T& current) {
        if (!m_written || *m_written != current) {
            m_under = current;
            m_written.reset();
        }
        return m_under;
    }
    void written(const T& value) { m_written = value; }

private:
    T m_under{};
    std::optional<T> m_written;
};
