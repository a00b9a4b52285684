#include "foundation/app_time_zone.h"

#include "platform/preferences_store.h"

#include <QMutex>

#include <optional>

namespace {

const QString kTimeZoneKey = QStringLiteral("timeZoneIdentifier");

QMutex g_mutex;
std::optional<QTimeZone> g_zone;

QTimeZone knownZone(const QString& identifier) {
    if (identifier.isEmpty()) {
        return {};
    }
    const QByteArray id = identifier.toUtf8();
    if (!QTimeZone::isTimeZoneIdAvailable(id)) {
        return {};
    }
    return QTimeZone(id);
}

QTimeZone initialZone() {
    const auto stored = PreferencesStore::shared().value(kTimeZoneKey);
    if (stored && stored->typeId() == QMetaType::QString) {
        if (QTimeZone zone = knownZone(stored->toString()); zone.isValid()) {
            return zone;
        }
    }
    if (QTimeZone tokyo = knownZone(QStringLiteral("Asia/Tokyo")); tokyo.isValid()) {
        return tokyo;
    }
    return QTimeZone::systemTimeZone();
}

}  // namespace

QTimeZone appTimeZone() {
    QMutexLocker lock(&g_mutex);
    if (!g_zone) {
        g_zone = initialZone();
    }
    return *g_zone;
}

void setAppTimeZone(const QString& identifier) {
    QTimeZone zone = knownZone(identifier);
    if (!zone.isValid()) {
        return;
    }
    {
        QMutexLocker lock(&g_mutex);
        g_zone = std::move(zone);
    }
    PreferencesStore::shared().setValue(kTimeZoneKey, identifier);
}

void resetAppTimeZoneForTesting() {
    QMutexLocker lock(&g_mutex);
    g_zone.reset();
}
