/*
 * Pins down how an update manifest is read: version text is cut into numeric pieces and compared
 * place by place, the JSON body is decoded into a version plus optional texts, and those texts are
 * checked as an archive address, a page address or a signature. Decoding hands the addresses and
 * the signature on as plain text, and separate functions then decide whether each is acceptable.
 * The tests call each step by itself on fixed input, so none depends on another having run.
 */
#include "logic/update_manifest.h"

#include "support/qstring_printer.h"

#include <gtest/gtest.h>

namespace update_manifest_test {

namespace {

using namespace UpdateManifest;

TEST(UpdateVersions, ComparesPlaceByPlaceOverTheNumericPieces) {
    struct Case {
        const char* remote;
        const char* local;
        bool newer;
    };
    // In the rows without a remark, "+2" is the number 2, and ".3." leaves a single 3 because its
    // empty ends add no place. Equal versions such as "0.0" against itself are not newer.
    const Case cases[] = {
        {"1.10.0", "1.9.3", true},  // numeric, not textual
        {"1.2", "1.2.0", false},    // a missing place is 0
        {"1.2.1", "1.2", true},
        {"2.0.1-rc", "2.0.0", false},  // "1-rc" is dropped: 2, 0 against 2, 0, 0
        {"1.x.3", "1.2", true},        // 1, 3 against 1, 2
        {"V2.0", "1.9", false},        // "V2" dropped: 0 against 1, 9
        {"V2.5.1", "5.0", true},       // reads as 5.1
        {"1..2", "1.1", true},         // empty pieces add no place
        {".3.", "2", true},
        {"+2", "1", true},
        {"-1", "0", false},
        {"1.0", "0.0", true},
        {"0.0", "0.0", false},
        {"abc", "", false},  // no pieces on either side
        {"9223372036854775807", "9223372036854775806", true},
        {"9223372036854775808.2", "1", true},  // out of range: dropped, 2 against 1
        {"1. 2", "1.1", false},                // " 2" is not a number: dropped
        {"1.２", "1.1", false},                // only ASCII digits count
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNewerVersion(QString::fromUtf8(c.remote), QString::fromUtf8(c.local)), c.newer)
            << c.remote << " against " << c.local;
    }
}

TEST(UpdateVersions, APieceIsASignAndDigitsWithin64Bits) {
    // The lowest 64-bit value has a magnitude one above the highest, so reading the digits as a
    // positive number and negating afterwards would overflow here.
    EXPECT_EQ(versionPiece(u"-9223372036854775808"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(versionPiece(u"+007"), 7);
    // A piece is taken whole or refused whole: the 1 at the front of "1e3" is not salvaged. The
    // two 19-digit values miss the range by exactly one, above and below.
    for (const char16_t* bad : {u"", u"+", u"-", u"1e3", u"0x1", u"1 ", u"--1", u"9223372036854775808",
                                u"-9223372036854775809", u"99999999999999999999"}) {
        EXPECT_FALSE(versionPiece(bad).has_value()) << QString::fromUtf16(bad).toStdString();
    }
    // The last piece is "3-beta" and is dropped, so this version compares as 1.2.
    EXPECT_EQ(versionPieces(QStringLiteral("1.2.3-beta")), (QList<qint64>{1, 2}));
}

TEST(UpdateManifestDecoding, ReadsTheVersionAndTheOptionalTexts) {
    // The unknown key x is ignored, and a four-character signature passes here because its length
    // is checked by signatureBytes, not by decode.
    const std::optional<Contents> full =
        decode(R"({"version":"v2.0","url":"https://h/a.zip","page":"https://h/","signature":"c2ln","x":1})");
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (Contents{QStringLiteral("2.0"), QStringLiteral("https://h/a.zip"),
                               QStringLiteral("https://h/"), QStringLiteral("c2ln")}));

    const std::optional<Contents> bare = decode(R"({"version":"V3","url":5})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->version, QStringLiteral("V3"));  // only a lower-case v is dropped
    EXPECT_FALSE(bare->url);                         // not a string: absent
}

TEST(UpdateManifestDecoding, RefusesWhatIsNotAnObjectWithAVersionString) {
    // The number 3 is refused as a version, not turned into text. The last body lacks its closing
    // brace, so a readable version in broken JSON does not count.
    for (const QByteArray& body :
         {QByteArray(), QByteArray("[]"), QByteArray(R"(["version"])"), QByteArray(R"({"version":3})"),
          QByteArray(R"({"url":"https://h/a.zip"})"), QByteArray("\"1.0\""), QByteArray("<html>404</html>"),
          QByteArray(R"({"version":"1.0")")}) {
        EXPECT_FALSE(decode(body)) << body.constData();
    }
    // This body is well-formed and has a version, so only its size can refuse it: the padding
    // alone is kMaxBytes long and the text around it goes past the limit.
    QByteArray padded = R"({"version":"9.0","pad":")";
    padded += QByteArray(kMaxBytes, 'x') + "\"}";
    EXPECT_FALSE(decode(padded));
}

TEST(UpdateManifestAddresses, TakeOnlySafeZipArchivesAndHttpsPages) {
    EXPECT_EQ(archiveUrl(QStringLiteral("https://example.com/d/Daymosaic-2.0.zip")),
              QUrl(QStringLiteral("https://example.com/d/Daymosaic-2.0.zip")));
    // Plain http passes for the loopback address, while the same scheme is refused below for
    // example.com.
    EXPECT_TRUE(archiveUrl(QStringLiteral("http://127.0.0.1:8080/a.zip")));
    // The ending is matched with its case and nothing may follow it, so ".ZIP" and "?x=1" both
    // fail. A relative name and an https address with an empty host fail too.
    for (const char* bad :
         {"https://example.com/a.ZIP", "https://example.com/a.zip?x=1", "http://example.com/a.zip",
          "ftp://example.com/a.zip", "file:///tmp/a.zip", "a.zip", "https:///a.zip", ""}) {
        EXPECT_FALSE(archiveUrl(QString::fromUtf8(bad))) << bad;
    }
    EXPECT_TRUE(pageUrl(QStringLiteral("https://example.com/releases")));
    EXPECT_FALSE(pageUrl(QStringLiteral("http://example.com/releases")));
    EXPECT_FALSE(pageUrl(QStringLiteral("javascript:alert(1)")));
}

TEST(UpdateManifestAddresses, ASignatureIsBase64OfExactly64Bytes) {
    const QByteArray bytes(64, '\x5a');
    EXPECT_EQ(signatureBytes(QString::fromLatin1(bytes.toBase64())), bytes);
    // 63 bytes encode to 84 characters without padding, so this is valid base64 and fails on its
    // length alone.
    EXPECT_FALSE(signatureBytes(QString::fromLatin1(QByteArray(63, 'a').toBase64())));
    // Qt's default base64 decoding skips foreign characters, so the trailing "!" is noticed only
    // if decoding is strict.
    EXPECT_FALSE(signatureBytes(QString::fromLatin1(bytes.toBase64()) + QStringLiteral("!")));
    EXPECT_FALSE(signatureBytes(QString()));
}

}  // namespace

}  // namespace update_manifest_test
