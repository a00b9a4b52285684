/*
 * Checks that zip archives unpack only inside their target folder and that Ed25519 signatures are
 * accepted only for the right bytes and key. The extraction tests write an archive with
 * writeZip(), pass it to extract(), and expect either no value for success or one Problem. They
 * share a fixture whose temporary folder holds both the archive and the target, so a file that
 * lands beside the target shows up in the listing. The signature test needs no fixture: it signs a
 * file's content with keys made on the spot and then changes one input at a time.
 */
#include "platform/zip_extraction.h"
#include "platform/signature_check.h"

#include "support/update_archives.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zip_extraction_test {

namespace {

using ZipExtraction::Problem;

class ZipExtractionTest : public ::testing::Test {
protected:
    // Lies outside target(), so unpacking cannot collide with it; writtenFiles() leaves it out by
    // this name.
    QString archive() const { return m_dir.filePath(QStringLiteral("a.zip")); }
    // Two levels deep on purpose: "../escaped" would land at out/escaped, still under m_dir, where
    // writtenFiles() finds it.
    QString target() const { return m_dir.filePath(QStringLiteral("out/inner")); }
    // Everything under the temporary folder but the archive itself.
    QStringList writtenFiles() const {
        QStringList files;
        // Hidden and System widen the listing to dot files and to links that point nowhere, which
        // a plain listing would pass over.
        QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(m_dir.path()).relativeFilePath(it.next());
            if (path != u"a.zip") {
                files.append(path);
            }
        }
        // The iterator promises no order, so the expected lists in the tests are written in sorted
        // order.
        files.sort();
        return files;
    }
    // Since the target exists before each test, "out" and "out/inner" are in the listing even when
    // nothing was unpacked.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(target())); }

    QTemporaryDir m_dir;
};

TEST_F(ZipExtractionTest, UnpacksFoldersAndFilesWithPlainModes) {
    // App/bin has no entry of its own, so extraction has to create it for App/bin/run. The last
    // entry is built directly to carry mode 0.
    ASSERT_TRUE(writeZip(archive(), {ZipEntry::folder(QStringLiteral("App/")),
                                     ZipEntry::file(QStringLiteral("App/bin/run"), "#!", 04755),
                                     ZipEntry::file(QStringLiteral("App/readme"), "hello", 0666),
                                     ZipEntry{QStringLiteral("App/plain"), "no mode", 0}}));
    EXPECT_EQ(ZipExtraction::extract(archive(), target()), std::nullopt);

    QFile readme(target() + QStringLiteral("/App/readme"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    EXPECT_EQ(readme.readAll(), "hello");
    const auto mode = [this](const char* path) {
        return QFileInfo(target() + QLatin1Char('/') + QLatin1String(path)).permissions();
    };
    // Qt reports the owner and the current user separately, and for a file of one's own both sets
    // are present. This is 0644, and exec below adds the execute bits to make 0755. So 0666 and
    // mode 0 both end as 0644, and 04755 ends as 0755.
    const QFile::Permissions rw = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                  QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions exec = rw | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    EXPECT_EQ(mode("App/readme"), rw);  // group and others lose write
    EXPECT_EQ(mode("App/plain"), rw);
    EXPECT_EQ(mode("App/bin/run"), exec);  // set-user-id dropped
    EXPECT_EQ(mode("App/bin"), exec);
}

TEST_F(ZipExtractionTest, RefusesUnsafeEntriesBeforeWritingAnything) {
    struct Case {
        const char* what;
        ZipEntry entry;
    };
    // Each entry is refused for its name or its file type. "App/../../escaped" starts inside the
    // target but resolves to out/escaped.
    const Case cases[] = {
        {"parent step", ZipEntry::file(QStringLiteral("../escaped"), "x")},
        {"nested parent step", ZipEntry::file(QStringLiteral("App/../../escaped"), "x")},
        {"absolute name", ZipEntry::file(QStringLiteral("/tmp/escaped"), "x")},
        {"symbolic link", ZipEntry::symlink(QStringLiteral("App/link"), "/etc")},
        {"device", ZipEntry{QStringLiteral("App/dev"), {}, 0020644}},
    };
    for (const Case& c : cases) {
        // A harmless entry first: nothing of the archive may be written.
        ASSERT_TRUE(writeZip(archive(), {ZipEntry::file(QStringLiteral("App/first"), "1"), c.entry}))
            << c.what;
        EXPECT_EQ(ZipExtraction::extract(archive(), target()), Problem::unsafeEntry) << c.what;
        // Only the two folders from SetUp() may be there. App/first would show if entries were
        // written before the whole archive had been checked.
        EXPECT_EQ(writtenFiles(), (QStringList{QStringLiteral("out"), QStringLiteral("out/inner")}))
            << c.what;
    }
}

TEST_F(ZipExtractionTest, UnpacksNamesThatQtWouldReadAsResourcesInsideTheFolder) {
    // Qt takes a path starting with ':' for a resource, absolute: such a name must not be resolved against
    // the working folder.
    const QString name = QStringLiteral(":::escaped-%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(
        writeZip(archive(), {ZipEntry::file(name, "x"), ZipEntry::file(QStringLiteral(":dir/:f"), "y")}));
    EXPECT_EQ(ZipExtraction::extract(archive(), target()), std::nullopt);
    // The "./" keeps this check itself from taking the name for a resource path.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("./") + name)));
    EXPECT_EQ(
        writtenFiles(),
        (QStringList{QStringLiteral("out"), QStringLiteral("out/inner"), QStringLiteral("out/inner/") + name,
                     QStringLiteral("out/inner/:dir"), QStringLiteral("out/inner/:dir/:f")}));
}

TEST_F(ZipExtractionTest, StopsAtTheEntryAndSizeLimits) {
    ASSERT_TRUE(writeZip(archive(),
                         {ZipEntry::file(QStringLiteral("a"), "1"), ZipEntry::file(QStringLiteral("b"), "2"),
                          ZipEntry::file(QStringLiteral("c"), "3")}));
    // The limits are entries first, then bytes: three entries against 2, while their 3 bytes stay
    // far below 1000.
    EXPECT_EQ(ZipExtraction::extract(archive(), target(), {2, 1000}), Problem::tooManyEntries);

    // Compresses to little; counted as it inflates.
    ASSERT_TRUE(writeZip(archive(), {ZipEntry::file(QStringLiteral("big"), QByteArray(4096, 'z'))}));
    // 4096 inflated bytes against 4095, one too many, while the single entry stays below the limit
    // of 10.
    EXPECT_EQ(ZipExtraction::extract(archive(), target(), {10, 4095}), Problem::tooLarge);
}

TEST_F(ZipExtractionTest, ReportsWhatIsNoArchiveOrNamesAnEntryTwice) {
    QFile notZip(archive());
    ASSERT_TRUE(notZip.open(QIODevice::WriteOnly));
    notZip.write("<html>404</html>");
    notZip.close();
    EXPECT_EQ(ZipExtraction::extract(archive(), target()), Problem::notAnArchive);

    // The names differ as text but mean one path on disk. The folder is there first, so the file
    // cannot be written, which is reported as a write failure and not as an unsafe entry.
    ASSERT_TRUE(writeZip(archive(),
                         {ZipEntry::folder(QStringLiteral("x/")), ZipEntry::file(QStringLiteral("x"), "1")}));
    EXPECT_EQ(ZipExtraction::extract(archive(), target()), Problem::writeFailed);
}

TEST(SignatureCheck, VerifiesOnlyTheSignedBytesUnderTheSignersKey) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 100004 bytes with a different ending, so a check that read only part of the file would
    // reject the good signature.
    const QByteArray content = QByteArray(100000, 'q') + "tail";
    file.write(content);
    // Closing flushes the buffered bytes; verification opens the file again by its path.
    file.close();

    const TestSigningKey signer;
    const TestSigningKey other;
    const QByteArray signature = signer.sign(content);
    EXPECT_TRUE(SignatureCheck::verifyFileEd25519(path, signature, signer.publicKey()));
    // A valid signature of the same content, but by another key. The next line turns this round:
    // the right signature under the wrong key.
    EXPECT_FALSE(SignatureCheck::verifyFileEd25519(path, other.sign(content), signer.publicKey()));
    EXPECT_FALSE(SignatureCheck::verifyFileEd25519(path, signature, other.publicKey()));
    QByteArray flipped = content;
    // The length stays the same and one byte differs, so only the content can cause the refusal.
    flipped[5000] = 'r';
    EXPECT_FALSE(SignatureCheck::verifyEd25519(reinterpret_cast<const uchar*>(flipped.constData()),
                                               flipped.size(), signature, signer.publicKey()));
    // An Ed25519 signature has 64 bytes and a public key 32. One byte less of either must give
    // false, as must a file that does not exist.
    EXPECT_FALSE(SignatureCheck::verifyFileEd25519(path, signature.left(63), signer.publicKey()));
    EXPECT_FALSE(SignatureCheck::verifyFileEd25519(path, signature, signer.publicKey().left(31)));
    EXPECT_FALSE(SignatureCheck::verifyFileEd25519(dir.filePath(QStringLiteral("missing")), signature,
                                                   signer.publicKey()));
}

}  // namespace

}  // namespace zip_extraction_test
