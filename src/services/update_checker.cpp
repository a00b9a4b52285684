#include "services/update_checker.h"

#include "foundation/endpoints.h"
#include "foundation/text_chooser.h"
#include "logic/update_manifest.h"
#include "platform/url_opener.h"
#include "services/capped_download.h"
#include "services/reply_timeout.h"
#include "services/service_network.h"

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QSysInfo>

namespace {

QString noServerText() {
    return L(QStringLiteral("このビルドにはアップデートの配信元がありません。"),
             QStringLiteral("This build has no update server."));
}

}  // namespace

UpdateChecker::UpdateChecker(UpdateAlerts& alerts, UpdateInstaller& installer, QObject* parent)
    : QObject(parent), m_alerts(alerts), m_installer(installer) {}

std::optional<QUrl> UpdateChecker::latestManifestURL() {
    if (!Endpoints::secureRoot(updateEndpoint())) {
        return std::nullopt;
    }
    return Endpoints::url(updateEndpoint(), QStringLiteral("/linux/") + QSysInfo::buildCpuArchitecture() +
                                                QStringLiteral("/latest.json"));
}

QString UpdateChecker::localVersion() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0.0") : version;
}

QString UpdateChecker::failureText(const QString& detail) {
    const QString text = L(QStringLiteral("アップデートに失敗しました"), QStringLiteral("The update failed"));
    return detail.isEmpty() ? text : text + QLatin1Char('\n') + detail;
}

void UpdateChecker::checkForUpdates(bool silently) {
    (void)check(silently);
}

QCoro::Task<> UpdateChecker::check(bool silently) {
    if (m_checking || m_installer.isInstalling()) {
        co_return;
    }
    QPointer<UpdateChecker> self(this);
    const std::optional<QUrl> manifest = latestManifestURL();
    if (!manifest) {
        if (!silently) {
            // Nothing was asked, so nothing failed: the alert says only why no check is made.
            m_checking = true;
            const bool unset = Endpoints::root(updateEndpoint()).isEmpty();
            co_await m_alerts.showFailure(
                unset ? noServerText()
                      : L(QStringLiteral("アップデートの配信元のアドレスが安全ではありません。"),
                          QStringLiteral("The update server's address is not secure.")));
            if (self) {
                m_checking = false;
            }
        }
        co_return;
    }

    m_checking = true;
    QNetworkRequest request(*manifest);
    request.setRawHeader("Accept", "application/json");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    const CappedDownload reply = co_await cappedDownload(serviceNetworkManager(m_network), request,
                                                         kMaxManifestBytes, [](QNetworkReply& r) {
                                                             followOnlySafeRedirects(r);
                                                             ReplyTimeout::arm(&r, std::chrono::seconds(60));
                                                         });
    if (!self) {
        co_return;
    }
    std::optional<QString> failure;
    if (reply.tooLarge) {
        failure = L(QStringLiteral("アップデート情報が大きすぎます。"),
                    QStringLiteral("The update manifest is too large."));
    } else if (!reply.status) {
        failure = reply.errorText;
    } else if (*reply.status != 200) {
        failure = Lf(QStringLiteral("サーバーの応答: HTTP %d"),
                     QStringLiteral("The server answered HTTP %d."), *reply.status);
    }
    if (failure) {
        if (!silently) {
            co_await m_alerts.showFailure(failureText(*failure));
        }
    } else {
        co_await handleManifest(reply.body, silently);
    }
    if (self) {
        m_checking = false;
    }
}

QCoro::Task<> UpdateChecker::handleManifest(QByteArray body, bool silently) {
    const std::optional<UpdateManifest::Contents> contents = UpdateManifest::decode(body);
    if (!contents) {
        if (!silently) {
            co_await m_alerts.showFailure(failureText());
        }
        co_return;
    }
    if (!UpdateManifest::isNewerVersion(contents->version, localVersion())) {
        if (!silently) {
            co_await m_alerts.showUpToDate(
                L(QStringLiteral("最新バージョンです"), QStringLiteral("You are up to date")));
        }
        co_return;
    }
    const std::optional<QUrl> archive =
        contents->url ? UpdateManifest::archiveUrl(*contents->url) : std::nullopt;
    const std::optional<QByteArray> signature =
        contents->signature ? UpdateManifest::signatureBytes(*contents->signature) : std::nullopt;
    // A copy that installs what it downloads takes only a signed archive.
    if (!archive || (m_installer.canInstall() && !signature)) {
        if (!silently) {
            co_await m_alerts.showFailure(failureText());
        }
        co_return;
    }
    QPointer<UpdateChecker> self(this);
    const bool accepted = co_await m_alerts.offerUpdate(
        Lf(QStringLiteral("新しいバージョン %@ が利用できます。今すぐ更新しますか？"),
           QStringLiteral("Version %@ is available. Update now?"), contents->version));
    if (!accepted || !self) {
        co_return;
    }
    const std::optional<QUrl> page = contents->page ? UpdateManifest::pageUrl(*contents->page) : std::nullopt;
    // Started, not awaited: the installation runs on after the check has ended.
    (void)installOrOpen(*archive, signature, page);
}

QCoro::Task<> UpdateChecker::installOrOpen(QUrl archive, std::optional<QByteArray> signature,
                                           std::optional<QUrl> page) {
    if (!m_installer.canInstall() || !signature) {
        UrlOpener::shared().open(page.value_or(archive));
        co_return;
    }
    QPointer<UpdateChecker> self(this);
    const std::optional<QString> failure = co_await m_installer.install(archive, *signature);
    if (!self || !failure) {
        co_return;
    }
    co_await m_alerts.showFailure(failureText(*failure));
    if (self) {
        Q_EMIT installationFinished();
    }
}
