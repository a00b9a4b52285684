#include "logic/event_marks.h"

EventMarks eventMarks(const CalendarEvent& event) {
    EventMarks marks;
    if (const std::optional<MeetingLink> link =
            MeetingLink::detect(event.description, event.location, event.conferenceUrl)) {
        marks.meeting = link->provider;
    }
    marks.hasStatusMark = event.responseStatusMark().has_value();
    const std::optional<Attendee> self = event.selfAttendee();
    marks.declined = self && self->responseStatus == AttendeeResponse::declined;
    return marks;
}
