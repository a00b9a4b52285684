// The decoding of calendar texts that feeds and the local store share, and the quick check of UTF-8 that
// spares the store decoding every file, against Qt's own decoder.
#include "foundation/text_decoding.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

#include <random>

namespace text_decoding_test {

namespace {

bool qtReadsAsUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);  // decodes only when made a string
    return !decoder.hasError();
}

// Text made of ASCII runs and of byte sequences near the edges of UTF-8: every lead byte, followed by
// continuation bytes and others, whole and cut short.
QByteArray generatedText(std::mt19937& random) {
    std::uniform_int_distribution<int> pieces(1, 12);
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> continuation(0x80, 0xBF);
    std::uniform_int_distribution<int> length(1, 4);
    QByteArray text;
    for (int piece = pieces(random); piece > 0; --piece) {
        switch (kind(random)) {
            case 0:
            case 1:
                text += QByteArray(std::uniform_int_distribution<int>(1, 20)(random), 'a');
                break;
            case 2:
                text += char(anyByte(random));
                break;
            default: {
                text += char(std::uniform_int_distribution<int>(0xC0, 0xFF)(random));
                for (int more = length(random) - 1; more > 0; --more) {
                    text += char(kind(random) == 0 ? anyByte(random) : continuation(random));
                }
            }
        }
    }
    return text;
}

TEST(TextDecoding, TheQuickUtf8CheckAgreesWithQtsDecoder) {
    std::mt19937 random(20261130);
    int valid = 0;
    for (int i = 0; i < 100000; ++i) {
        const QByteArray text = generatedText(random);
        const bool expected = qtReadsAsUtf8(text);
        ASSERT_EQ(isValidUtf8(text), expected) << text.toHex(' ').toStdString();
        valid += expected ? 1 : 0;
    }
    // Both answers came up often: the generator reaches both sides of every edge.
    EXPECT_GT(valid, 5000);
    EXPECT_LT(valid, 95000);
}

struct DecodingCase {
    const char* name;
    QByteArray bytes;
    QString declared;
    QString text;
    QString charset;  // empty: read as UTF-8
};

TEST(TextDecoding, ACalendarTextIsUtf8ElseTheDeclaredCharsetElseLatin1) {
    const DecodingCase cases[] = {
        {"UTF-8", "SUMMARY:Caf\xC3\xA9", QString(), QStringLiteral("SUMMARY:Café"), QString()},
        {"UTF-8 whatever is declared", "SUMMARY:\xE4\xBC\x9A\xE8\xAD\xB0", QStringLiteral("ISO-8859-1"),
         QStringLiteral("SUMMARY:会議"), QString()},
        {"Latin-1 undeclared", "SUMMARY:Caf\xE9", QString(), QStringLiteral("SUMMARY:Café"),
         QStringLiteral("ISO-8859-1")},
        {"the declared charset", "SUMMARY:\x89\xEF\x8B\x63", QStringLiteral("Shift_JIS"),
         QStringLiteral("SUMMARY:会議"), QStringLiteral("Shift_JIS")},
        {"bytes that are not the UTF-8 they are declared to be", "SUMMARY:Caf\xE9", QStringLiteral("utf-8"),
         QStringLiteral("SUMMARY:Café"), QStringLiteral("ISO-8859-1")},
        {"an unknown charset", "SUMMARY:Caf\xE9", QStringLiteral("no-such-charset"),
         QStringLiteral("SUMMARY:Café"), QStringLiteral("ISO-8859-1")},
    };
    for (const DecodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString charset;
        EXPECT_EQ(decodeCalendarText(c.bytes, c.declared, &charset), c.text);
        EXPECT_EQ(charset, c.charset);
        if (c.declared.isEmpty()) {
            QString storeCharset;
            EXPECT_EQ(calendarTextAsUtf8(c.bytes, &storeCharset), c.text.toUtf8());
            EXPECT_EQ(storeCharset, c.charset);
        }
    }
}

}  // namespace

}  // namespace text_decoding_test
