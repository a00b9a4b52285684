/*
 * Runs whole update checks against a scripted HTTP server and judges them by what was requested,
 * shown and opened. The fixture points the update root at the server, serve() scripts the
 * manifest, and check() runs one check to its end; the recorded alerts and addresses are read
 * afterwards. Those recordings and the server's request list grow from check to check, so a test
 * either clears the alerts or expects running totals. The last test builds its own checker,
 * because it needs a root that is absent or refused.
 */
#include "services/update_checker.h"

#include "foundation/endpoints.h"
#include "update_fakes.h"

#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/qstring_printer.h"
#include "support/recording_url_opener.h"
#include "support/scoped_environment.h"

#include <QJsonObject>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace update_checker_test {

namespace {

// The processor part is computed, so the tests hold on any machine: on x86_64 the path is
// /updates/linux/x86_64/latest.json.
const QString kManifestPath =
    QStringLiteral("/updates/linux/") + QSysInfo::buildCpuArchitecture() + QStringLiteral("/latest.json");

// A check against a fake server, with a copy that cannot replace itself (a plain file as executable).
class UpdateCheckerTest : public ::testing::Test {
protected:
    // The key is filled in and the executable is an ordinary system program, so an accepted offer
    // leads to the browser and not to an installation.
    UpdateCheckerTest()
        : m_root(QByteArrayLiteral("DAYMOSAIC_UPDATE_URL"), m_server.url(QStringLiteral("/updates"))),
          m_installer(UpdateInstaller::Config{QStringLiteral("/usr/bin/true"), QByteArray(32, 'k')},
                      m_relauncher),
          m_checker(m_alerts, m_installer) {}

    // Scripting the same path again replaces the earlier answer; the loops over cases below depend
    // on this.
    void serve(const QByteArray& body, int status = 200) {
        m_server.on("GET", kManifestPath, ScriptedResponse{status, body});
    }
    void check(bool silently) { awaitTask(m_checker.check(silently)); }

    // Members are built in this order: m_root needs the server's address, and the installer and
    // checker are built from the fakes above them. Moving one of them up would use a member before
    // it exists.
    FakeHttpServer m_server;
    ScopedEnvironmentVariable m_root;
    // The local version that manifests are compared with, unless a test sets another: 2.0 is
    // newer, 1.0 is not.
    ScopedApplicationVersion m_version{QStringLiteral("1.9")};
    RecordingUrlOpener m_opener;
    RecordingUpdateAlerts m_alerts;
    FakeRelauncher m_relauncher;
    UpdateInstaller m_installer;
    UpdateChecker m_checker;
};

TEST_F(UpdateCheckerTest, AsksForThePlatformsManifestAndOffersANewerVersion) {
    // The lower-case "v" is dropped before comparing and showing, so "v2.0" is offered as "Version
    // 2.0".
    serve(
        R"({"version":"v2.0","url":"https://example.com/Daymosaic-2.0.zip","page":"https://example.com/2.0"})");
    check(true);

    // Fatal on purpose: with no request recorded, the index below would be out of range.
    ASSERT_EQ(m_server.requests().size(), 1);
    EXPECT_EQ(m_server.requests()[0].path, kManifestPath);
    EXPECT_EQ(m_server.requests()[0].header("accept"), "application/json");
    ASSERT_EQ(m_alerts.kinds(), QStringList{QStringLiteral("offer")});
    EXPECT_EQ(m_alerts.shown[0].text, QStringLiteral("Version 2.0 is available. Update now?"));
    // This copy cannot replace itself: the release page opens instead.
    EXPECT_EQ(m_opener.opened(), QList<QUrl>{QUrl(QStringLiteral("https://example.com/2.0"))});
    EXPECT_FALSE(m_checker.isChecking());
}

TEST_F(UpdateCheckerTest, WithoutAPageTheArchiveOpensAndLaterOpensNothing) {
    // The page is plain http on another host, so it is passed over as if it were missing and the
    // https archive address takes its place.
    serve(R"({"version":"2.0","url":"https://example.com/a.zip","page":"http://example.com/plain"})");
    check(false);
    EXPECT_EQ(m_opener.opened(), QList<QUrl>{QUrl(QStringLiteral("https://example.com/a.zip"))});

    // The offer is still shown when it will be declined. The count of one opened address below is
    // left from the first check.
    m_alerts.acceptOffer = false;
    check(false);
    EXPECT_EQ(m_alerts.kinds(), (QStringList{QStringLiteral("offer"), QStringLiteral("offer")}));
    EXPECT_EQ(m_opener.opened().size(), 1);
}

TEST_F(UpdateCheckerTest, EveryFailureIsShownInteractivelyAndNothingSilently) {
    struct Case {
        const char* what;
        int status;
        QByteArray body;
        QString detail;  // what the failure alert adds after its first line
    };
    // Each body is picked so that one rule alone can refuse it. The 404 carries a valid manifest
    // for 9.0, so the status must count before the body; the numeric 3 would be newer than 1.9 if
    // numbers were accepted; the long body passes 70000 bytes and must be reported for its size,
    // not for its missing url.
    const Case cases[] = {
        {"error page", 404, R"({"version":"9.0","url":"https://h/a.zip"})",
         QStringLiteral("The server answered HTTP 404.")},
        {"server error", 500, "oops", QStringLiteral("The server answered HTTP 500.")},
        {"array body", 200, "[]", {}},
        {"numeric version", 200, R"({"version":3})", {}},
        {"not JSON", 200, "<html></html>", {}},
        {"upper-case ZIP", 200, R"({"version":"2.0","url":"https://h/a.ZIP"})", {}},
        {"query after .zip", 200, R"({"version":"2.0","url":"https://h/a.zip?x=1"})", {}},
        {"missing url", 200, R"({"version":"2.0"})", {}},
        {"http archive elsewhere", 200, R"({"version":"2.0","url":"http://example.com/a.zip"})", {}},
        {"too large", 200, "{\"version\":\"2.0\",\"x\":\"" + QByteArray(70000, 'x') + "\"}",
         QStringLiteral("The update manifest is too large.")},
    };
    for (const Case& c : cases) {
        serve(c.body, c.status);
        // Alerts pile up across cases, so without this the silent check would seem to have shown
        // the previous case's failure.
        m_alerts.shown.clear();
        check(true);
        EXPECT_TRUE(m_alerts.shown.isEmpty()) << c.what;
        check(false);
        ASSERT_EQ(m_alerts.kinds(), QStringList{QStringLiteral("failure")}) << c.what;
        EXPECT_EQ(m_alerts.shown[0].text, c.detail.isEmpty()
                                              ? QStringLiteral("The update failed")
                                              : QStringLiteral("The update failed\n") + c.detail)
            << c.what;
        // A failed check must give up its running state too, or the next case's checks would
        // return without doing anything.
        EXPECT_FALSE(m_checker.isChecking());
    }
    EXPECT_TRUE(m_opener.opened().isEmpty());
}

TEST_F(UpdateCheckerTest, NotNewerIsUpToDateOnlyWhenAsked) {
    struct Case {
        QByteArray body;
        const char* local;
    };
    // Missing parts count as zero, so 1.9.0 equals 1.9. In the last case the third part cannot
    // have been read as 1, since 2.0.1 would be newer than 2.0.0. Its url "x" causes no failure,
    // because the url matters only for a newer version.
    const Case cases[] = {
        {R"({"version":"1.9.0"})", "1.9"},  // equal; no url needed
        {R"({"version":"V2.0"})", "1.9"},   // capital V: reads as 0
        {R"({"version":"2.0.1-rc","url":"x"})", "2.0.0"},
    };
    for (const Case& c : cases) {
        // Lies over the fixture's 1.9 for one round and puts it back at the end of the round.
        ScopedApplicationVersion version{QString::fromLatin1(c.local)};
        serve(c.body);
        m_alerts.shown.clear();
        check(true);
        EXPECT_TRUE(m_alerts.shown.isEmpty()) << c.body.constData();
        check(false);
        ASSERT_EQ(m_alerts.kinds(), QStringList{QStringLiteral("upToDate")}) << c.body.constData();
        EXPECT_EQ(m_alerts.shown[0].text, QStringLiteral("You are up to date"));
    }
}

TEST_F(UpdateCheckerTest, WithoutAnApplicationVersionAnyPositiveVersionIsNewer) {
    ScopedApplicationVersion none{QString()};
    // Against the fixture's 1.9 this would be up to date; it is offered only because the local
    // version is empty.
    serve(R"({"version":"0.1","url":"https://h/a.zip"})");
    check(true);
    EXPECT_EQ(m_alerts.kinds(), QStringList{QStringLiteral("offer")});
}

TEST_F(UpdateCheckerTest, RedirectsAreFollowedOnlyToSafeAddresses) {
    const auto redirectTo = [](const QString& target) {
        ScriptedResponse moved{302, {}};
        moved.headers.append({"Location", target.toUtf8()});
        return moved;
    };
    m_server.on("GET", kManifestPath, redirectTo(m_server.url(QStringLiteral("/moved.json"))));
    m_server.on("GET", QStringLiteral("/moved.json"), ScriptedResponse{200, R"({"version":"1.0"})"});
    // Version 1.0 stands only in the redirect's target, so "up to date" proves that the second
    // address was fetched and read.
    check(false);
    EXPECT_EQ(m_alerts.kinds(), QStringList{QStringLiteral("upToDate")});

    m_server.on("GET", kManifestPath, redirectTo(QStringLiteral("http://example.com/latest.json")));
    m_alerts.shown.clear();
    check(false);
    EXPECT_EQ(m_alerts.kinds(), QStringList{QStringLiteral("failure")});
    // Still the one request from the first check: the refused redirect led nowhere else.
    EXPECT_EQ(m_server.requestsTo("GET", QStringLiteral("/moved.json")).size(), 1);
}

TEST_F(UpdateCheckerTest, ACheckWhileOneRunsDoesNothingUntilItsAlertCloses) {
    serve(R"({"version":"1.0"})");
    // Must be set before the check starts, so that its alert stays open and the check cannot end.
    m_alerts.holding = true;
    // Started without waiting: check() would block here, as the held alert ends only when the gate
    // opens further down.
    m_checker.checkForUpdates(false);
    ASSERT_TRUE(m_server.waitForRequests(1));
    // The request's arrival is not enough. The reply still has to pass through the event loop and
    // be compared before the alert is recorded.
    while (m_alerts.shown.isEmpty()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_TRUE(m_checker.isChecking());
    // Both return although the first alert is still open; had they queued behind it, these calls
    // would never end.
    check(false);
    check(true);
    EXPECT_EQ(m_server.requests().size(), 1);
    EXPECT_EQ(m_alerts.shown.size(), 1);

    // The waiting check runs to its end inside this call, which is why the next line needs no
    // event processing. The gate then stays open, so the check after it passes although holding is
    // still true.
    m_alerts.hold.open();
    EXPECT_FALSE(m_checker.isChecking());
    check(false);
    EXPECT_EQ(m_server.requests().size(), 2);
}

TEST(UpdateCheckerRoot, WithoutARootSilentChecksDoNothingAndAskedOnesSaySo) {
    ScopedEnvironmentVariable unset(QByteArrayLiteral("DAYMOSAIC_UPDATE_URL"), QString());
    // A precondition: with a root built in, the silent check below would go out to a real server.
    ASSERT_TRUE(Endpoints::root(updateEndpoint()).isEmpty());  // the test build has no root
    RecordingUpdateAlerts alerts;
    FakeRelauncher relauncher;
    UpdateInstaller installer({QStringLiteral("/usr/bin/true"), {}}, relauncher);
    UpdateChecker checker(alerts, installer);

    awaitTask(checker.check(true));
    EXPECT_TRUE(alerts.shown.isEmpty());
    awaitTask(checker.check(false));
    ASSERT_EQ(alerts.kinds(), QStringList{QStringLiteral("failure")});
    // The whole text, without the "The update failed" line that the failures above begin with.
    EXPECT_EQ(alerts.shown[0].text, QStringLiteral("This build has no update server.")) << "nothing failed";

    // A root over plain http to another host is never asked.
    ScopedEnvironmentVariable plain(QByteArrayLiteral("DAYMOSAIC_UPDATE_URL"),
                                    QStringLiteral("http://example.com/u"));
    // No address is given for such a root, yet the check reports it with a text of its own, apart
    // from a missing root. The alerts are not cleared, so the second entry is the one to read.
    EXPECT_FALSE(UpdateChecker::latestManifestURL());
    awaitTask(checker.check(false));
    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(alerts.shown[1].text, QStringLiteral("The update server's address is not secure."));
}

}  // namespace

}  // namespace update_checker_test
