#pragma once

// The scope of a change to one occurrence of a repeating event; the values are those the editor and
// the drag question pass ("This event only", "This and all future events", "All events").
enum class RepeatScope {
    thisEvent = 0,
    thisAndFollowing = 1,
    allEvents = 2,
};
