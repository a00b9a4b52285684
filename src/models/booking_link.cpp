#include "models/booking_link.h"

#include "foundation/text_chooser.h"
#include "models/strict_json.h"
#include "models/value_hash.h"

size_t qHash(const BackendCalendar& calendar, size_t seed) {
    return ValueHasher(seed)
        .add(calendar.id)
        .add(calendar.summary)
        .add(calendar.primary)
        .add(calendar.backgroundColor)
        .result();
}

QJsonObject toJson(const BackendCalendar& calendar) {
    QJsonObject object{{QStringLiteral("id"), calendar.id},
                       {QStringLiteral("summary"), calendar.summary},
                       {QStringLiteral("primary"), calendar.primary}};
    StrictJsonWriter::putOptional(object, QStringLiteral("backgroundColor"), calendar.backgroundColor);
    return object;
}

template <>
std::optional<BackendCalendar> fromJson<BackendCalendar>(const QJsonObject& object) {
    StrictJsonReader reader(object);
    BackendCalendar calendar{
        reader.text(QStringLiteral("id")),
        reader.text(QStringLiteral("summary")),
        reader.flag(QStringLiteral("primary")),
        reader.optionalText(QStringLiteral("backgroundColor")),
    };
    if (!reader.ok()) {
        return std::nullopt;
    }
    return calendar;
}

namespace {

// The settings a link and a draft of one share, under the service's names.
template <typename LinkSettings>
QJsonObject settingsJson(const LinkSettings& link) {
    return QJsonObject{{QStringLiteral("ownerName"), link.ownerName},
                       {QStringLiteral("meetingTitle"), link.meetingTitle},
                       {QStringLiteral("durationMinutes"), link.durationMinutes},
                       {QStringLiteral("calId"), link.calId},
                       {QStringLiteral("busyCalIds"), StrictJsonWriter::textArray(link.busyCalIds)},
                       {QStringLiteral("workStartHour"), link.workStartHour},
                       {QStringLiteral("workEndHour"), link.workEndHour},
                       {QStringLiteral("daysAhead"), link.daysAhead},
                       {QStringLiteral("weekdaysOnly"), link.weekdaysOnly}};
}

// Hours up to 9 get one leading zero.
QString hourText(qint64 hour) {
    return hour > 9 ? QString::number(hour) : QStringLiteral("0") + QString::number(hour);
}

}  // namespace

QString BookingLink::summaryText() const {
    const QString days = weekdaysOnly ? L(QStringLiteral("平日"), QStringLiteral("Weekdays"))
                                      : L(QStringLiteral("毎日"), QStringLiteral("Every day"));
    return Lf(QStringLiteral("%1$d分・%2$@ %3$@:00〜%4$@:00"),
              QStringLiteral("%1$d min · %2$@ %3$@:00–%4$@:00"), durationMinutes, days,
              hourText(workStartHour), hourText(workEndHour));
}

size_t qHash(const BookingLink& link, size_t seed) {
    return ValueHasher(seed)
        .add(link.id)
        .add(link.url)
        .add(link.ownerName)
        .add(link.meetingTitle)
        .add(link.durationMinutes)
        .add(link.calId)
        .add(link.busyCalIds)
        .add(link.workStartHour)
        .add(link.workEndHour)
        .add(link.daysAhead)
        .add(link.weekdaysOnly)
        .add(link.createdAt)
        .result();
}

QJsonObject toJson(const BookingLink& link) {
    QJsonObject object = settingsJson(link);
    object.insert(QStringLiteral("id"), link.id);
    object.insert(QStringLiteral("url"), link.url);
    object.insert(QStringLiteral("createdAt"), link.createdAt);
    return object;
}

template <>
std::optional<BookingLink> fromJson<BookingLink>(const QJsonObject& object) {
    StrictJsonReader reader(object);
    BookingLink link{
        reader.text(QStringLiteral("id")),
        reader.text(QStringLiteral("url")),
        reader.text(QStringLiteral("ownerName")),
        reader.text(QStringLiteral("meetingTitle")),
        reader.integer(QStringLiteral("durationMinutes")),
        reader.text(QStringLiteral("calId")),
        reader.textList(QStringLiteral("busyCalIds")),
        reader.integer(QStringLiteral("workStartHour")),
        reader.integer(QStringLiteral("workEndHour")),
        reader.integer(QStringLiteral("daysAhead")),
        reader.flag(QStringLiteral("weekdaysOnly")),
        reader.text(QStringLiteral("createdAt")),
    };
    if (!reader.ok()) {
        return std::nullopt;
    }
    return link;
}

QJsonObject BookingLinkDraft::requestBody() const {
    QJsonObject object = settingsJson(*this);
    object.insert(QStringLiteral("bufferMinutes"), bufferMinutes);
    return object;
}
