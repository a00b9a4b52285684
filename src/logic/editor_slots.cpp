/*
 * Decides which slots of the editor's form show: shown() runs through the slot numbers in order
 * and asks isShown() about each, which answers from the conditions alone.
 */
#include "logic/editor_slots.h"

namespace EditorSlots {

bool showsMirrorNotice(const EditorSlotConditions& c) {
    // A new event never gets the notice, even with hasMirrorGroup set, so the two contents of slot
    // 19 exclude each other.
    return !(c.isNew && c.hasMirrorCandidates) && !c.isNew && c.hasMirrorGroup;
}

bool isShown(int slot, const EditorSlotConditions& c) {
    switch (slot) {
        case meetingLink:
            return c.hasMeetingLink;
        case conflicts:
            return !c.isAllDay && c.hasConflicts;
        case repeat:
            return c.isNew || !c.isOccurrence;
        case zoom:
            return c.canCreateZoomMeeting;
        case googleMeet:
            return c.canAddGoogleMeet;
        case map:
            return c.hasLocation;
        case travelTime:
            return c.isNew && !c.isAllDay && c.hasLocation;
        case reply:
            return !c.isNew && c.isGuestNotOrganizer;
        case mirrors:
            return (c.isNew && c.hasMirrorCandidates) || showsMirrorNotice(c);
        default:
            // Slots without a rule of their own, such as the notes and the dividers, show under
            // all conditions; numbers outside 1 to 20 never do.
            return slot >= 1 && slot <= kCount;
    }
}

QList<int> shown(const EditorSlotConditions& conditions) {
    QList<int> slots;
    for (int slot = 1; slot <= kCount; ++slot) {
        if (isShown(slot, conditions)) {
            slots.append(slot);
        }
    }
    return slots;
}

}  // namespace EditorSlots
