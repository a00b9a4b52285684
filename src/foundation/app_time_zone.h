#pragma once

#include <QString>
#include <QTimeZone>

// The zone in which the application shows every date: the stored "timeZoneIdentifier" when it names
// a known zone, else "Asia/Tokyo", else the system's zone. Safe to read from any thread: readers always
// get a whole zone, and the first creation may happen on any thread.
[[nodiscard]] QTimeZone appTimeZone();

// Changes the zone and stores its identifier; an identifier that names no zone changes nothing.
void setAppTimeZone(const QString& identifier);

// Tests: forget the zone, so the next read decides it afresh from the store.
void resetAppTimeZoneForTesting();
