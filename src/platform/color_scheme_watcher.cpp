#include "platform/color_scheme_watcher.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");
const int kPreferDark = 1;
// The first read happens while the first window is being set up: a portal that does not answer
// quickly must not hold the interface up; its later signals still apply.
const int kReadTimeoutMs = 500;

// Read answers a variant that older portals wrap in a second variant.
QVariant unwrapped(QVariant value) {
    while (value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        QDBusVariant inner;
        value.value<QDBusArgument>() >> inner;
        return unwrapped(inner.variant());
    }
    return value;
}

bool meansDark(const QVariant& value) {
    bool ok = false;
    const uint scheme = unwrapped(value).toUInt(&ok);
    return ok && scheme == kPreferDark;
}

}  // namespace

void ColorSchemeWatcher::setPrefersDark(bool prefersDark) {
    if (m_prefersDark == prefersDark) {
        return;
    }
    m_prefersDark = prefersDark;
    Q_EMIT changed();
}

PortalColorSchemeWatcher::PortalColorSchemeWatcher(QDBusConnection connection, QObject* parent)
    : ColorSchemeWatcher(parent), m_connection(std::move(connection)) {
    if (!m_connection.isConnected()) {
        return;
    }
    m_connection.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"),
                         this, SLOT(onSettingChanged(QDBusMessage)));
    readInitialValue();
}

void PortalColorSchemeWatcher::readInitialValue() {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                       QStringLiteral("Read"));
    call << kAppearanceNamespace << kColorSchemeKey;
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, kReadTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return;
    }
    setPrefersDark(meansDark(reply.arguments().first()));
}

void PortalColorSchemeWatcher::onSettingChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() == 3 && arguments.at(0).toString() == kAppearanceNamespace &&
        arguments.at(1).toString() == kColorSchemeKey) {
        setPrefersDark(meansDark(arguments.at(2)));
    }
}
