// Addresses of the application's scheme: what is logged, and that a Zoom hand-off is redeemed only
// for a connection the user started and only once.
#include "app/incoming_url_handler.h"

#include "foundation/sync_log.h"
#include "logic/pkce.h"
#include "state/state_fakes.h"
#include "state/zoom_state.h"
#include "support/await_task.h"
#include "support/locale_scopes.h"
#include "support/sync_log_messages.h"
#include "support/temp_home.h"
#include "support/zoom_service_stub.h"

#include <QFile>
#include <QTest>
#include <QUrlQuery>

namespace incoming_url_handler_test {

namespace {

// A Zoom service whose connection waits for a hand-off while `pending`; a redemption ends the wait.
class HandoffZoom final : public ZoomServiceStub {
public:
    // Set by a test to stand for a sign-in that is under way.
    bool pending = false;
    std::optional<QString> failure;  // the redemption fails with this description
    // When set, a redemption stops at this gate until the test opens it, which leaves time to send
    // another address in between.
    std::shared_ptr<Gate> holdRedemption;
    QStringList redeemed;
    QStringList states;  // the state each redemption was given
    int connects = 0;

    // Counts as configured from the first recorded redemption on, even one that then fails.
    QCoro::Task<bool> isConfigured() override { co_return !redeemed.isEmpty(); }
    [[nodiscard]] bool isConnectionPending() const override { return pending; }
    // The arguments are taken by value because the coroutine may suspend, and references to the
    // caller's strings could dangle by then. Both are recorded before the suspension, so a test
    // sees a redemption that is still held.
    QCoro::Task<> redeemHandoff(QString handoff, QString state) override {
        redeemed.append(handoff);
        states.append(state);
        if (const std::shared_ptr<Gate> gate = holdRedemption) {
            co_await gate->wait();
        }
        // Cleared only after the gate, so the service still reports a waiting connection while a
        // redemption is held. A second hand-off in that time has to be refused on the handler's
        // own account.
        pending = false;  // whatever the outcome
        if (failure) {
            throw AppError(*failure, *failure);
        }
    }
    QCoro::Task<> connect() override {
        ++connects;
        co_return;
    }
};

// Members are destroyed in reverse order: the handler goes before the state it refers to, and the
// state before the Zoom service it was given by pointer.
class IncomingURLTest : public StateFixture {
protected:
    TempHome m_home;
    HandoffZoom m_zoom;
    std::unique_ptr<AppState> m_state;
    int m_settingsShown = 0;
    std::unique_ptr<IncomingURLHandler> m_handler;

    void SetUp() override {
        // The Zoom service must be replaced before the state is built from these services.
        AppStateServices all = services();
        all.zoom = &m_zoom;
        m_state = std::make_unique<AppState>(all);
        m_handler = std::make_unique<IncomingURLHandler>(*m_state, [this] { ++m_settingsShown; });
    }
    // The log lines written while `url` was handled and its task ran.
    QStringList open(const QString& url) {
        const qsizetype before = logLines().size();
        m_handler->open(QUrl(url));
        // Lets the task started by open() run, so its log lines are included in the result.
        drainEvents();
        return logLines().mid(before);
    }
    static QStringList logLines() { return syncLogMessages(); }
};

const QString kRefused =
    QStringLiteral("Zoom 連携の引き継ぎを受け付けませんでした（待機中の接続がありません）");
const QString kConnected = QStringLiteral("Zoom と繋がりました（案内サイト経由）");

TEST_F(IncomingURLTest, OtherAddressesAreLoggedAtMost) {
    struct Case {
        const char* url;
        QStringList log;
    };
    const QList<Case> cases{
        {"https://example.com/zoom?handoff=abc", {}},
        {"zoom?handoff=abc", {}},
        {"daymosaic://open/today", {"外部から呼び出し daymosaic://open/today"}},
        {"DayMosaic://Calendar/Week?x=1", {"外部から呼び出し daymosaic://calendar/week"}},
        // An encoded line break stays encoded: no address writes a line of its own into the log.
        {"daymosaic://open/x%0A%5B2026-01-01%2000:00:00%5D%20forged",
         {"外部から呼び出し daymosaic://open/x%0a%5b2026-01-01%2000:00:00%5d%20forged"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(open(QString::fromLatin1(c.url)), c.log) << c.url;
    }
    EXPECT_EQ(m_settingsShown, 0);
    EXPECT_TRUE(m_zoom.redeemed.isEmpty());
    EXPECT_EQ(m_zoom.connects, 0);
}

TEST_F(IncomingURLTest, WithoutAHandoffValueTheSettingsComeForwardAndNothingSignsIn) {
    // The parameter name is case-sensitive, so "Handoff" counts as missing, whereas "ZOOMconnect"
    // in the path is still recognised as a Zoom address.
    for (const char* url : {"daymosaic://zoom", "daymosaic://zoom?handoff=", "daymosaic://zoom?Handoff=abc",
                            "daymosaic://app/ZOOMconnect?other=1"}) {
        // Reset for each address, so the check below demands exactly one call per address.
        m_settingsShown = 0;
        const QStringList log = open(QString::fromLatin1(url));
        EXPECT_EQ(log.size(), 1) << url;
        EXPECT_EQ(m_settingsShown, 1) << url;
    }
    EXPECT_EQ(m_zoom.connects, 0);
    EXPECT_TRUE(m_zoom.redeemed.isEmpty());
}

TEST_F(IncomingURLTest, AHandoffIsRefusedUnlessAConnectionWaits) {
    const QStringList log = open(QStringLiteral("daymosaic://zoom?handoff=stolen-value"));
    // The address is logged without its query, so the hand-off value does not get into the log
    // even when it is refused.
    EXPECT_EQ(log, (QStringList{"外部から呼び出し daymosaic://zoom", kRefused}));
    EXPECT_TRUE(m_zoom.redeemed.isEmpty());
    EXPECT_EQ(m_settingsShown, 0);
    EXPECT_FALSE(m_state->zoomConfigured.value());
}

TEST_F(IncomingURLTest, AWaitingConnectionTakesTheFirstHandoffOnce) {
    m_zoom.pending = true;
    // Both parameters appear twice and the first of each counts. Values are decoded on the way:
    // "first%20value" arrives as "first value" and "s%2D1" as "s-1".
    const QStringList log = open(
        QStringLiteral("daymosaic://zoom/done?handoff=first%20value&state=s%2D1&handoff=second&state=s2"));
    EXPECT_EQ(log, (QStringList{"外部から呼び出し daymosaic://zoom/done", kConnected}));
    EXPECT_EQ(m_zoom.redeemed, QStringList{"first value"});
    EXPECT_EQ(m_zoom.states, QStringList{"s-1"}) << "the first state goes with it";
    EXPECT_EQ(m_settingsShown, 1);
    // The state asks the service again after the redemption, and the fake now answers that it is
    // configured.
    EXPECT_TRUE(m_state->zoomConfigured.value());
    // Goes through the whole log and not only the lines of this call.
    for (const QString& line : logLines()) {
        EXPECT_FALSE(line.contains(QLatin1String("first"))) << "the value is never logged";
        EXPECT_FALSE(line.contains(QLatin1String("s-1"))) << "nor the state";
    }

    // The connection no longer waits: a replay is refused.
    EXPECT_EQ(open(QStringLiteral("daymosaic://zoom?handoff=first%20value")).last(), kRefused);
    // The replay did not reach the service, so the count stays at one.
    EXPECT_EQ(m_zoom.redeemed.size(), 1);
}

TEST_F(IncomingURLTest, ASecondHandoffWhileTheFirstIsRedeemedIsRefused) {
    m_zoom.pending = true;
    m_zoom.holdRedemption = std::make_shared<Gate>();
    // This redemption stops at the gate, and open() returns with it unfinished.
    open(QStringLiteral("daymosaic://zoom?handoff=one"));
    EXPECT_TRUE(m_handler->isRedeeming());
    EXPECT_EQ(open(QStringLiteral("daymosaic://zoom?handoff=two")).last(), kRefused);
    m_zoom.holdRedemption->open();
    // The first redemption resumes and ends here; "two" must not have been queued behind it.
    drainEvents();
    EXPECT_EQ(m_zoom.redeemed, QStringList{"one"});
    EXPECT_FALSE(m_handler->isRedeeming());
}

TEST_F(IncomingURLTest, AFailedRedemptionIsLoggedAndOpensNothing) {
    m_zoom.pending = true;
    // The handler appends this description to its failure line, so the text is expected again
    // below.
    m_zoom.failure = QStringLiteral("引き継ぎコードの期限が切れています");
    const QStringList log = open(QStringLiteral("daymosaic://zoom?handoff=old"));
    EXPECT_EQ(log, (QStringList{"外部から呼び出し daymosaic://zoom",
                                "Zoom 連携に失敗: 引き継ぎコードの期限が切れています"}));
    EXPECT_EQ(m_settingsShown, 0);
    EXPECT_FALSE(m_handler->isRedeeming());
}

// Over the network service and the fake relay: a web page can open the application's address with a
// hand-off of a sign-in that it ran itself; only the waiting sign-in's own state lets a hand-off through.
TEST(IncomingURLOverTheRelay, AHandoffWithoutOrWithAnotherStateIsRefusedWhileASignInWaits) {
    const InterfaceLanguage english{QStringLiteral("en")};
    ZoomState zoom;
    int settingsShown = 0;
    IncomingURLHandler handler(*zoom.state, [&settingsShown] { ++settingsShown; });
    // The sign-in runs on while the test sends addresses. Its task is kept so that its result can
    // be awaited at the end.
    QCoro::Task<std::optional<QString>> connecting = zoom.state->connectZoom();
    // The state and the code challenge are read from the address opened in the browser, so the
    // test has to wait until there is one.
    ASSERT_TRUE(waitUntil([&zoom] { return !zoom.rig.browser.opened().isEmpty(); }));
    const QUrlQuery consent(zoom.rig.browser.opened().last());
    const QString state = consent.queryItemValue(QStringLiteral("state"));
    const auto open = [&handler](const QString& url) {
        handler.open(QUrl(url));
        // A redemption may go over the network, so the log and the session are only settled once
        // the handler is no longer redeeming.
        EXPECT_TRUE(waitUntil([&handler] { return !handler.isRedeeming(); }));
    };

    // A hand-off the relay did issue, but for another account and another code challenge than the
    // waiting sign-in's.
    const QString attackers = zoom.rig.zoom.issueHandoff(QStringLiteral("attacker@example.com"),
                                                         Pkce::codeChallengeS256(QStringLiteral("theirs")));
    // In turn: no state, a wrong state, and an empty state followed by the right one. The last is
    // refused too because the first value counts, so adding the right state later does not help.
    for (const QString& query :
         {QStringLiteral("handoff=") + attackers, QStringLiteral("handoff=%1&state=forged").arg(attackers),
          QStringLiteral("state=&handoff=%1&state=%2").arg(attackers, state)}) {
        open(QStringLiteral("daymosaic://zoom?") + query);
        EXPECT_TRUE(syncLogMessages().last().startsWith(QStringLiteral("Zoom 連携に失敗: ")))
            << query.toStdString();
        // A refused hand-off must not end the wait, or a foreign page could cancel the user's
        // sign-in.
        EXPECT_TRUE(zoom.rig.service.isConnectionPending()) << "the user's sign-in still waits";
    }
    // The state is compared before anything is sent: the relay saw no redeem request for any of
    // the three.
    EXPECT_TRUE(zoom.rig.zoom.requestsTo("POST", "/api/zoom/redeem").isEmpty());
    EXPECT_EQ(zoom.rig.session(), std::nullopt);
    EXPECT_EQ(settingsShown, 0);

    // The relay's page hands the user's own sign-in over with its state.
    const QString own = zoom.rig.zoom.issueHandoff(QStringLiteral("user@example.com"),
                                                   consent.queryItemValue(QStringLiteral("code_challenge")));
    open(QStringLiteral("daymosaic://zoom?handoff=%1&state=%2").arg(own, state));
    EXPECT_EQ(syncLogMessages().last(), kConnected);
    EXPECT_EQ(settingsShown, 1);
    // No value means that the sign-in ended without an error, so the hand-off also completed the
    // task started above.
    EXPECT_EQ(awaitTask(std::move(connecting)), std::nullopt);
    // The next check dereferences the session, so the test must stop here if there is none.
    ASSERT_TRUE(zoom.rig.session());
    EXPECT_EQ(zoom.rig.zoom.sessionUser(QString::fromUtf8(*zoom.rig.session())),
              QStringLiteral("user@example.com"));
    EXPECT_EQ(zoom.state->zoomAccountEmail.value(), QStringLiteral("user@example.com"))
        << "the settings show whose Zoom was connected";
}

}  // namespace

}  // namespace incoming_url_handler_test
