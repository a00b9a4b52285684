#pragma once

#include "services/update_installer.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

// The three alerts of the update check. Each returns when the user closed it; none blocks the event
// loop. The application shows message boxes; tests record.
class UpdateAlerts {
public:
    virtual ~UpdateAlerts() = default;
    // "Version 2.0 is available. Update now?": true for "Update Now".
    virtual QCoro::Task<bool> offerUpdate(QString text) = 0;
    virtual QCoro::Task<> showUpToDate(QString text) = 0;
    virtual QCoro::Task<> showFailure(QString text) = 0;
};

// Looks for a newer version in the update server's manifest, at each showing of the main window's
// content (silently: only a newer version is shown) and on the menu command (every outcome is shown).
// A newer version is installed by the installer where this copy can replace itself, else its page (or
// archive) is opened in the browser. One check at a time, and none while an installation runs.
class UpdateChecker final : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kMaxManifestBytes = 64 * 1024;

    UpdateChecker(UpdateAlerts& alerts, UpdateInstaller& installer, QObject* parent = nullptr);

    [[nodiscard]] bool isChecking() const { return m_checking; }

    // Starts a check and returns at once.
    void checkForUpdates(bool silently);
    // The check itself: ends when its alert (if any) has been closed, or when the accepted update
    // ended in the browser; an accepted installation goes on after it.
    QCoro::Task<> check(bool silently);

    // <root>/linux/<processor>/latest.json; nothing without a root with https (or loopback http).
    [[nodiscard]] static std::optional<QUrl> latestManifestURL();
    // The application's version, "0.0" when it has none.
    [[nodiscard]] static QString localVersion();

    [[nodiscard]] static QString failureText(const QString& detail = {});

Q_SIGNALS:
    // An accepted installation ended without quitting (its failure alert closed).
    void installationFinished();

private:
    QCoro::Task<> handleManifest(QByteArray body, bool silently);
    QCoro::Task<> installOrOpen(QUrl archive, std::optional<QByteArray> signature, std::optional<QUrl> page);

    UpdateAlerts& m_alerts;
    UpdateInstaller& m_installer;
    QPointer<QNetworkAccessManager> m_network;
    bool m_checking = false;
};
