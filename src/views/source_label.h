#pragma once

#include <QString>

struct EventKitSource;

// The name shown for a calendar source or account group. The local store's source keeps one fixed
// title ("このコンピュータ", also the local calendars' `accountEmail` and a key of stored orders); it is
// shown in the interface language. Every other title (an account's address, a source's own name) is
// shown as it is.
[[nodiscard]] QString sourceDisplayName(const QString& storedTitle);
[[nodiscard]] QString sourceDisplayName(const EventKitSource& source);
