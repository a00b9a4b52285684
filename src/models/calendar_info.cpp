#include "models/calendar_info.h"

#include "models/strict_json.h"
#include "models/value_hash.h"

QString toRaw(CalendarProvider provider) {
    switch (provider) {
        case CalendarProvider::google:
            return QStringLiteral("google");
        case CalendarProvider::eventKit:
            return QStringLiteral("eventKit");
    }
    return {};
}

QString toRaw(EventKitSourceKind kind) {
    switch (kind) {
        case EventKitSourceKind::onThisMac:
            return QStringLiteral("onThisMac");
        case EventKitSourceKind::iCloud:
            return QStringLiteral("iCloud");
        case EventKitSourceKind::internetAccount:
            return QStringLiteral("internetAccount");
        case EventKitSourceKind::subscribed:
            return QStringLiteral("subscribed");
        case EventKitSourceKind::birthdays:
            return QStringLiteral("birthdays");
    }
    return {};
}

template <>
std::optional<CalendarProvider> fromRaw<CalendarProvider>(const QString& raw) {
    for (const CalendarProvider provider : {CalendarProvider::google, CalendarProvider::eventKit}) {
        if (toRaw(provider) == raw) {
            return provider;
        }
    }
    return std::nullopt;
}

template <>
std::optional<EventKitSourceKind> fromRaw<EventKitSourceKind>(const QString& raw) {
    for (const EventKitSourceKind kind :
         {EventKitSourceKind::onThisMac, EventKitSourceKind::iCloud, EventKitSourceKind::internetAccount,
          EventKitSourceKind::subscribed, EventKitSourceKind::birthdays}) {
        if (toRaw(kind) == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

size_t qHash(CalendarProvider provider, size_t seed) {
    return qHash(toRaw(provider), seed);
}
size_t qHash(EventKitSourceKind kind, size_t seed) {
    return qHash(toRaw(kind), seed);
}

size_t qHash(const GoogleAccount& account, size_t seed) {
    return ValueHasher(seed).add(account.email).add(account.displayName).result();
}

QJsonObject toJson(const GoogleAccount& account) {
    return QJsonObject{{QStringLiteral("email"), account.email},
                       {QStringLiteral("displayName"), account.displayName}};
}

template <>
std::optional<GoogleAccount> fromJson<GoogleAccount>(const QJsonObject& object) {
    StrictJsonReader reader(object);
    GoogleAccount account{reader.text(QStringLiteral("email")), reader.text(QStringLiteral("displayName"))};
    if (!reader.ok()) {
        return std::nullopt;
    }
    return account;
}

size_t qHash(const EventKitSource& source, size_t seed) {
    return ValueHasher(seed).add(source.id).add(source.title).add(source.kind).result();
}

QString CalendarInfo::calendarKey() const {
    return accountEmail + QStringLiteral("::") + id;
}

CalendarInfo::SidebarGroup CalendarInfo::sidebarGroup(const QString& calendarId,
                                                      const std::optional<QString>& accessRole,
                                                      bool isWritable) {
    // Identifier rules come first: a group or holiday calendar is subscribed even when owned.
    if (calendarId.contains(kGoogleGroupCalendarDomain) ||
        calendarId.contains(QStringLiteral("#contacts@")) ||
        calendarId.contains(QStringLiteral("#holiday@"))) {
        return SidebarGroup::subscribedTo;
    }
    if (accessRole && *accessRole != QStringLiteral("owner")) {
        return SidebarGroup::sharedWithMe;
    }
    return isWritable ? SidebarGroup::own : SidebarGroup::subscribedTo;
}

size_t qHash(const CalendarInfo& calendar, size_t seed) {
    return ValueHasher(seed)
        .add(calendar.id)
        .add(calendar.accountEmail)
        .add(calendar.summary)
        .add(calendar.backgroundColorHex)
        .add(calendar.primary)
        .add(calendar.selected)
        .add(calendar.provider)
        .add(calendar.isMutable)
        .add(calendar.eventKitSourceKind)
        .add(calendar.accessRole)
        .result();
}

QJsonObject toJson(const CalendarInfo& calendar) {
    QJsonObject object{{QStringLiteral("id"), calendar.id},
                       {QStringLiteral("accountEmail"), calendar.accountEmail},
                       {QStringLiteral("summary"), calendar.summary}};
    StrictJsonWriter::putOptional(object, QStringLiteral("backgroundColorHex"), calendar.backgroundColorHex);
    object.insert(QStringLiteral("primary"), calendar.primary);
    object.insert(QStringLiteral("selected"), calendar.selected);
    object.insert(QStringLiteral("provider"), toRaw(calendar.provider));
    object.insert(QStringLiteral("isMutable"), calendar.isMutable);
    if (calendar.eventKitSourceKind) {
        object.insert(QStringLiteral("eventKitSourceKind"), toRaw(*calendar.eventKitSourceKind));
    }
    StrictJsonWriter::putOptional(object, QStringLiteral("accessRole"), calendar.accessRole);
    return object;
}

template <>
std::optional<CalendarInfo> fromJson<CalendarInfo>(const QJsonObject& object) {
    StrictJsonReader reader(object);
    CalendarInfo calendar{
        reader.text(QStringLiteral("id")),
        reader.text(QStringLiteral("accountEmail")),
        reader.text(QStringLiteral("summary")),
        reader.optionalText(QStringLiteral("backgroundColorHex")),
        reader.flag(QStringLiteral("primary")),
        reader.flag(QStringLiteral("selected")),
        reader.rawValue<CalendarProvider>(QStringLiteral("provider")),
        reader.flag(QStringLiteral("isMutable")),
        reader.optionalRawValue<EventKitSourceKind>(QStringLiteral("eventKitSourceKind")),
        reader.optionalText(QStringLiteral("accessRole")),
    };
    if (!reader.ok()) {
        return std::nullopt;
    }
    return calendar;
}

QStringList identifiersOf(const QList<CalendarInfo>& calendars) {
    QStringList ids;
    for (const CalendarInfo& calendar : calendars) {
        ids.append(calendar.id);
    }
    return ids;
}
