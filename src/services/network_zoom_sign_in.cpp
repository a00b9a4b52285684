// The browser sign-in to Zoom through the product's relay, the hand-off that completes it, and signing out.
#include "foundation/secret_comparison.h"
#include "foundation/sync_log.h"
#include "logic/pkce.h"
#include "platform/url_opener.h"
#include "services/network_zoom_service.h"
#include "services/zoom_oauth_client.h"

#include <QTimer>

#include <coroutine>
#include <variant>

// One browser sign-in waiting for its answer: the code that the listener receives, or the end that a
// hand-off or a newer sign-in gives it. Whatever comes first counts; the rest is ignored.
struct NetworkZoomService::SignIn {
    // The code to trade, or how the sign-in ended (a null pointer: connected by a hand-off).
    using Outcome = std::variant<QString, std::exception_ptr>;

    std::unique_ptr<LoopbackServer> listener;
    // Its PKCE values: the state that its answer must carry, and the verifier the relay checks.
    QString state;
    QString verifier;
    // A hand-off is being redeemed for it: the listener's answer no longer counts.
    bool claimedByHandoff = false;
    std::optional<Outcome> outcome;
    std::coroutine_handle<> waiting;

    void settle(Outcome result) {
        if (outcome) {
            return;
        }
        outcome = std::move(result);
        if (waiting) {
            // From the event loop, never from inside the caller that settles it.
            QTimer::singleShot(0, [handle = waiting] { handle.resume(); });
        }
    }

    struct Awaitable {
        std::shared_ptr<SignIn> signIn;
        [[nodiscard]] bool await_ready() const noexcept { return signIn->outcome.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { signIn->waiting = handle; }
        // The code, or nothing when a hand-off connected; rethrows a failure.
        std::optional<QString> await_resume() const {
            if (const auto* code = std::get_if<QString>(&*signIn->outcome)) {
                return *code;
            }
            if (const std::exception_ptr failure = std::get<std::exception_ptr>(*signIn->outcome)) {
                std::rethrow_exception(failure);
            }
            return std::nullopt;
        }
    };
};

bool NetworkZoomService::isConnectionPending() const {
    return m_signIn && !m_signIn->outcome && !m_signIn->claimedByHandoff;
}

QCoro::Task<> NetworkZoomService::forwardListenerAnswer(std::shared_ptr<SignIn> signIn,
                                                        LoopbackServer* listener) {
    // The wait is registered before this first suspends; afterwards only the shared sign-in is touched, since
    // the listener and the service may be gone by then.
    SignIn::Outcome result;
    try {
        result = co_await listener->waitForCode();
    } catch (...) {
        result = std::current_exception();
    }
    if (!signIn->claimedByHandoff) {
        signIn->settle(std::move(result));
    }
}

void NetworkZoomService::endSignIn(std::shared_ptr<SignIn> signIn, std::exception_ptr outcome) {
    if (m_signIn == signIn) {
        m_signIn.reset();
    }
    signIn->settle(outcome);
    // Closes the port at once (it is fixed) and frees the listener's wait.
    signIn->listener.reset();
}

QCoro::Task<> NetworkZoomService::connect() {
    const QString clientId = ZoomOAuthClient::clientId();
    if (ZoomOAuthClient::relayRoot().isEmpty() || clientId.isEmpty()) {
        throw ZoomError::noRelay();
    }
    if (m_signIn) {
        endSignIn(m_signIn, std::make_exception_ptr(OAuthError::noCode()));
    }
    const QString verifier = pkceRandomString(64);
    const QString state = pkceRandomString(32);

    auto signIn = std::make_shared<SignIn>();
    signIn->state = state;
    signIn->verifier = verifier;
    signIn->listener = std::make_unique<LoopbackServer>(state);
    signIn->listener->setWaitLimit(m_options.signInWaitLimit);
    co_await signIn->listener->start(m_options.loopbackPort);
    m_signIn = signIn;
    forwardListenerAnswer(signIn, signIn->listener.get());

    const QString redirectUri =
        Endpoints::url(kZoomRelayEndpoint, QStringLiteral("/zoom/callback")).toString();
    UrlOpener::shared().open(
        zoomAuthorizeURL(Endpoints::url(kZoomOAuthEndpoint, QStringLiteral("/oauth/authorize")), clientId,
                         redirectUri, Pkce::codeChallengeS256(verifier), state));

    SignIn::Awaitable answer{signIn};
    const std::weak_ptr<const bool> serviceAlive = m_alive;
    std::optional<QString> code;
    std::exception_ptr failure;
    try {
        code = co_await answer;
    } catch (...) {
        failure = std::current_exception();
    }
    if (serviceAlive.expired()) {
        // The service went while the answer's resumption was queued: end without touching it.
        if (failure) {
            std::rethrow_exception(failure);
        }
        if (code) {
            throw OAuthError::noCode();  // nothing is left to trade it
        }
        co_return;  // a hand-off connected it
    }
    if (m_signIn == signIn) {
        m_signIn.reset();
    }
    signIn->listener.reset();
    if (failure) {
        SyncLog::log(QStringLiteral("Zoom: サインインは完了しませんでした"));
        std::rethrow_exception(failure);
    }
    if (!code) {
        co_return;  // a hand-off through the application's address completed it
    }

    // Named locals: g++ 12 cannot keep an initializer list alive across a co_await.
    const QJsonObject exchange{{QStringLiteral("code"), *code}, {QStringLiteral("code_verifier"), verifier}};
    const QString handoff =
        co_await relayAnswerMember(QStringLiteral("exchange"), exchange, QStringLiteral("handoff"));
    co_await redeem(handoff, verifier);
    SyncLog::log(QStringLiteral("Zoom: サインインしました"));
}

QCoro::Task<> NetworkZoomService::redeem(QString handoff, QString verifier) {
    // The relay gives the session only for the verifier of the challenge that the sign-in began with.
    const QJsonObject body{{QStringLiteral("handoff"), handoff}, {QStringLiteral("code_verifier"), verifier}};
    const QString session =
        co_await relayAnswerMember(QStringLiteral("redeem"), body, QStringLiteral("session"));
    co_await storeRelaySession(session);
}

QCoro::Task<> NetworkZoomService::redeemHandoff(QString handoff, QString state) {
    // Only the sign-in that waits here, and only with its own state: any web page can open the application's
    // address, and a hand-off of a sign-in that someone else ran through the relay would connect their
    // account in place of the user's.
    if (!isConnectionPending() || !sameSecret(state, m_signIn->state)) {
        SyncLog::log(QStringLiteral("Zoom: 待機中のサインインのものではない引き継ぎを断りました"));
        throw OAuthError::badResponse(QStringLiteral("state mismatch"));
    }
    // The waiting sign-in is answered by this hand-off: its listener stops, and it ends as this ends.
    const std::shared_ptr<SignIn> waiting = m_signIn;
    waiting->claimedByHandoff = true;
    waiting->listener.reset();
    const std::weak_ptr<const bool> serviceAlive = m_alive;
    std::exception_ptr failure;
    try {
        co_await redeem(std::move(handoff), waiting->verifier);
    } catch (...) {
        failure = std::current_exception();
    }
    if (serviceAlive.expired()) {
        // The service's end settled the sign-in already; the session, if any, is stored.
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return;
    }
    endSignIn(waiting, failure);
    if (failure) {
        std::rethrow_exception(failure);
    }
    SyncLog::log(QStringLiteral("Zoom: 引き継ぎでサインインしました"));
}

QCoro::Task<> NetworkZoomService::disconnect() {
    if (const std::optional<QString> session = co_await relaySession()) {
        try {
            co_await relayRequest(QByteArrayLiteral("POST"), QStringLiteral("disconnect"), *session,
                                  std::nullopt);
        } catch (...) {
            // Forgotten here whether or not the relay could be told.
        }
    }
    co_await forgetUserConnection();
}
