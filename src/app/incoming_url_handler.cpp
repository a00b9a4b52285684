#include "app/incoming_url_handler.h"

#include "foundation/sync_log.h"
#include "services/zoom_service.h"
#include "state/app_state.h"

#include <QPointer>
#include <QUrlQuery>

IncomingURLHandler::IncomingURLHandler(AppState& state, std::function<void()> showSettings)
    : m_state(state), m_showSettings(std::move(showSettings)) {}

void IncomingURLHandler::open(const QUrl& url) {
    if (url.scheme().isEmpty() || url.scheme().toLower() != QLatin1String("daymosaic")) {
        return;
    }
    // Host and path as written in the address, so that an encoded line break cannot start a line of its own
    // in the log.
    const QString callText =
        QString::fromUtf8(QUrl::toPercentEncoding(url.host(QUrl::FullyDecoded) + url.path(QUrl::FullyDecoded),
                                                  QByteArrayLiteral("/:@!$&'()*+,;=-._~")))
            .toLower();
    SyncLog::log(QStringLiteral("外部から呼び出し daymosaic://") + callText);
    if (!callText.contains(QLatin1String("zoom"))) {
        return;
    }

    std::optional<QString> handoff;
    std::optional<QString> state;
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == QLatin1String("handoff") && !handoff) {
            handoff = value;
        } else if (name == QLatin1String("state") && !state) {
            state = value;
        }
    }
    if (!handoff || handoff->isEmpty()) {
        // The connection is started from the settings window, by the user.
        m_showSettings();
        return;
    }
    if (m_redeeming || !m_state.zoom().isConnectionPending()) {
        SyncLog::log(QStringLiteral("Zoom 連携の引き継ぎを受け付けませんでした（待機中の接続がありません）"));
        return;
    }
    // The service compares the state with the waiting sign-in's: only that sign-in's own hand-off counts.
    redeem(std::move(*handoff), state.value_or(QString()));
}

void IncomingURLHandler::redeem(QString handoff, QString signInState) {
    m_redeeming = true;
    // Runs on by itself; the handler lives as long as the application.
    [](IncomingURLHandler* handler, QPointer<AppState> state, QString value,
       QString expected) -> QCoro::Task<> {
        const std::optional<QString> failure =
            co_await state->completeZoomHandoff(std::move(value), std::move(expected));
        handler->m_redeeming = false;
        if (failure) {
            SyncLog::log(QStringLiteral("Zoom 連携に失敗: ") + *failure);
            co_return;
        }
        SyncLog::log(QStringLiteral("Zoom と繋がりました（案内サイト経由）"));
        handler->m_showSettings();
    }(this, QPointer<AppState>(&m_state), std::move(handoff), std::move(signInState));
}
