#include "platform/ical_zone_lookup.h"

#include <QFile>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {

// Whether a name can be a file below the zone database's folder: no absolute path, no "." or "..".
bool isZoneFileName(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'/') || name.endsWith(u'/')) {
        return false;
    }
    for (const QChar c : name) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                             (c >= u'0' && c <= u'9') || c == u'/' || c == u'_' || c == u'-' || c == u'+';
        if (!allowed) {
            return false;
        }
    }
    return !name.contains(QStringLiteral("//"));
}

// The folders Qt reads zone files from, in its order.
bool hasZoneFile(const QString& name) {
    for (const char* folder : {"/usr/share/zoneinfo/", "/usr/lib/zoneinfo/"}) {
        QFile file(QLatin1String(folder) + name);
        if (file.open(QIODevice::ReadOnly)) {
            return file.read(4) == "TZif";
        }
    }
    return false;
}

// The IANA zone of a Windows zone name ("Pacific Standard Time"), or empty.
QString ianaIdOfWindowsName(const QString& name) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString ianaId;
    icu::TimeZone::getIDForWindowsID(
        icu::UnicodeString(reinterpret_cast<const UChar*>(name.utf16()), static_cast<int32_t>(name.size())),
        nullptr, ianaId, status);
    if (U_FAILURE(status) || ianaId.isEmpty()) {
        return {};
    }
    return QString(reinterpret_cast<const QChar*>(ianaId.getBuffer()), ianaId.length());
}

}  // namespace

QTimeZone systemTimeZoneNamed(const QString& name) {
    const QByteArray id = name.toUtf8();
    if (QTimeZone::isTimeZoneIdAvailable(id)) {
        return QTimeZone(id);
    }
    // Aliases (US/Eastern, Japan) are files of the database that its list of zones leaves out.
    if (!isZoneFileName(name) || !hasZoneFile(name)) {
        return {};
    }
    return QTimeZone(id);
}

std::optional<IcalNamedZone> lookupIcalZone(const QString& tzid, icaltimezone* own) {
    QString ianaId = tzid;
    QTimeZone system = systemTimeZoneNamed(ianaId);
    if (!system.isValid()) {
        // Exchange and Outlook write Windows zone names.
        ianaId = ianaIdOfWindowsName(tzid);
        if (!ianaId.isEmpty()) {
            system = systemTimeZoneNamed(ianaId);
        }
    }
    if (system.isValid()) {
        icaltimezone* ical = systemIcalZone(ianaId.toUtf8());
        return IcalNamedZone{system, ical ? ical : own};
    }
    // libical's own prefixed names ("/freeassociation.sourceforge.net/Asia/Tokyo") are libical's zone of
    // that name, whose times are read on the system's clock of its place.
    if (icaltimezone* ical = tzid.startsWith(u'/') ? systemIcalZone(tzid.toUtf8()) : nullptr) {
        const char* location = icaltimezone_get_location(ical);
        const QTimeZone placed = location ? systemTimeZoneNamed(QString::fromUtf8(location)) : QTimeZone();
        if (placed.isValid() || !own) {
            return IcalNamedZone{placed, ical};
        }
    }
    if (own) {
        return IcalNamedZone{QTimeZone(), own};
    }
    return std::nullopt;
}

bool icalTzidNamesSystemZone(const QString& tzid) {
    const std::optional<IcalNamedZone> named = lookupIcalZone(tzid, nullptr);
    return named && named->system.isValid() && named->ical;
}
