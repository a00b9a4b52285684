#pragma once

#include "models/event_draft.h"

#include <QTimeZone>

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

// The draft to write over a series' own values (`series`: its title, notes, place, alerts, guests and
// first times) when the user changed one of its occurrences, read as `readAs`, into `edited`, for all of
// its occurrences or for the later half of a split. The fields merge as in draftOverStoredEvent, but for
// the alerts, which are the series' own where the user left them; otherwise an alert chosen takes the
// place of the one the series shows (its earliest, whatever the occurrence showed) and the series' other
// alarms stay, "No alert" leaves it none and the calendar's default its default. An alert chosen on an
// occurrence of the other kind than the series (all-day or timed; the series takes the occurrence's kind
// only where the user changed it) is taken in the series' kind, at the same moment of each occurrence's
// day, from the clock times in `zone`: "the day before at 9:00" chosen on an all-day occurrence of a
// series at 16:00 rings 31 hours before each of its starts. The other way round, a moment before the
// occurrence's day starts is kept, a later one becomes the start of the day. The times are the series'
// own: where they go is SeriesMove's.
[[nodiscard]] EventDraft draftOverSeries(const EventDraft& readAs, const EventDraft& edited,
                                         const EventDraft& series, const QTimeZone& zone);
