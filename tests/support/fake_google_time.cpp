#include "support/fake_google_time.h"

#include <QRegularExpression>

namespace fake_google {

namespace {

struct DateTimeParts {
    QDate date;
    QTime time;
    std::optional<int> offsetSeconds;  // absent when the text has no zone designator
};

std::optional<DateTimeParts> splitDateTime(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(\.\d+)?([Zz]|[+-]\d{2}:\d{2})?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    DateTimeParts parts;
    parts.date = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    parts.time = QTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!parts.date.isValid() || !parts.time.isValid()) {
        return std::nullopt;
    }
    const QString zone = match.captured(8);
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0) {
        parts.offsetSeconds = 0;
    } else if (!zone.isEmpty()) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59) {
            return std::nullopt;
        }
        parts.offsetSeconds = (zone.startsWith(QLatin1Char('-')) ? -1 : 1) * (hours * 3600 + minutes * 60);
    }
    return parts;
}

}  // namespace

std::optional<QDateTime> parseRfc3339(const QString& text) {
    const auto parts = splitDateTime(text);
    if (!parts || !parts->offsetSeconds) {
        return std::nullopt;
    }
    return QDateTime(parts->date, parts->time, QTimeZone(*parts->offsetSeconds)).toUTC();
}

std::optional<QDateTime> parseEventDateTime(const QString& text, const QString& timeZone) {
    const auto parts = splitDateTime(text);
    if (!parts) {
        return std::nullopt;
    }
    if (parts->offsetSeconds) {
        return QDateTime(parts->date, parts->time, QTimeZone(*parts->offsetSeconds)).toUTC();
    }
    const auto zone = zoneNamed(timeZone);
    if (!zone) {
        return std::nullopt;
    }
    return QDateTime(parts->date, parts->time, *zone).toUTC();
}

QString formatUtc(const QDateTime& instant) {
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString formatStamp(const QDateTime& instant) {
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QString formatInZone(const QDateTime& instant, const QTimeZone& zone) {
    const QDateTime local = instant.toTimeZone(zone);
    const int offset = local.offsetFromUtc();
    if (offset == 0) {
        return formatUtc(instant);
    }
    const int magnitude = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
               .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

std::optional<QTimeZone> zoneNamed(const QString& name) {
    if (name.isEmpty()) {
        return std::nullopt;
    }
    if (name == QLatin1String("UTC") || name == QLatin1String("Etc/UTC")) {
        return QTimeZone::utc();
    }
    QTimeZone zone(name.toUtf8());
    if (!zone.isValid()) {
        return std::nullopt;
    }
    return zone;
}

std::optional<EventTime> readEventTime(const QJsonObject& object, const QTimeZone& allDayZone) {
    const QJsonValue date = object.value(QLatin1String("date"));
    const QJsonValue dateTime = object.value(QLatin1String("dateTime"));
    const bool hasDate = !date.isUndefined() && !date.isNull();
    const bool hasDateTime = !dateTime.isUndefined() && !dateTime.isNull();
    if (hasDate == hasDateTime) {
        return std::nullopt;
    }
    EventTime time;
    time.timeZone = object.value(QLatin1String("timeZone")).toString();
    if (!time.timeZone.isEmpty() && !zoneNamed(time.timeZone)) {
        return std::nullopt;
    }
    if (hasDate) {
        time.allDay = true;
        time.date = QDate::fromString(date.toString(), QStringLiteral("yyyy-MM-dd"));
        if (!date.isString() || !time.date.isValid()) {
            return std::nullopt;
        }
        time.instant = time.date.startOfDay(allDayZone).toUTC();
        return time;
    }
    const auto instant =
        dateTime.isString() ? parseEventDateTime(dateTime.toString(), time.timeZone) : std::nullopt;
    if (!instant) {
        return std::nullopt;
    }
    time.instant = *instant;
    return time;
}

QJsonObject storedEventTime(const EventTime& time) {
    QJsonObject object;
    if (time.allDay) {
        object.insert(QLatin1String("date"), time.date.toString(QStringLiteral("yyyy-MM-dd")));
    } else {
        object.insert(QLatin1String("dateTime"), formatUtc(time.instant));
    }
    if (!time.timeZone.isEmpty()) {
        object.insert(QLatin1String("timeZone"), time.timeZone);
    }
    return object;
}

}  // namespace fake_google
