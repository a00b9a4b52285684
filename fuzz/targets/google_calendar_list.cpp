// A page of the Google calendar list.
#include "fuzz_target.h"
#include "services/calendar_api_error.h"
#include "services/google_calendar_json.h"

DAYMOSAIC_FUZZ_TARGET(google_calendar_list) {
    try {
        (void)GoogleCalendarJson::decodeCalendarList(input);
    } catch (const CalendarAPIError&) {
    }
}
