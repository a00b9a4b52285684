#pragma once

#include "services/google_calendar_api.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Address pieces of the Calendar requests.
namespace GoogleCalendarAddressing {

// Percent-encodes a calendar id with the URL-host character set (letters, digits and
// ! $ & ' ( ) * + , - . : ; = [ ] _ ~ stay; "@" becomes "%40"), as the calendar-list entry's address takes
// it.
[[nodiscard]] QString escapeHostSegment(const QString& text);

// "name=value&name=value" in the given order, each name and value percent-encoded on its own, so that
// "+", "&", "=" and "#" inside a value arrive intact. Empty for no items.
[[nodiscard]] QByteArray encodeQuery(const GoogleCalendarAPI::QueryItems& items);

// An instant as Google takes it in queries and bodies: UTC, "yyyy-MM-ddTHH:mm:ssZ", no fraction.
[[nodiscard]] QString formatTimestamp(const QDateTime& instant);

}  // namespace GoogleCalendarAddressing
