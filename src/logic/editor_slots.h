#pragma once

#include <QList>

// The event editor's form is a fixed sequence of twenty slots, some of them shown only under conditions.
// What decides them is gathered here so that the rules live in one place and the form just follows.
struct EditorSlotConditions {
    bool isNew = true;
    bool hasMeetingLink = false;  // the edited event links to a meeting
    bool isAllDay = false;
    bool hasConflicts = false;  // the last overlap check found events
    bool isOccurrence = false;  // the edited event belongs to a repeating series
    bool canCreateZoomMeeting = false;
    bool canAddGoogleMeet = false;
    bool hasLocation = false;          // the place, trimmed of spaces and tabs, is not empty
    bool isGuestNotOrganizer = false;  // the edited event has an own entry that is not the organizer
    bool hasMirrorCandidates = false;  // calendars a new event can be copied to
    bool hasMirrorGroup = false;       // the edited event is one of mirrored copies

    bool operator==(const EditorSlotConditions&) const = default;
};

namespace EditorSlots {

inline constexpr int kCount = 20;

// Slot numbers, 1 to 20, top to bottom; the plain dividers (3, 6, 11, 16, 18) are slots of their own.
enum Slot : int {
    meetingLink = 1,
    dateTime = 2,
    dateTimeDivider = 3,
    conflicts = 4,
    alert = 5,
    alertDivider = 6,
    repeat = 7,
    zoom = 8,
    googleMeet = 9,
    location = 10,
    locationDivider = 11,
    map = 12,
    travelTime = 13,
    reply = 14,
    guests = 15,
    guestsDivider = 16,
    calendar = 17,
    calendarDivider = 18,
    mirrors = 19,
    notes = 20,
};

[[nodiscard]] bool isShown(int slot, const EditorSlotConditions& conditions);
// The slots shown, in order.
[[nodiscard]] QList<int> shown(const EditorSlotConditions& conditions);
// Slot 19 shows the copies section of a new event or the notice of an existing mirrored one.
[[nodiscard]] bool showsMirrorNotice(const EditorSlotConditions& conditions);

}  // namespace EditorSlots
