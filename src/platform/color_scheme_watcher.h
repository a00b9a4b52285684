#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

// The desktop's light or dark preference. Without a desktop that tells, the preference is light.
class ColorSchemeWatcher : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] bool prefersDark() const { return m_prefersDark; }

Q_SIGNALS:
    // Sent only when the preference actually changes.
    void changed();

protected:
    void setPrefersDark(bool prefersDark);

private:
    bool m_prefersDark = false;
};

// Reads "color-scheme" of the "org.freedesktop.appearance" namespace from the desktop portal's
// settings and follows its SettingChanged signal. Portal values: 0 no preference, 1 prefer dark,
// 2 prefer light; only 1 counts as dark.
class PortalColorSchemeWatcher final : public ColorSchemeWatcher {
    Q_OBJECT

public:
    explicit PortalColorSchemeWatcher(QDBusConnection connection = QDBusConnection::sessionBus(),
                                      QObject* parent = nullptr);

private Q_SLOTS:
    // Takes the whole message: Qt 6.4 refuses to connect the signal to a slot typed
    // (QString, QString, QDBusVariant).
    void onSettingChanged(const QDBusMessage& message);

private:
    void readInitialValue();

    QDBusConnection m_connection;
};
