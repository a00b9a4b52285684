#pragma once

#include "models/calendar_event.h"
#include "models/meeting_link.h"

#include <optional>

// What the small marks before an event's title in a chip or a list row stand for: the video-meeting
// service of its link, whether it carries a reply mark, and whether the user declined it (its title is
// struck through).
struct EventMarks {
    std::optional<MeetingProvider> meeting;
    bool hasStatusMark = false;
    bool declined = false;

    bool operator==(const EventMarks&) const = default;
};

[[nodiscard]] EventMarks eventMarks(const CalendarEvent& event);
