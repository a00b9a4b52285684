#pragma once

// How a new event without a prefill takes its start from the date it is opened at: at the editor's own
// hour on that day (10:00, or the next full hour today), or at the date itself, a time the user chose
// (an hour of the week or the day view).
enum class NewEventTime { editorsHour, initialDate };
