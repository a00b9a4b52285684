/*
 * Builds the parts of a Google event body that depend on the kind of copy, and converts roles to
 * and from their stored text. A caller first gets the start and end objects from the draft, then
 * passes them through the text step, which adds to them only for a full copy.
 */
#include "logic/mirror_planner.h"

#include "foundation/app_time_zone.h"
#include "foundation/date_formatting.h"

#include <QHashFunctions>

namespace MirrorPlanner {

namespace {

// The "Z" is literal text in the format and converts nothing, so the instant has to be moved to
// UTC first. The zone id travels beside it and does not alter the instant.
QJsonObject timedValue(const QDateTime& instant, const QString& zoneId) {
    return {
        {QStringLiteral("dateTime"), instant.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"))},
        {QStringLiteral("timeZone"), zoneId}};
}

QJsonObject dayValue(const QDate& day) {
    return {{QStringLiteral("date"), day.toString(QStringLiteral("yyyy-MM-dd"))}};
}

}  // namespace

QString toRaw(MirrorRole role) {
    switch (role) {
        case MirrorRole::origin:
            return QStringLiteral("origin");
        case MirrorRole::full:
            return QStringLiteral("full");
        case MirrorRole::masked:
            break;
    }
    return QStringLiteral("masked");
}

// The match is exact, and an absent value equals neither text. An unknown role thus becomes the
// one that carries no title, notes or place.
MirrorRole decodeRole(const std::optional<QString>& raw) {
    if (raw == QStringLiteral("origin")) {
        return MirrorRole::origin;
    }
    if (raw == QStringLiteral("full")) {
        return MirrorRole::full;
    }
    return MirrorRole::masked;
}

QJsonObject googleEventTimes(const EventDraft& draft) {
    return googleEventTimes(draft, appTimeZone());
}

QJsonObject googleEventTimes(const EventDraft& draft, const QTimeZone& zone) {
    if (draft.isAllDay) {
        // The draft names the last day; Google wants the day after it.
        const AppCalendar calendar(appTimeZone());
        // A one-day event on 5 May is written with start 5 May and end 6 May. `zone` plays no part
        // for all-day events.
        const QDateTime dayAfter = calendar.addDays(calendar.startOfDay(draft.end), 1);
        const QDate endDay = dayAfter.isValid() ? calendar.dateOf(dayAfter) : calendar.dateOf(draft.end);
        return {{QStringLiteral("start"), dayValue(calendar.dateOf(draft.start))},
                {QStringLiteral("end"), dayValue(endDay)}};
    }
    const QString zoneId = QString::fromUtf8(zone.id());
    return {{QStringLiteral("start"), timedValue(draft.start, zoneId)},
            {QStringLiteral("end"), timedValue(draft.end, zoneId)}};
}

QJsonObject applyMirrorText(const EventDraft& draft, MirrorRole role, QJsonObject times) {
    if (role != MirrorRole::full) {
        return times;
    }
    times.insert(QStringLiteral("summary"), draft.summary);
    times.insert(QStringLiteral("description"), draft.description.value_or(QString()));
    times.insert(QStringLiteral("location"), draft.location.value_or(QString()));
    return times;
}

}  // namespace MirrorPlanner

// Covers both fields that equality compares; a field added to one must be considered for the
// other, since equal targets must hash alike.
size_t qHash(const MirrorPlanner::Target& target, size_t seed) {
    return qHashMulti(seed, target.calendarKey, target.masked);
}
