#include "support/fake_google_records.h"

#include "support/fake_google_errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace fake_google {

namespace {

const QString kStart = QStringLiteral("start");
const QString kEnd = QStringLiteral("end");
const QString kSeriesOccurrenceKey = QStringLiteral("fake:seriesOccurrence");

GoogleError badRequest(const QString& reason, const QString& message, const QString& domain = {}) {
    GoogleError error;
    error.status = 400;
    error.reason = reason;
    error.message = message;
    if (!domain.isEmpty()) {
        error.domain = domain;
    }
    return error;
}

void mergeInto(QJsonObject& target, const QJsonObject& patch, bool topLevel) {
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        const QJsonValue value = it.value();
        const bool replaceWhole = topLevel && (it.key() == kStart || it.key() == kEnd);
        if (value.isNull()) {
            target.remove(it.key());
        } else if (value.isObject() && target.value(it.key()).isObject() && !replaceWhole) {
            QJsonObject inner = target.value(it.key()).toObject();
            mergeInto(inner, value.toObject(), false);
            target.insert(it.key(), inner);
        } else if (value.isObject()) {
            target.insert(it.key(), withoutNulls(value.toObject()));
        } else {
            target.insert(it.key(), value);
        }
    }
}

void checkStringMap(const QJsonValue& value, const QString& name) {
    if (value.isUndefined()) {
        return;
    }
    bool allText = value.isObject();
    const QJsonObject map = value.toObject();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        allText = allText && it.value().isString();
    }
    if (!allText) {
        throw badRequest(QStringLiteral("invalid"),
                         QStringLiteral("Invalid extended property value: ") + name);
    }
}

void normalizeReminders(QJsonObject& record) {
    if (!record.contains(QStringLiteral("reminders"))) {
        record.insert(QStringLiteral("reminders"), QJsonObject{{QStringLiteral("useDefault"), true}});
        return;
    }
    const QJsonObject reminders = record.value(QStringLiteral("reminders")).toObject();
    const QJsonArray overrides = reminders.value(QStringLiteral("overrides")).toArray();
    if (reminders.value(QStringLiteral("useDefault")).toBool() && !overrides.isEmpty()) {
        throw badRequest(
            QStringLiteral("cannotUseDefaultRemindersAndSpecifyOverride"),
            QStringLiteral("Cannot specify both default reminders and overrides at the same time."));
    }
    for (const QJsonValue& item : overrides) {
        const QJsonObject reminder = item.toObject();
        const QString method = reminder.value(QStringLiteral("method")).toString();
        const double minutes = reminder.value(QStringLiteral("minutes")).toDouble(-1);
        if ((method != QLatin1String("popup") && method != QLatin1String("email")) || minutes < 0 ||
            minutes > 40320 || minutes != std::floor(minutes)) {
            throw badRequest(QStringLiteral("invalid"), QStringLiteral("Invalid reminder."));
        }
    }
}

void normalizeAttendees(QJsonObject& record, const QString& accountEmail) {
    if (!record.contains(QStringLiteral("attendees"))) {
        return;
    }
    const QString organizer =
        record.value(QStringLiteral("organizer")).toObject().value(QStringLiteral("email")).toString();
    QJsonArray attendees;
    for (const QJsonValue& item : record.value(QStringLiteral("attendees")).toArray()) {
        QJsonObject attendee = item.toObject();
        const QString email = attendee.value(QStringLiteral("email")).toString();
        if (email.isEmpty()) {
            throw badRequest(QStringLiteral("invalid"), QStringLiteral("Invalid attendee email."));
        }
        if (!attendee.contains(QStringLiteral("responseStatus"))) {
            attendee.insert(QStringLiteral("responseStatus"), QStringLiteral("needsAction"));
        }
        // Google works these two out itself, relative to the account that asks.
        attendee.remove(QStringLiteral("self"));
        attendee.remove(QStringLiteral("organizer"));
        if (email.compare(accountEmail, Qt::CaseInsensitive) == 0) {
            attendee.insert(QStringLiteral("self"), true);
        }
        if (email.compare(organizer, Qt::CaseInsensitive) == 0) {
            attendee.insert(QStringLiteral("organizer"), true);
        }
        attendees.append(attendee);
    }
    if (attendees.isEmpty()) {
        record.remove(QStringLiteral("attendees"));
    } else {
        record.insert(QStringLiteral("attendees"), attendees);
    }
}

}  // namespace

QTimeZone calendarZone(const QJsonObject& calendarEntry) {
    return zoneNamed(calendarEntry.value(QStringLiteral("timeZone")).toString()).value_or(QTimeZone::utc());
}

QJsonObject renderEvent(const QJsonObject& stored, const QTimeZone& zone) {
    QJsonObject rendered = stored;
    rendered.remove(kSeriesOccurrenceKey);
    for (const QString key : {kStart, kEnd, QStringLiteral("originalStartTime")}) {
        QJsonObject time = rendered.value(key).toObject();
        const auto instant = parseRfc3339(time.value(QStringLiteral("dateTime")).toString());
        if (instant) {
            time.insert(QStringLiteral("dateTime"), formatInZone(*instant, zone));
            rendered.insert(key, time);
        }
    }
    return rendered;
}

QJsonObject withoutNulls(QJsonObject object) {
    for (auto it = object.begin(); it != object.end();) {
        if (it.value().isNull()) {
            it = object.erase(it);
        } else {
            if (it.value().isObject()) {
                it.value() = withoutNulls(it.value().toObject());
            }
            ++it;
        }
    }
    return object;
}

void mergePatch(QJsonObject& target, const QJsonObject& patch) {
    mergeInto(target, patch, true);
}

QJsonObject readJsonBody(const QByteArray& body) {
    if (body.trimmed().isEmpty()) {
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        throw badRequest(QStringLiteral("parseError"), QStringLiteral("Parse Error"));
    }
    return document.object();
}

ScriptedResponse jsonResponse(const QJsonObject& body) {
    ScriptedResponse response;
    response.body = QJsonDocument(body).toJson(QJsonDocument::Indented);
    response.contentType = "application/json; charset=UTF-8";
    return response;
}

ScriptedResponse noContent() {
    ScriptedResponse response;
    response.status = 204;
    response.contentType.clear();
    return response;
}

bool isCancelled(const QJsonObject& record) {
    return record.value(QStringLiteral("status")).toString() == QLatin1String("cancelled");
}

QString htmlLinkFor(const QString& eventId, const QString& calendarId) {
    const QByteArray eid = (eventId + QLatin1Char(' ') + calendarId)
                               .toUtf8()
                               .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QStringLiteral("https://www.google.com/calendar/event?eid=") + QString::fromLatin1(eid);
}

void normalizeEvent(QJsonObject& record, const QTimeZone& calendarZone, const QString& accountEmail) {
    const QString status = record.value(QStringLiteral("status")).toString(QStringLiteral("confirmed"));
    static const QSet<QString> statuses = {QStringLiteral("confirmed"), QStringLiteral("tentative"),
                                           QStringLiteral("cancelled")};
    if (!statuses.contains(status)) {
        throw badRequest(QStringLiteral("invalid"), QStringLiteral("Invalid value for: status"));
    }
    record.insert(QStringLiteral("status"), status);

    if (!record.value(kStart).isObject()) {
        throw badRequest(QStringLiteral("required"), QStringLiteral("Missing start time."));
    }
    if (!record.value(kEnd).isObject()) {
        throw badRequest(QStringLiteral("required"), QStringLiteral("Missing end time."));
    }
    const auto start = readEventTime(record.value(kStart).toObject(), calendarZone);
    const auto end = readEventTime(record.value(kEnd).toObject(), calendarZone);
    if (!start) {
        throw badRequest(QStringLiteral("invalid"), QStringLiteral("Invalid start time."));
    }
    if (!end) {
        throw badRequest(QStringLiteral("invalid"), QStringLiteral("Invalid end time."));
    }
    if (start->allDay != end->allDay) {
        throw badRequest(QStringLiteral("invalid"),
                         QStringLiteral("Start and end times must either both be date or both be dateTime."));
    }
    if (start->allDay ? end->date <= start->date : end->instant < start->instant) {
        throw badRequest(QStringLiteral("timeRangeEmpty"),
                         QStringLiteral("The specified time range is empty."), QStringLiteral("calendar"));
    }
    record.insert(kStart, storedEventTime(*start));
    record.insert(kEnd, storedEventTime(*end));

    if (record.contains(QStringLiteral("recurringEventId"))) {
        record.remove(QStringLiteral("recurrence"));  // an occurrence never carries the series' rules
    } else if (record.contains(QStringLiteral("recurrence"))) {
        const QJsonValue lines = record.value(QStringLiteral("recurrence"));
        QString why;
        if (!lines.isArray() || (!lines.toArray().isEmpty() && !Recurrence::parse(lines.toArray(), &why))) {
            throw badRequest(QStringLiteral("invalid"),
                             QStringLiteral("Invalid recurrence rule. (fake server: %1)").arg(why));
        }
        if (lines.toArray().isEmpty()) {
            record.remove(QStringLiteral("recurrence"));
        } else if (!start->allDay && start->timeZone.isEmpty()) {
            throw badRequest(QStringLiteral("required"),
                             QStringLiteral("Missing time zone definition for start time."));
        }
    }

    normalizeReminders(record);
    const QJsonObject properties = record.value(QStringLiteral("extendedProperties")).toObject();
    checkStringMap(properties.value(QStringLiteral("private")), QStringLiteral("private"));
    checkStringMap(properties.value(QStringLiteral("shared")), QStringLiteral("shared"));
    normalizeAttendees(record, accountEmail);

    static const QSet<QString> visibilities = {QString(), QStringLiteral("default"), QStringLiteral("public"),
                                               QStringLiteral("private"), QStringLiteral("confidential")};
    if (record.contains(QStringLiteral("visibility")) &&
        !visibilities.contains(record.value(QStringLiteral("visibility")).toString(QStringLiteral("?")))) {
        throw badRequest(QStringLiteral("invalid"), QStringLiteral("Invalid value for: visibility"));
    }
}

std::optional<Occurrence> Series::placeNamed(const QString& stamp) const {
    if (allDay) {
        const QDate day = QDate::fromString(stamp, QStringLiteral("yyyyMMdd"));
        if (stamp.size() != 8 || !day.isValid()) {
            return std::nullopt;
        }
        return Occurrence{day, day.startOfDay(zone).toUTC()};
    }
    QDateTime instant = QDateTime::fromString(stamp, QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    if (stamp.size() != 16 || !instant.isValid()) {
        return std::nullopt;
    }
    instant.setTimeZone(QTimeZone::utc());
    return Occurrence{instant.toTimeZone(zone).date(), instant};
}

std::optional<Occurrence> Series::occurrenceFor(const QString& stamp) const {
    const std::optional<Occurrence> wanted = placeNamed(stamp);
    if (!wanted) {
        return std::nullopt;
    }
    const QList<Occurrence> candidates = occurrencesBefore(wanted->instant.addSecs(1));
    if (candidates.isEmpty() || candidates.last().instant != wanted->instant) {
        return std::nullopt;
    }
    return candidates.last();
}

QString Series::stampOf(const Occurrence& occurrence) const {
    return allDay ? occurrence.date.toString(QStringLiteral("yyyyMMdd"))
                  : occurrence.instant.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

std::optional<Series> seriesOf(const QJsonObject& master, const QTimeZone& calendarZone) {
    const QJsonArray lines = master.value(QStringLiteral("recurrence")).toArray();
    if (lines.isEmpty() || master.contains(QStringLiteral("recurringEventId"))) {
        return std::nullopt;
    }
    auto recurrence = Recurrence::parse(lines, nullptr);
    const auto start = readEventTime(master.value(kStart).toObject(), calendarZone);
    const auto end = readEventTime(master.value(kEnd).toObject(), calendarZone);
    if (!recurrence || !start || !end) {
        return std::nullopt;
    }
    Series series{std::move(*recurrence)};
    series.allDay = start->allDay;
    series.first = start->instant;
    series.zone = start->allDay ? calendarZone : zoneNamed(start->timeZone).value_or(calendarZone);
    series.durationSeconds = start->instant.secsTo(end->instant);
    series.durationDays = start->date.daysTo(end->date);
    return series;
}

QJsonObject makeInstance(const QJsonObject& master, const Series& series, const Occurrence& occurrence,
                         const QString& calendarId) {
    QJsonObject instance = master;
    instance.remove(QStringLiteral("recurrence"));
    const QString id =
        master.value(QStringLiteral("id")).toString() + QLatin1Char('_') + series.stampOf(occurrence);
    instance.insert(QStringLiteral("id"), id);
    instance.insert(QStringLiteral("recurringEventId"), master.value(QStringLiteral("id")));
    instance.insert(QStringLiteral("htmlLink"), htmlLinkFor(id, calendarId));
    const auto timeObject = [&](const QString& key, const QDate& date, const QDateTime& instant) {
        QJsonObject time;
        if (series.allDay) {
            time.insert(QStringLiteral("date"), date.toString(QStringLiteral("yyyy-MM-dd")));
        } else {
            time.insert(QStringLiteral("dateTime"), formatUtc(instant));
        }
        const QJsonValue zoneName = master.value(key).toObject().value(QStringLiteral("timeZone"));
        if (!zoneName.isUndefined()) {
            time.insert(QStringLiteral("timeZone"), zoneName);
        }
        return time;
    };
    const QJsonObject start = timeObject(kStart, occurrence.date, occurrence.instant);
    instance.insert(kStart, start);
    instance.insert(QStringLiteral("originalStartTime"), start);
    instance.insert(kEnd, timeObject(kEnd, occurrence.date.addDays(series.durationDays),
                                     occurrence.instant.addSecs(series.durationSeconds)));
    return instance;
}

namespace {

// Keys of an exception that name it rather than say what it is: never merged from the series.
bool isOwnIdentity(const QString& key) {
    static const QSet<QString> identity = {QStringLiteral("id"),
                                           QStringLiteral("recurringEventId"),
                                           QStringLiteral("originalStartTime"),
                                           QStringLiteral("kind"),
                                           QStringLiteral("etag"),
                                           QStringLiteral("htmlLink"),
                                           QStringLiteral("iCalUID"),
                                           QStringLiteral("created"),
                                           QStringLiteral("updated"),
                                           QStringLiteral("sequence"),
                                           QStringLiteral("eventType"),
                                           kSeriesOccurrenceKey};
    return identity.contains(key);
}

}  // namespace

void rememberSeriesOccurrence(QJsonObject& exception, const QJsonObject& occurrence) {
    QJsonObject remembered = occurrence;
    remembered.remove(kSeriesOccurrenceKey);
    exception.insert(kSeriesOccurrenceKey, remembered);
}

QJsonObject exceptionAsShown(const QJsonObject& stored, const std::optional<QJsonObject>& occurrenceNow) {
    QJsonObject shown = stored;
    shown.remove(kSeriesOccurrenceKey);
    if (!occurrenceNow || !stored.value(kSeriesOccurrenceKey).isObject()) {
        return shown;
    }
    const QJsonObject then = stored.value(kSeriesOccurrenceKey).toObject();
    QSet<QString> keys;
    for (const QJsonObject* record :
         std::initializer_list<const QJsonObject*>{&shown, &then, &*occurrenceNow}) {
        for (auto it = record->begin(); it != record->end(); ++it) {
            keys.insert(it.key());
        }
    }
    // A time is the exception's own when it names another moment, not when it only names its zone.
    const auto sameValue = [](const QString& key, const QJsonValue& a, const QJsonValue& b) {
        if ((key == kStart || key == kEnd) && a.isObject() && b.isObject()) {
            const QJsonObject x = a.toObject();
            const QJsonObject y = b.toObject();
            return x.value(QStringLiteral("date")) == y.value(QStringLiteral("date")) &&
                   x.value(QStringLiteral("dateTime")) == y.value(QStringLiteral("dateTime"));
        }
        return a == b;
    };
    for (const QString& key : std::as_const(keys)) {
        if (isOwnIdentity(key) || !sameValue(key, shown.value(key), then.value(key))) {
            continue;  // the exception's own
        }
        if (occurrenceNow->contains(key)) {
            shown.insert(key, occurrenceNow->value(key));
        } else {
            shown.remove(key);
        }
    }
    return shown;
}

std::optional<QJsonObject> seriesOccurrenceOf(const QJsonObject& stored, const QJsonObject& master,
                                              const QTimeZone& calendarZone, const QString& calendarId) {
    const auto series = seriesOf(master, calendarZone);
    const QString masterId = master.value(QStringLiteral("id")).toString();
    const QString id = stored.value(QStringLiteral("id")).toString();
    if (!series || !id.startsWith(masterId + QLatin1Char('_'))) {
        return std::nullopt;
    }
    const auto place = series->placeNamed(id.mid(masterId.size() + 1));
    if (!place) {
        return std::nullopt;
    }
    return makeInstance(master, *series, *place, calendarId);
}

QString pageTokenFor(qsizetype offset) {
    return QString::fromLatin1(QByteArray("offset:" + QByteArray::number(offset))
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

qsizetype offsetOfPageToken(const std::optional<QString>& token) {
    if (!token) {
        return 0;
    }
    const QByteArray decoded = QByteArray::fromBase64(token->toLatin1(), QByteArray::Base64UrlEncoding);
    bool ok = false;
    const qsizetype offset = decoded.startsWith("offset:") ? decoded.mid(7).toLongLong(&ok) : 0;
    if (!ok || offset < 0) {
        throw invalidParameter(QStringLiteral("pageToken"));
    }
    return offset;
}

int maxResultsValue(const std::optional<QString>& text, int fallback, int limit) {
    if (!text) {
        return fallback;
    }
    bool ok = false;
    const int value = text->toInt(&ok);
    if (!ok || value < 1) {
        throw invalidParameter(QStringLiteral("maxResults"));
    }
    return std::min(value, limit);
}

}  // namespace fake_google
