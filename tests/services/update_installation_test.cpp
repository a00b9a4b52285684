/*
 * Runs updates from the manifest to the replaced folder, using real files in a temporary
 * directory, a scripted server and archives signed with a test key. SetUp() lays out an old copy,
 * serve() publishes an archive with its signature, and checkAndInstall() accepts the offer and
 * waits for the end. A test then compares the files on disk, the alerts and the relauncher's
 * steps, which together show how far the update got. The relauncher is a fake, so no new copy
 * really starts. The last test checks on its own which folders count as a portable copy.
 */
#include "services/update_checker.h"
#include "services/update_installer.h"

#include "update_fakes.h"

#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/qstring_printer.h"
#include "support/recording_url_opener.h"
#include "support/scoped_environment.h"
#include "support/sync_log_messages.h"
#include "support/update_archives.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace update_installation_test {

namespace {

const QString kManifestPath =
    QStringLiteral("/u/linux/") + QSysInfo::buildCpuArchitecture() + QStringLiteral("/latest.json");

// A file that cannot be opened gives a marker text instead of empty bytes, so a missing file
// cannot pass for an empty one and shows up clearly in a failed comparison.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns void because ASSERT_TRUE requires it; a failure there leaves only this helper, and the
// calling test runs on. Empty permissions keep the defaults. They are set after writing because
// some callers ask for a file without write permission.
void writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (permissions) {
        file.setPermissions(permissions);
    }
}

// A portable copy of version 1.9 in <temp>/apps/Daymosaic, an update server with a signed archive of
// version 2.0, and a checker that installs it.
class UpdateInstallationTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(root() + QStringLiteral("/daymosaic-portable"), {});
        writeFile(executable(), "old", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The new release has no such file, so it shows whether the folder was replaced as a
        // whole, left alone or merged.
        writeFile(root() + QStringLiteral("/share/old-only"), "old data");
        makeInstaller(m_key.publicKey());
    }

    QString parent() const { return m_temp.filePath(QStringLiteral("apps")); }
    QString root() const { return parent() + QStringLiteral("/Daymosaic"); }
    QString executable() const { return root() + QStringLiteral("/bin/daymosaic"); }

    // Rebuilds both objects for another key or size limit. The checker was built on the installer,
    // so it goes first and comes back last.
    void makeInstaller(const QByteArray& key, qint64 maxBytes = UpdateInstaller::kMaxArchiveBytes) {
        m_checker.reset();
        m_installer = std::make_unique<UpdateInstaller>(
            UpdateInstaller::Config{executable(), key, std::chrono::milliseconds(100), maxBytes},
            m_relauncher);
        m_checker = std::make_unique<UpdateChecker>(m_alerts, *m_installer);
    }

    // Serves `archive` with the manifest; the signature is of `signedBytes` (the archive itself by default).
    void serve(const QByteArray& archive, std::optional<QByteArray> signature = {}, int archiveStatus = 200) {
        // Without a given signature the archive itself is signed, so even a damaged or odd archive
        // gets past the signature check and meets the later ones. Tests of the signature pass
        // their own.
        const QByteArray sig = signature.value_or(m_key.sign(archive)).toBase64();
        m_server.on(
            "GET", kManifestPath,
            ScriptedResponse{200, R"({"version":"2.0","url":")" +
                                      m_server.url(QStringLiteral("/d/a.zip")).toUtf8() +
                                      R"(","page":"https://example.com/2.0","signature":")" + sig + "\"}"});
        m_server.on("GET", QStringLiteral("/d/a.zip"),
                    ScriptedResponse{archiveStatus, archive, "application/zip"});
    }

    // The work file lies beside apps, not in it, so it never appears in parentEntries(). Each call
    // overwrites it; the returned bytes are independent of it.
    QByteArray zipOf(const QList<ZipEntry>& entries) {
        const QString path = m_temp.filePath(QStringLiteral("made.zip"));
        EXPECT_TRUE(writeZip(path, entries));
        return readAll(path);
    }

    // Runs a check that accepts the offer, and waits for the installation to end.
    void checkAndInstall() {
        // The check's task can end while the installation is still going, hence the second wait
        // below.
        awaitTask(m_checker->check(true));
        // Gives up on an installation that does not finish, which the assertion after the loop
        // then reports.
        const QDeadlineTimer deadline(10000);
        while (m_installer->isInstalling() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        ASSERT_FALSE(m_installer->isInstalling());
    }

    // Hidden entries are included, so a leftover work folder or backup is noticed even if its name
    // starts with a dot. Sorting makes the list comparable.
    QStringList parentEntries() const {
        return QDir(parent()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    // Covers contents and surroundings: the old program and its data are intact, and nothing else
    // is left beside the copy.
    void expectUnchanged() {
        EXPECT_EQ(readAll(executable()), "old");
        EXPECT_EQ(readAll(root() + QStringLiteral("/share/old-only")), "old data");
        EXPECT_EQ(parentEntries(), QStringList{QStringLiteral("Daymosaic")});
    }

    QTemporaryDir m_temp;
    TestSigningKey m_key;
    FakeHttpServer m_server;
    // Has to follow m_server, whose address it puts into the environment.
    ScopedEnvironmentVariable m_rootVariable{QByteArrayLiteral("DAYMOSAIC_UPDATE_URL"),
                                             m_server.url(QStringLiteral("/u"))};
    ScopedApplicationVersion m_version{QStringLiteral("1.9")};
    RecordingUrlOpener m_opener;
    RecordingUpdateAlerts m_alerts;
    FakeRelauncher m_relauncher;
    // Declared before the checker so that it is destroyed after it, the same order that
    // makeInstaller() keeps.
    std::unique_ptr<UpdateInstaller> m_installer;
    std::unique_ptr<UpdateChecker> m_checker;
};

TEST_F(UpdateInstallationTest, ASignedArchiveReplacesTheCopyAndTheBackupGoesOnceTheNewCopyAnswers) {
    ASSERT_TRUE(m_installer->canInstall());
    // A leftover backup of an earlier run goes first; the copy is found by its marker, not its name.
    writeFile(root() + QStringLiteral(".bak/stale"), "stale");
    // The copy sits two folders deep beside an unrelated file, under a name other than the
    // installed one. It must still end up in the folder called Daymosaic.
    QList<ZipEntry> entries{ZipEntry::file(QStringLiteral("README"), "top")};
    entries += portableCopyEntries(QStringLiteral("release/Daymosaic-2.0-x/"), "2.0");
    serve(zipOf(entries));

    checkAndInstall();

    EXPECT_EQ(m_alerts.kinds(), QStringList{QStringLiteral("offer")});
    EXPECT_TRUE(readAll(executable()).contains("2.0"));
    EXPECT_TRUE(QFileInfo(executable()).isExecutable());
    // Gone because the whole folder was swapped; unpacking over the old one would have left it.
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/share/old-only")));
    EXPECT_EQ(parentEntries(), QStringList{QStringLiteral("Daymosaic")});  // no backup, no work folder
    // The order is the point: the user's writes end before this copy stops listening, the new copy
    // starts after that, and this one quits only once it has an answer.
    EXPECT_EQ(m_relauncher.steps, (QStringList{QStringLiteral("writes"), QStringLiteral("stop"),
                                               QStringLiteral("start ") + executable(),
                                               QStringLiteral("wait"), QStringLiteral("quit")}));
    EXPECT_TRUE(m_opener.opened().isEmpty());
}

TEST_F(UpdateInstallationTest, ANewCopyThatDoesNotAnswerIsTakenOutAndTheOldOnePutBack) {
    // The swap has already happened when the answer fails to come, so this covers the way back and
    // not an early refusal.
    m_relauncher.answers = false;
    serve(zipOf(portableCopyEntries(QStringLiteral("Daymosaic/"), "2.0")));

    checkAndInstall();

    expectUnchanged();
    // The old copy had stopped listening for the hand-over and goes on running, so it must listen
    // again.
    EXPECT_EQ(m_relauncher.steps.last(), QStringLiteral("listen"));
    ASSERT_EQ(m_alerts.kinds(), (QStringList{QStringLiteral("offer"), QStringLiteral("failure")}));
    EXPECT_EQ(m_alerts.shown[1].text, QStringLiteral("The update failed\nThe new version did not start."));
}

// A change the user made failed while the update waited for it, or the user kept an editor open: the
// new copy never starts beside this one, and the old copy is put back. Only the failure is told.
TEST_F(UpdateInstallationTest, AWriteThatFailsOrAnEditorKeptOpenBeforeTheHandOverStopsTheUpdate) {
    for (const UpdateRelauncher::Writes writes :
         {UpdateRelauncher::Writes::failed, UpdateRelauncher::Writes::calledOff}) {
        const bool failed = writes == UpdateRelauncher::Writes::failed;
        SCOPED_TRACE(failed ? "a write failed" : "called off");
        m_relauncher.writes = writes;
        // The same installer serves both rounds, so the steps and alerts of the first must go. The
        // second round also shows that a stopped update does not block the next one.
        m_relauncher.steps.clear();
        m_alerts.shown.clear();
        serve(zipOf(portableCopyEntries(QStringLiteral("Daymosaic/"), "2.0")));

        checkAndInstall();

        expectUnchanged();
        // There is no "stop" here, so this copy never ceased to listen and needs no "listen"
        // either.
        EXPECT_EQ(m_relauncher.steps, QStringList{QStringLiteral("writes")});
        if (failed) {
            ASSERT_EQ(m_alerts.kinds(), (QStringList{QStringLiteral("offer"), QStringLiteral("failure")}));
            EXPECT_EQ(
                m_alerts.shown[1].text,
                QStringLiteral("The update failed\nA change could not be saved, so the update was stopped."));
        } else {
            // Calling it off was the user's own decision, so no failure alert follows the offer.
            EXPECT_EQ(m_alerts.kinds(), QStringList{QStringLiteral("offer")});
        }
    }
}

TEST_F(UpdateInstallationTest, ArchivesThatAreNotTheSignedReleaseChangeNothing) {
    const QByteArray good = zipOf(portableCopyEntries(QStringLiteral("Daymosaic/"), "2.0"));
    QByteArray flipped = good;
    // Flips the lowest bit of the middle byte, for example 0x41 to 0x40. The length stays the
    // same, so only the signature can tell the two archives apart.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);
    const TestSigningKey stranger;
    const QString signatureText =
        QStringLiteral("The update failed\nThe download's signature could not be verified.");
    struct Case {
        const char* what;
        QByteArray archive;
        std::optional<QByteArray> signature;
        QString alert;
    };
    QList<ZipEntry> slip = portableCopyEntries(QStringLiteral("Daymosaic/"), "2.0");
    // "Daymosaic/.." leads back to the folder being unpacked into, and the second ".." to the one
    // above it.
    slip.append(ZipEntry::file(QStringLiteral("Daymosaic/../../escaped"), "x"));
    const QByteArray slipZip = zipOf(slip);
    const QByteArray linkZip = zipOf({ZipEntry::symlink(QStringLiteral("Daymosaic"), "/tmp")});
    // Laid out like a release and signed, but without the marker file that makes a folder a
    // portable copy.
    const QByteArray noMarker =
        zipOf({ZipEntry::file(QStringLiteral("Daymosaic/bin/daymosaic"), "2.0", 0755)});
    // The first two signatures do not fit the archive or the key. The others do fit, so those
    // archives are refused for their contents. The missing marker gives no detail, only the first
    // line of the alert.
    const Case cases[] = {
        {"flipped byte", flipped, m_key.sign(good), signatureText},
        {"another key's signature", good, stranger.sign(good), signatureText},
        {"zip slip", slipZip, std::nullopt,
         QStringLiteral("The update failed\nThe archive holds an unsafe entry.")},
        {"symbolic link", linkZip, std::nullopt,
         QStringLiteral("The update failed\nThe archive holds an unsafe entry.")},
        {"no marker", noMarker, std::nullopt, QStringLiteral("The update failed")},
        {"signed error page", "<html>not found</html>", std::nullopt,
         QStringLiteral("The update failed\nThe download is not an archive.")},
    };
    for (const Case& c : cases) {
        serve(c.archive, c.signature);
        m_alerts.shown.clear();
        checkAndInstall();
        expectUnchanged();
        // A file that escaped into apps would show up in expectUnchanged(); this looks one level
        // higher.
        EXPECT_FALSE(QFileInfo::exists(m_temp.filePath(QStringLiteral("escaped")))) << c.what;
        ASSERT_EQ(m_alerts.kinds(), (QStringList{QStringLiteral("offer"), QStringLiteral("failure")}))
            << c.what;
        EXPECT_EQ(m_alerts.shown[1].text, c.alert) << c.what;
    }
    // The steps are not cleared between cases, so this covers them all: a refused archive is
    // turned away before the user's writes are even waited for.
    EXPECT_TRUE(m_relauncher.steps.isEmpty());
}

// The signature covers the archive, not the manifest: a server that serves an older release, validly
// signed, under a newer "version" must not roll the copy back. The version inside the archive counts.
TEST_F(UpdateInstallationTest, ASignedArchiveOfAnOlderOrTheSameVersionIsRefused) {
    QList<ZipEntry> unversioned = portableCopyEntries(QStringLiteral("Daymosaic/"), "2.0");
    // Matched by its ending, because entry names carry the folder in front.
    unversioned.removeIf(
        [](const ZipEntry& entry) { return entry.name.endsWith(QLatin1String("daymosaic-version")); });
    struct Case {
        const char* what;
        QByteArray archive;
        QString alert;
        QString logged;  // the start of the sync log's line
    };
    // Stops short of the version number, so one text fits both cases that are not newer.
    const QString notNewer = QStringLiteral("アップデートを中止しました: アーカイブの版 ");
    const QString unnamed = QStringLiteral("アップデートを中止しました: アーカイブに版の記載がありません");
    // 1.8.5 is older because 8 is below 9 in the second part, though it has more parts than 1.9.
    // 1.9.0 equals 1.9, and equal is refused as well.
    const Case cases[] = {
        {"older", zipOf(portableCopyEntries(QStringLiteral("Daymosaic/"), "1.8.5")),
         QStringLiteral("The update failed\nThe update's version 1.8.5 is not newer than this version, 1.9."),
         notNewer},
        {"the same", zipOf(portableCopyEntries(QStringLiteral("Daymosaic/"), "1.9.0")),
         QStringLiteral("The update failed\nThe update's version 1.9.0 is not newer than this version, 1.9."),
         notNewer},
        {"no version file", zipOf(unversioned),
         QStringLiteral("The update failed\nThe update does not say which version it is."), unnamed},
    };
    for (const Case& c : cases) {
        serve(c.archive);  // the manifest says 2.0 and the signature is good
        m_alerts.shown.clear();
        checkAndInstall();
        expectUnchanged();
        ASSERT_EQ(m_alerts.kinds(), (QStringList{QStringLiteral("offer"), QStringLiteral("failure")}))
            << c.what;
        EXPECT_EQ(m_alerts.shown[1].text, c.alert) << c.what;
        // Each refusal writes its own line, so the newest message belongs to this case.
        EXPECT_TRUE(syncLogMessages().last().startsWith(c.logged)) << c.what;
    }
    EXPECT_TRUE(m_relauncher.steps.isEmpty());
}

TEST_F(UpdateInstallationTest, DownloadsThatFailOrPassTheLimitChangeNothing) {
    const QByteArray good = zipOf(portableCopyEntries(QStringLiteral("Daymosaic/"), "2.0"));
    // The body is the valid, signed archive, so the status alone must stop the installation.
    serve(good, std::nullopt, 404);
    checkAndInstall();
    expectUnchanged();
    ASSERT_EQ(m_alerts.shown.size(), 2);
    EXPECT_EQ(m_alerts.shown[1].text, QStringLiteral("The update failed\nThe server answered HTTP 404."));

    // One byte less than the archive: if it had 5000 bytes, the limit would be 4999. This shows
    // that the limit is applied exactly and to a download that is otherwise good.
    makeInstaller(m_key.publicKey(), good.size() - 1);
    serve(good);
    m_alerts.shown.clear();
    checkAndInstall();
    expectUnchanged();
    ASSERT_EQ(m_alerts.shown.size(), 2);
    EXPECT_EQ(m_alerts.shown[1].text, QStringLiteral("The update failed\nThe download is too large."));
}

// A copy that can replace itself needs the signature, so its absence is a failure at the check,
// before any offer or download. A copy that only opens a page is offered unsigned versions, as the
// checker's own tests show.
TEST_F(UpdateInstallationTest, AnInstallableCopyRefusesAnUnsignedNewerVersion) {
    m_server.on("GET", kManifestPath,
                ScriptedResponse{200, R"({"version":"2.0","url":")" +
                                          m_server.url(QStringLiteral("/d/a.zip")).toUtf8() + "\"}"});
    awaitTask(m_checker->check(false));
    EXPECT_EQ(m_alerts.kinds(), QStringList{QStringLiteral("failure")});
    EXPECT_EQ(m_server.requestsTo("GET", QStringLiteral("/d/a.zip")).size(), 0);
}

TEST_F(UpdateInstallationTest, CopiesThatMayNotReplaceThemselvesOnlyOpenThePage) {
    const QByteArray good = zipOf(portableCopyEntries(QStringLiteral("Daymosaic/"), "2.0"));
    serve(good);
    // No key in this build.
    makeInstaller({});
    EXPECT_FALSE(m_installer->canInstall());
    checkAndInstall();
    // No marker beside bin/.
    makeInstaller(m_key.publicKey());
    // Removed after the installer was built, so canInstall() has to look at the disk when asked
    // rather than remember an earlier state.
    QFile::remove(root() + QStringLiteral("/daymosaic-portable"));
    EXPECT_FALSE(m_installer->canInstall());
    checkAndInstall();

    // One page for each of the two checks: the offer is still made and accepted, but it ends in
    // the browser and the archive is not fetched.
    EXPECT_EQ(m_opener.opened(), (QList<QUrl>{QUrl(QStringLiteral("https://example.com/2.0")),
                                              QUrl(QStringLiteral("https://example.com/2.0"))}));
    EXPECT_EQ(m_server.requestsTo("GET", QStringLiteral("/d/a.zip")).size(), 0);
    EXPECT_TRUE(readAll(executable()) == "old");
}

TEST(PortableInstall, OnlyAUsersOwnMarkedCopyLaidOutAsReleasedReplacesItself) {
    QTemporaryDir temp;
    const QString root = temp.filePath(QStringLiteral("Daymosaic"));
    writeFile(root + QStringLiteral("/bin/daymosaic"), "x", QFile::ReadOwner | QFile::ExeOwner);
    // The path and the permissions are already right, so only the missing marker can be the
    // reason.
    EXPECT_FALSE(PortableInstall::rootOf(root + QStringLiteral("/bin/daymosaic")));  // no marker yet
    writeFile(root + QStringLiteral("/daymosaic-portable"), {});
    EXPECT_EQ(PortableInstall::rootOf(root + QStringLiteral("/bin/daymosaic")), root);

    // Through a symbolic link the real place counts.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/bin/daymosaic"), temp.filePath(QStringLiteral("link"))));
    // The link lies outside the root and has another name; the answer comes from the file it
    // points to.
    EXPECT_EQ(PortableInstall::rootOf(temp.filePath(QStringLiteral("link"))), root);
    // Elsewhere than bin/daymosaic (a build folder), or a system install.
    writeFile(root + QStringLiteral("/build/daymosaic"), "x", QFile::ReadOwner | QFile::ExeOwner);
    // The marker is still in the root and the file is executable, so the folder name alone
    // decides.
    EXPECT_FALSE(PortableInstall::rootOf(root + QStringLiteral("/build/daymosaic")));
    EXPECT_FALSE(PortableInstall::rootOf(QStringLiteral("/usr/bin/true")));
    // A root its user cannot write.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::ExeOwner);
    // The superuser may write regardless of permission bits, so the refusal cannot be tested under
    // that account.
    if (::geteuid() != 0) {
        EXPECT_FALSE(PortableInstall::rootOf(root + QStringLiteral("/bin/daymosaic")));
    }
    // Without write permission on this folder its entries could not be deleted, and the temporary
    // directory would be left behind.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

}  // namespace update_installation_test
