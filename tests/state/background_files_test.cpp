// Background files through the real controller: the user's own picture, stock media fetched from a fake
// host into the folder, loading the current picture, and the clean-up of fetched files.
#include "background_fixture.h"
#include "support/patience.h"

#include <QFileInfo>
#include <QImage>

namespace background_files_test {

namespace {

// Adds nothing to the fixture; the type only gives these tests a suite name of their own.
class BackgroundFilesTest : public BackgroundFixture {};

TEST_F(BackgroundFilesTest, OwnPictureIsCopiedUnderItsExtensionOrPngAndShown) {
    const QByteArray bytes = pngBytes(Qt::red, QSize(8, 6));
    const QString withoutExtension = writeOutside("holiday", bytes);
    // Both are filled in first so that the nullopt checks below prove the import cleared them;
    // left unset, they would pass even if it cleared nothing.
    m_state->autoBackgroundName = QStringLiteral("auto-1.jpg");
    m_state->backgroundVideoPath = QStringLiteral("auto-1.jpg");

    m_state->importBackgroundImage(withoutExtension);

    // The number is the clock's time in whole seconds, and the fixture's clock stands still, so
    // the name is known in advance: noon in Tokyo on 15 April 2026 gives bg-1776222000.png.
    const QString name = QStringLiteral("bg-%1.png").arg(m_clock.now().toSecsSinceEpoch());
    EXPECT_EQ(m_state->backgroundImagePath.value(), name);
    EXPECT_EQ(m_state->backgroundVideoPath.value(), std::nullopt);
    EXPECT_EQ(m_state->autoBackgroundName.value(), std::nullopt);
    EXPECT_EQ(folderFile(name), bytes);
    // The path is set by the time the import returns, but the decoded picture may arrive later, so
    // the test runs the event loop until it is there.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return m_state->backgroundImage.value().has_value(); }, kTestPatienceMs));
    EXPECT_EQ(m_state->backgroundImage.value()->pixelColor(0, 0), QColor(Qt::red));

    // The same second and extension: the second picture gets a name of its own, so a saved look or the
    // remembered pre-travel picture that names the first one keeps it.
    const QByteArray blue = pngBytes(Qt::blue);
    m_state->importBackgroundImage(writeOutside("other", blue));
    const QString second = QStringLiteral("bg-%1-2.png").arg(m_clock.now().toSecsSinceEpoch());
    EXPECT_EQ(m_state->backgroundImagePath.value(), second);
    EXPECT_EQ(folderFile(second), blue);
    EXPECT_EQ(folderFile(name), bytes);
}

TEST_F(BackgroundFilesTest, FileThatIsNoPictureIsRefusedWithTheImportMessage) {
    InterfaceLanguage english("en");
    // Only a name: no such file is written, so the folder must still be empty at the end, and a
    // refused import has to leave this name as it was.
    m_state->backgroundImagePath = QStringLiteral("bg-old.png");
    for (const QString& source :
         {writeOutside("notes.jpg", "just some text"), m_home.path() + "/missing.png"}) {
        // Cleared in each round, or the message left by the first source would satisfy the check
        // for the second.
        m_state->errorMessage = std::nullopt;
        m_state->importBackgroundImage(source);
        ASSERT_TRUE(m_state->errorMessage.value().has_value()) << source.toStdString();
        EXPECT_TRUE(m_state->errorMessage.value()->startsWith("The background image could not be loaded: "));
        EXPECT_EQ(m_state->backgroundImagePath.value(), "bg-old.png");
    }
    EXPECT_EQ(folderNames(), QStringList());
}

TEST_F(BackgroundFilesTest, StockImageAndVideoAreFetchedAppliedAndFailuresReported) {
    InterfaceLanguage english("en");
    const StockImage image = stockImage(m_media, "i1");
    m_media.putMedia("/img/i1.jpg", pngBytes(Qt::green));
    m_state->backgroundVideoPath = QStringLiteral("bg-own.mp4");

    // The false is markAsAuto: the file still gets an auto- name, but autoBackgroundName stays
    // empty. The video call below passes true and is remembered there.
    EXPECT_TRUE(awaitTask(m_state->applyStockImage(image, false)));
    const QString imageName = QStringLiteral("auto-%1.jpg").arg(m_clock.now().toSecsSinceEpoch());
    EXPECT_EQ(m_state->backgroundImagePath.value(), imageName);
    EXPECT_EQ(m_state->backgroundVideoPath.value(), std::nullopt);
    EXPECT_EQ(m_state->autoBackgroundName.value(), std::nullopt);
    EXPECT_EQ(folderFile(imageName), pngBytes(Qt::green));

    m_clock.advance(1);
    const StockVideo video = stockVideo(m_media, "v1");
    m_media.putMedia("/video/v1.mp4", mp4Bytes(300));
    EXPECT_TRUE(awaitTask(m_state->applyStockVideo(video, false, true)));
    const QString videoName = QStringLiteral("auto-%1.mp4").arg(m_clock.now().toSecsSinceEpoch());
    EXPECT_EQ(m_state->backgroundVideoPath.value(), videoName);
    EXPECT_EQ(m_state->autoBackgroundName.value(), videoName);
    EXPECT_EQ(m_state->backgroundImagePath.value(), std::nullopt);
    EXPECT_EQ(m_state->backgroundImage.value(), std::nullopt);

    // A silent video failure says nothing; an image failure always does; nothing changes.
    m_clock.advance(1);
    // Nothing was put on the host for this video, so the fetch fails. With silent true
    // errorMessage stays empty; the next call passes false and gets the text.
    EXPECT_FALSE(awaitTask(m_state->applyStockVideo(stockVideo(m_media, "gone"), true, true)));
    EXPECT_EQ(m_state->errorMessage.value(), std::nullopt);
    EXPECT_FALSE(awaitTask(m_state->applyStockVideo(stockVideo(m_media, "gone"), false, false)));
    EXPECT_EQ(m_state->errorMessage.value(),
              "The background video could not be fetched. Try again in a little while.");
    // Here the host does answer, but with a web page under a .jpg address, so the refusal has to
    // come from the content.
    m_media.putMedia("/img/page.jpg", "<html>not a picture</html>");
    StockImage page = image;
    page.full = m_media.mediaUrl("/img/page.jpg");
    EXPECT_FALSE(awaitTask(m_state->applyStockImage(page, true)));
    EXPECT_EQ(m_state->errorMessage.value(),
              "The background image could not be fetched. Try again in a little while.");
    EXPECT_EQ(m_state->backgroundVideoPath.value(), videoName);
}

TEST_F(BackgroundFilesTest, NamesOutsideTheFolderOrMissingFilesShowNoPicture) {
    writeInFolder("bg-1.png", pngBytes(Qt::yellow));
    QDir(m_home.path()).mkpath("outside");
    const QString secret = writeOutside("outside/secret.png", pngBytes(Qt::black));
    const char* const outside = "../../../../outside/secret.png";
    // Guards the test itself: if the climb of four levels missed the file, the name would be
    // refused merely as missing and the case would prove nothing about leaving the folder.
    ASSERT_EQ(QFileInfo(folder() + "/" + outside).canonicalFilePath(), QFileInfo(secret).canonicalFilePath())
        << "the name leads out of the folder to a picture";
    for (const char* name : {outside, "bg-missing.png", ""}) {
        // Each round starts from a picture that is really shown, so its disappearance is due to
        // the new name. The check after the change does not wait: the picture has to be gone as
        // soon as the name is set.
        m_state->backgroundImagePath = QStringLiteral("bg-1.png");
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_state->backgroundImage.value().has_value(); },
                                    kTestPatienceMs));
        m_state->backgroundImagePath = QString::fromLatin1(name);
        EXPECT_EQ(m_state->backgroundImage.value(), std::nullopt) << name;
        EXPECT_FALSE(AppState::existingBackgroundName(QString::fromLatin1(name))) << name;
    }
}

TEST_F(BackgroundFilesTest, CleanUpDeletesTheOldestFetchedFilesAndLogsIt) {
    const QDateTime t0(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < 12; ++i) {
        // The files are dated a minute apart, auto-0 oldest and auto-11 newest, so their age order
        // does not depend on how quickly the test writes them.
        writeInFolder(QStringLiteral("auto-%1.jpg").arg(i), QByteArray(100 * 1024, 'x'), t0.addSecs(i * 60));
    }
    // As old as auto-0, yet it has to stay and is not among the nine counted below, which are the
    // twelve fetched files less the three in use.
    writeInFolder("bg-own.png", "mine", t0);
    m_state->backgroundImagePath = QStringLiteral("auto-0.jpg");  // in use, whatever its age
    m_store.setValue("preTravelBackgroundVideoPath", QStringLiteral("auto-1.jpg"));
    DesignTemplate savedLook;
    savedLook.id = QStringLiteral("LOOK");
    savedLook.backgroundImagePath = QStringLiteral("auto-2.jpg");  // a saved look's picture is in use too
    m_state->designTemplates = QList<DesignTemplate>{savedLook};

    // At most eight files and 629145600 bytes, which is 600 MiB. The twelve fetched files hold
    // 1200 KiB together, so only the limit on their number can force a deletion.
    m_state->startBackgroundCleanup({}, 8, 629145600);
    // Nine fetched files are not in use and eight may stay: the oldest of them goes.
    ASSERT_TRUE(QTest::qWaitFor([this] { return folderNames().size() == 12; }, kTestPatienceMs))
        << folderNames().join(" ").toStdString();
    EXPECT_FALSE(folderNames().contains("auto-3.jpg"));
    EXPECT_TRUE(folderNames().contains("auto-4.jpg"));
    EXPECT_TRUE(folderNames().contains("auto-0.jpg"));
    EXPECT_TRUE(folderNames().contains("auto-1.jpg"));
    EXPECT_TRUE(folderNames().contains("auto-2.jpg"));
    EXPECT_TRUE(folderNames().contains("bg-own.png"));
    // The line is logged once the deletions are done, on a later turn of the event loop.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return syncLogMessages().contains("背景キャッシュを整理: 1件 0MB を削除"); }, kTestPatienceMs))
        << syncLogMessages().join("\n").toStdString();
}

TEST_F(BackgroundFilesTest, CleanUpRemovesCutOffDownloadsButNotOneUnderWay) {
    // Dated well in the past, while the other file keeps the time at which the test wrote it.
    writeInFolder(".download-cutoff", QByteArray(2048, 'x'),
                  QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    writeInFolder(".download-running", "partial");  // written by this process: a download under way

    // Two small files are far below both limits, so the deletion expected here cannot come from
    // them.
    m_state->startBackgroundCleanup({}, 8, 629145600);

    // The log line comes after the deletions, so both checks below see the final folder. It counts
    // one file, whose 2048 bytes show as 0MB.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return syncLogMessages().contains("背景キャッシュを整理: 1件 0MB を削除"); }, kTestPatienceMs))
        << syncLogMessages().join("\n").toStdString();
    EXPECT_FALSE(QFile::exists(folder() + "/.download-cutoff"));
    EXPECT_TRUE(QFile::exists(folder() + "/.download-running"));
}

}  // namespace

}  // namespace background_files_test
