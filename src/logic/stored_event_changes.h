#pragma once

#include "models/event_draft.h"

// The draft to write over an event as it is stored now, when a change was made from a copy read
// earlier: `readAs` is the draft of that copy and `edited` the user's draft made from it. Each field the
// user changed (the title, the notes, the place, the times with the all-day flag, the guests) takes the
// user's value; every other one keeps what `stored` holds, so that a change another program made since
// the copy was read stays. Alerts the user did not change are left absent, which the local store reads
// as "keep the alarms as they are written"; changed ones are the stored alerts with the user's removals
// and additions (absent ones of the user's keep the alarms too). The rest (repetition, meeting wish,
// identifier) is the user's draft's.
[[nodiscard]] EventDraft draftOverStoredEvent(const EventDraft& readAs, const EventDraft& edited,
                                              const EventDraft& stored);
