#pragma once

#include "foundation/endpoints.h"
#include "models/calendar_view_mode.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <optional>

// The Google Calendar web application, opened by the toolbar's web calendar button.
inline const Endpoint kGoogleCalendarWebEndpoint{QStringLiteral("GOOGLE_CALENDAR_WEB"),
                                                 QStringLiteral("https://calendar.google.com")};

// The web calendar's address for the shown day: `base`, then "/calendar/r/<mode>/<year>/<month>/<day>"
// (no leading zeros) with the day taken in `zone`, the zone the application shows its dates in, so the
// browser opens the day on screen whatever the system's zone. With an account the query is
// "authuser=<account>", a "+" in it written as %2B so that it is not read as a space.
[[nodiscard]] QUrl googleCalendarWebAddress(const QUrl& base, const QDateTime& anchor, CalendarViewMode mode,
                                            const std::optional<QString>& account, const QTimeZone& zone);

// Adds "authuser=<account>" to `address` when there is an account, a "+" in it written as %2B so that
// the server does not read it as a space.
void addGoogleCalendarWebAccount(QUrl& address, const std::optional<QString>& account);

// The account whose calendar the web application shows: the viewed account when set, else the first
// signed-in one, else none.
[[nodiscard]] std::optional<QString> googleCalendarWebAccount(const std::optional<QString>& viewingAccount,
                                                              const QStringList& accountEmails);
