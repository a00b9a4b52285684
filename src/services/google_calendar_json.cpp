#include "services/google_calendar_json.h"

#include "services/calendar_api_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

namespace GoogleCalendarJson {

namespace {

QString typeName(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Null:
            return QStringLiteral("null");
        case QJsonValue::Bool:
            return QStringLiteral("a boolean");
        case QJsonValue::Double:
            return QStringLiteral("a number");
        case QJsonValue::String:
            return QStringLiteral("a string");
        case QJsonValue::Array:
            return QStringLiteral("an array");
        case QJsonValue::Object:
            return QStringLiteral("an object");
        case QJsonValue::Undefined:
            break;
    }
    return QStringLiteral("nothing");
}

// Reads the keys of one JSON object, failing the whole document (by throwing CalendarAPIError::decode)
// on a missing required key or a present value of the wrong type. `m_path` names the object inside the
// document for the failure text.
class ObjectReader {
public:
    ObjectReader(QJsonObject object, QString path) : m_object(std::move(object)), m_path(std::move(path)) {}

    QString requiredText(const QString& key) const {
        const auto found = m_object.constFind(key);
        if (found == m_object.constEnd()) {
            fail(key, QStringLiteral("the key is missing"));
        }
        if (!found.value().isString()) {
            fail(key, QStringLiteral("expected a string, found ") + typeName(found.value()));
        }
        return found.value().toString();
    }

    std::optional<QString> text(const QString& key) const {
        const QJsonValue value = present(key);
        if (value.isUndefined()) {
            return std::nullopt;
        }
        return asText(value, pathOf(key));
    }

    std::optional<bool> flag(const QString& key) const {
        const QJsonValue value = present(key);
        if (value.isUndefined()) {
            return std::nullopt;
        }
        if (!value.isBool()) {
            fail(key, QStringLiteral("expected a boolean, found ") + typeName(value));
        }
        return value.toBool();
    }

    qint64 wholeNumber(const QJsonValue& value, const QString& key) const {
        if (value.isDouble()) {
            const QVariant variant = value.toVariant();
            if (variant.typeId() == QMetaType::LongLong) {
                return variant.toLongLong();
            }
            const double number = value.toDouble();
            // 2^63 itself is out of range, hence the strict upper bound.
            if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0 &&
                number < 9223372036854775808.0) {
                return static_cast<qint64>(number);
            }
        }
        fail(key, QStringLiteral("expected a whole number, found ") + typeName(value));
    }

    std::optional<qint64> integer(const QString& key) const {
        const QJsonValue value = present(key);
        if (value.isUndefined()) {
            return std::nullopt;
        }
        return wholeNumber(value, key);
    }

    std::optional<QStringList> textList(const QString& key) const {
        const std::optional<QJsonArray> array = this->array(key);
        if (!array) {
            return std::nullopt;
        }
        QStringList texts;
        for (qsizetype i = 0; i < array->size(); ++i) {
            texts.append(asText(array->at(i), pathOf(key) + QStringLiteral("[%1]").arg(i)));
        }
        return texts;
    }

    std::optional<QMap<QString, QString>> textMap(const QString& key) const {
        const std::optional<QJsonObject> object = this->object(key);
        if (!object) {
            return std::nullopt;
        }
        QMap<QString, QString> map;
        for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
            map.insert(it.key(), asText(it.value(), pathOf(key) + QLatin1Char('.') + it.key()));
        }
        return map;
    }

    // A nested record, read by `decode(ObjectReader&)`.
    template <typename Decode>
    auto record(const QString& key, Decode decode) const
        -> std::optional<decltype(decode(std::declval<ObjectReader&>()))> {
        const std::optional<QJsonObject> object = this->object(key);
        if (!object) {
            return std::nullopt;
        }
        ObjectReader reader(*object, pathOf(key));
        return decode(reader);
    }

    // A list whose every element is a record read by `decode(ObjectReader&)`.
    template <typename Decode>
    auto records(const QString& key, Decode decode) const
        -> std::optional<QList<decltype(decode(std::declval<ObjectReader&>()))>> {
        const std::optional<QJsonArray> array = this->array(key);
        if (!array) {
            return std::nullopt;
        }
        QList<decltype(decode(std::declval<ObjectReader&>()))> list;
        list.reserve(array->size());
        for (qsizetype i = 0; i < array->size(); ++i) {
            const QString elementPath = pathOf(key) + QStringLiteral("[%1]").arg(i);
            const QJsonValue element = array->at(i);
            if (!element.isObject()) {
                throw CalendarAPIError::decode(elementPath + QStringLiteral(": expected an object, found ") +
                                               typeName(element));
            }
            ObjectReader reader(element.toObject(), elementPath);
            list.append(decode(reader));
        }
        return list;
    }

private:
    [[nodiscard]] QString pathOf(const QString& key) const {
        return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
    }

    [[noreturn]] void fail(const QString& key, const QString& problem) const {
        throw CalendarAPIError::decode(pathOf(key) + QStringLiteral(": ") + problem);
    }

    static QString asText(const QJsonValue& value, const QString& path) {
        if (!value.isString()) {
            throw CalendarAPIError::decode(path + QStringLiteral(": expected a string, found ") +
                                           typeName(value));
        }
        return value.toString();
    }

    // The value of a key that is there and not null; undefined otherwise.
    [[nodiscard]] QJsonValue present(const QString& key) const {
        const auto found = m_object.constFind(key);
        if (found == m_object.constEnd() || found.value().isNull()) {
            return QJsonValue(QJsonValue::Undefined);
        }
        return found.value();
    }

    std::optional<QJsonObject> object(const QString& key) const {
        const QJsonValue value = present(key);
        if (value.isUndefined()) {
            return std::nullopt;
        }
        if (!value.isObject()) {
            fail(key, QStringLiteral("expected an object, found ") + typeName(value));
        }
        return value.toObject();
    }

    std::optional<QJsonArray> array(const QString& key) const {
        const QJsonValue value = present(key);
        if (value.isUndefined()) {
            return std::nullopt;
        }
        if (!value.isArray()) {
            fail(key, QStringLiteral("expected an array, found ") + typeName(value));
        }
        return value.toArray();
    }

    QJsonObject m_object;
    QString m_path;
};

QJsonObject rootObject(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        throw CalendarAPIError::decode(QStringLiteral("the data is not valid JSON (%1 at offset %2)")
                                           .arg(error.errorString())
                                           .arg(error.offset));
    }
    if (!document.isObject()) {
        throw CalendarAPIError::decode(QStringLiteral("expected an object at the top level, found an array"));
    }
    return document.object();
}

GDate readDate(ObjectReader& r) {
    return {r.text(QStringLiteral("date")), r.text(QStringLiteral("dateTime")),
            r.text(QStringLiteral("timeZone"))};
}

GOverride readOverride(ObjectReader& r) {
    return {r.text(QStringLiteral("method")), r.integer(QStringLiteral("minutes"))};
}

GReminders readReminders(ObjectReader& r) {
    return {r.flag(QStringLiteral("useDefault")), r.records(QStringLiteral("overrides"), readOverride)};
}

GAttendee readAttendee(ObjectReader& r) {
    return {r.text(QStringLiteral("email")),          r.text(QStringLiteral("displayName")),
            r.text(QStringLiteral("responseStatus")), r.flag(QStringLiteral("optional")),
            r.flag(QStringLiteral("organizer")),      r.flag(QStringLiteral("self"))};
}

GEntryPoint readEntryPoint(ObjectReader& r) {
    return {r.text(QStringLiteral("entryPointType")), r.text(QStringLiteral("uri"))};
}

GConferenceData readConferenceData(ObjectReader& r) {
    return {r.records(QStringLiteral("entryPoints"), readEntryPoint)};
}

GExtendedProperties readExtendedProperties(ObjectReader& r) {
    return {r.textMap(QStringLiteral("private"))};
}

GEvent readEvent(ObjectReader& r) {
    // Braced initialisers run in order, so the failure text names the first wrong key of the record.
    return {r.requiredText(QStringLiteral("id")),
            r.text(QStringLiteral("summary")),
            r.text(QStringLiteral("description")),
            r.text(QStringLiteral("location")),
            r.text(QStringLiteral("htmlLink")),
            r.text(QStringLiteral("status")),
            r.record(QStringLiteral("start"), readDate),
            r.record(QStringLiteral("end"), readDate),
            r.text(QStringLiteral("recurringEventId")),
            r.record(QStringLiteral("reminders"), readReminders),
            r.records(QStringLiteral("attendees"), readAttendee),
            r.text(QStringLiteral("hangoutLink")),
            r.record(QStringLiteral("conferenceData"), readConferenceData),
            r.record(QStringLiteral("extendedProperties"), readExtendedProperties),
            r.text(QStringLiteral("etag")),
            r.record(QStringLiteral("originalStartTime"), readDate)};
}

PropertyLookupItem readLookupItem(ObjectReader& r) {
    return {r.requiredText(QStringLiteral("id")), r.text(QStringLiteral("status")),
            r.record(QStringLiteral("extendedProperties"), readExtendedProperties)};
}

CalendarListItem readCalendarListItem(ObjectReader& r) {
    return {r.requiredText(QStringLiteral("id")),      r.text(QStringLiteral("summary")),
            r.text(QStringLiteral("summaryOverride")), r.text(QStringLiteral("backgroundColor")),
            r.flag(QStringLiteral("primary")),         r.flag(QStringLiteral("selected")),
            r.text(QStringLiteral("accessRole"))};
}

template <typename T>
void put(QJsonObject& object, const QString& key, const std::optional<T>& value) {
    if (value) {
        object.insert(key, *value);
    }
}

template <typename T>
void putRecords(QJsonObject& object, const QString& key, const std::optional<QList<T>>& values) {
    if (!values) {
        return;
    }
    QJsonArray array;
    for (const T& value : *values) {
        array.append(toJson(value));
    }
    object.insert(key, array);
}

template <typename T>
void putRecord(QJsonObject& object, const QString& key, const std::optional<T>& value) {
    if (value) {
        object.insert(key, toJson(*value));
    }
}

}  // namespace

EventsResponse decodeEventsResponse(const QByteArray& body) {
    ObjectReader r(rootObject(body), {});
    return {r.records(QStringLiteral("items"), readEvent), r.text(QStringLiteral("nextPageToken"))};
}

GEvent decodeEvent(const QByteArray& body) {
    ObjectReader r(rootObject(body), {});
    return readEvent(r);
}

FullEvent decodeFullEvent(const QByteArray& body) {
    ObjectReader r(rootObject(body), {});
    return {r.textList(QStringLiteral("recurrence")), r.record(QStringLiteral("start"), readDate),
            r.record(QStringLiteral("end"), readDate)};
}

PropertyLookupResponse decodePropertyLookup(const QByteArray& body) {
    ObjectReader r(rootObject(body), {});
    return {r.records(QStringLiteral("items"), readLookupItem)};
}

CalendarListResponse decodeCalendarList(const QByteArray& body) {
    ObjectReader r(rootObject(body), {});
    return {r.records(QStringLiteral("items"), readCalendarListItem),
            r.text(QStringLiteral("nextPageToken"))};
}

QJsonObject toJson(const GOverride& override) {
    QJsonObject object;
    put(object, QStringLiteral("method"), override.method);
    put(object, QStringLiteral("minutes"), override.minutes);
    return object;
}

QJsonObject toJson(const GEntryPoint& entryPoint) {
    QJsonObject object;
    put(object, QStringLiteral("entryPointType"), entryPoint.entryPointType);
    put(object, QStringLiteral("uri"), entryPoint.uri);
    return object;
}

QJsonObject toJson(const GDate& date) {
    QJsonObject object;
    put(object, QStringLiteral("date"), date.date);
    put(object, QStringLiteral("dateTime"), date.dateTime);
    put(object, QStringLiteral("timeZone"), date.timeZone);
    return object;
}

QJsonObject toJson(const GReminders& reminders) {
    QJsonObject object;
    put(object, QStringLiteral("useDefault"), reminders.useDefault);
    putRecords(object, QStringLiteral("overrides"), reminders.overrides);
    return object;
}

QJsonObject toJson(const GAttendee& attendee) {
    QJsonObject object;
    put(object, QStringLiteral("email"), attendee.email);
    put(object, QStringLiteral("displayName"), attendee.displayName);
    put(object, QStringLiteral("responseStatus"), attendee.responseStatus);
    put(object, QStringLiteral("optional"), attendee.optional);
    put(object, QStringLiteral("organizer"), attendee.organizer);
    put(object, QStringLiteral("self"), attendee.self);
    return object;
}

QJsonObject toJson(const GConferenceData& conference) {
    QJsonObject object;
    putRecords(object, QStringLiteral("entryPoints"), conference.entryPoints);
    return object;
}

QJsonObject toJson(const GExtendedProperties& properties) {
    QJsonObject object;
    if (properties.privateProps) {
        QJsonObject map;
        for (auto it = properties.privateProps->constBegin(); it != properties.privateProps->constEnd();
             ++it) {
            map.insert(it.key(), it.value());
        }
        object.insert(QStringLiteral("private"), map);
    }
    return object;
}

QJsonObject toJson(const GEvent& event) {
    QJsonObject object;
    object.insert(QStringLiteral("id"), event.id);
    put(object, QStringLiteral("summary"), event.summary);
    put(object, QStringLiteral("description"), event.description);
    put(object, QStringLiteral("location"), event.location);
    put(object, QStringLiteral("htmlLink"), event.htmlLink);
    put(object, QStringLiteral("status"), event.status);
    putRecord(object, QStringLiteral("start"), event.start);
    putRecord(object, QStringLiteral("end"), event.end);
    put(object, QStringLiteral("recurringEventId"), event.recurringEventId);
    putRecord(object, QStringLiteral("reminders"), event.reminders);
    putRecords(object, QStringLiteral("attendees"), event.attendees);
    put(object, QStringLiteral("hangoutLink"), event.hangoutLink);
    putRecord(object, QStringLiteral("conferenceData"), event.conferenceData);
    putRecord(object, QStringLiteral("extendedProperties"), event.extendedProperties);
    put(object, QStringLiteral("etag"), event.etag);
    putRecord(object, QStringLiteral("originalStartTime"), event.originalStartTime);
    return object;
}

QJsonObject toJson(const EventsResponse& page) {
    QJsonObject object;
    putRecords(object, QStringLiteral("items"), page.items);
    put(object, QStringLiteral("nextPageToken"), page.nextPageToken);
    return object;
}

}  // namespace GoogleCalendarJson
