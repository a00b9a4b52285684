#pragma once

#include "models/event_draft.h"

#include <QJsonObject>
#include <QString>
#include <QTimeZone>

#include <optional>

// The kind of member of a mirror group; raw values are what the members carry in their private
// property "daymosaicMirrorRole".
enum class MirrorRole {
    origin,  // the event the user created
    full,    // a copy with title, notes and place
    masked,  // a copy with the time only, shown as busy
};

// The pure part of saving an event into several calendars at once.
namespace MirrorPlanner {

// One calendar that receives a copy. Identified by `calendarKey` ("account::calendar").
struct Target {
    QString calendarKey;
    bool masked = false;

    [[nodiscard]] const QString& id() const { return calendarKey; }
    bool operator==(const Target&) const = default;
};

[[nodiscard]] QString toRaw(MirrorRole role);
// "origin" and "full" as they stand; every other text, and none, is a masked copy.
[[nodiscard]] MirrorRole decodeRole(const std::optional<QString>& raw);

// The Google "start" and "end" objects of the draft, as the full event body writes them: timed events
// as UTC "dateTime" with the application zone's "timeZone", all-day events as "date" with the day after
// the draft's last day as the end.
[[nodiscard]] QJsonObject googleEventTimes(const EventDraft& draft);
// The same with `zone` as the timed event's "timeZone" (a series keeps the zone its rules run in).
[[nodiscard]] QJsonObject googleEventTimes(const EventDraft& draft, const QTimeZone& zone);

// `times`, with the draft's title, notes and place added for a full copy ("" for absent notes or place).
[[nodiscard]] QJsonObject applyMirrorText(const EventDraft& draft, MirrorRole role, QJsonObject times);

}  // namespace MirrorPlanner

[[nodiscard]] size_t qHash(const MirrorPlanner::Target& target, size_t seed = 0);
