#pragma once

#include "models/calendar_event.h"
#include "services/google_calendar_api.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>

// A deleted Google event back as it was stored: Google keeps a deleted event (or occurrence) for a while,
// and setting it "confirmed" again brings it back under its own identifier with everything it had
// (colour, free/busy, private and shared properties, guests' replies). Once Google has let it go, the
// same fields are imported under its iCalUID as a new event (not for an occurrence, which shares its
// series' iCalUID). Sent again it changes nothing more. Throws what the requests throw.
QCoro::Task<> undeleteGoogleEvent(GoogleCalendarAPI& api, CalendarEvent event, QJsonObject stored);
