#include "services/google_calendar_api.h"

#include "foundation/replaceable_shared.h"
#include "services/google_calendar_rest_client.h"

using SharedGoogleCalendarAPI = ReplaceableShared<GoogleCalendarAPI, GoogleCalendarRestClient>;

GoogleCalendarAPI& GoogleCalendarAPI::shared() {
    return SharedGoogleCalendarAPI::get();
}

void GoogleCalendarAPI::setShared(GoogleCalendarAPI* api) {
    SharedGoogleCalendarAPI::set(api);
}
