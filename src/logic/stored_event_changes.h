#pragma once

#include "models/event_draft.h"

// The draft to write over an event as it is stored now, when a change was made from a copy read
// earlier: `readAs` is the draft of that copy and `edited` the user's draft made from it. Each field the
// user changed (the title, the notes, the place, the times with the all-day flag, the alerts, the
// guests) takes the user's value; every other one keeps what `stored` holds, so that a change another
// program made since the copy was read stays. The rest (repetition, meeting wish, identifier) is the
// user's draft's.
[[nodiscard]] EventDraft draftOverStoredEvent(const EventDraft& readAs, const EventDraft& edited,
                                              const EventDraft& stored);
