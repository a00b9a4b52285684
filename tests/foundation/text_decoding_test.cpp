// The decoding of calendar texts that feeds and the local store share, and the quick check of UTF-8 that
// spares the store decoding every file, against Qt's own decoder.
#include "foundation/text_decoding.h"

#include "support/source_tree.h"

#include <QFile>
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

QByteArray fixture(const QString& name) {
    QFile file(sourceTreePath(QStringLiteral("tests/foundation/fixtures/encodings/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

QByteArray calendarWithSummary(const QByteArray& summary) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Older "
           "tool//EN\r\nBEGIN:VEVENT\r\nUID:1@older.example\r\n"
           "DTSTART:20250305T010000Z\r\nSUMMARY:" +
           summary + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Texts written by iconv from the UTF-8 source beside them, one per line: short titles (the hard case,
// two kanji being valid in several encodings) and longer sentences, each read inside a calendar.
TEST(TextDecoding, CalendarTextsInOlderEncodingsReadAsTheyWereWritten) {
    struct Encoded {
        const char* source;
        const char* encoded;
        const char* charset;
    };
    const Encoded fixtures[] = {
        {"japanese.txt", "japanese.shift_jis.txt", "Shift_JIS"},
        {"japanese.txt", "japanese.euc-jp.txt", "EUC-JP"},
        {"japanese.txt", "japanese.iso-2022-jp.txt", "ISO-2022-JP"},
        {"chinese_simplified.txt", "chinese_simplified.gb18030.txt", "GB18030"},
        {"chinese_traditional.txt", "chinese_traditional.big5.txt", "Big5"},
        {"western.txt", "western.windows-1252.txt", "windows-1252"},
        {"latin1.txt", "latin1.iso-8859-1.txt", "ISO-8859-1"},
    };
    for (const Encoded& f : fixtures) {
        const QList<QByteArray> texts = fixture(QString::fromLatin1(f.source)).trimmed().split('\n');
        const QList<QByteArray> encoded = fixture(QString::fromLatin1(f.encoded)).trimmed().split('\n');
        ASSERT_EQ(texts.size(), encoded.size()) << f.encoded;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(std::string(f.encoded) + ": " + texts[i].toStdString());
            QString charset;
            EXPECT_EQ(decodeCalendarText(calendarWithSummary(encoded[i]), {}, &charset),
                      QString::fromUtf8(calendarWithSummary(texts[i])));
            EXPECT_EQ(charset, QString::fromLatin1(f.charset));
            EXPECT_FALSE(readsAsUtf8(calendarWithSummary(encoded[i])));
        }
    }
}

struct DecodingCase {
    const char* name;
    QByteArray bytes;
    QString declared;
    QString text;
    QString charset;  // empty: read as UTF-8
};

TEST(TextDecoding, ACalendarTextIsUtf8EvenWithAStrayByteElseTheDeclaredCharsetElseAGuess) {
    const QString replaced = QString(QChar::ReplacementCharacter);
    const DecodingCase cases[] = {
        {"UTF-8", "SUMMARY:Caf\xC3\xA9", QString(), QStringLiteral("SUMMARY:Café"), QString()},
        {"UTF-8 whatever is declared", "SUMMARY:\xE4\xBC\x9A\xE8\xAD\xB0", QStringLiteral("ISO-8859-1"),
         QStringLiteral("SUMMARY:会議"), QString()},
        {"UTF-8 after a byte-order mark", "\xEF\xBB\xBFSUMMARY:\xE4\xBC\x9A", QString(),
         QStringLiteral("SUMMARY:会"), QString()},
        {"UTF-8 with a stray byte in one event",
         "SUMMARY:\xE4\xBC\x9A\xE8\xAD\xB0\r\nSUMMARY:\xE9\x9D\xA2\xE8\xAB\x87\r\nSUMMARY:Caf\xE9\r\n",
         QStringLiteral("Shift_JIS"),
         QStringLiteral("SUMMARY:会議\r\nSUMMARY:面談\r\nSUMMARY:Caf") + replaced + QStringLiteral("\r\n"),
         QStringLiteral("UTF-8")},
        {"a cut sequence: each of its bytes replaced", "A:\xE4\xBC\x9A\xE8\xAD\r\nB:\xE8\xAD\xB0\xE8\xAD\xB0",
         QString(), QStringLiteral("A:会") + replaced + replaced + QStringLiteral("\r\nB:議議"),
         QStringLiteral("UTF-8")},
        {"as many stray bytes as sequences: not UTF-8", "SUMMARY:\xC3\xA9t\xE9\r\n", QString(),
         QStringLiteral("SUMMARY:Ã©té\r\n"), QStringLiteral("ISO-8859-1")},
        {"Latin-1 undeclared", "SUMMARY:Caf\xE9", QString(), QStringLiteral("SUMMARY:Café"),
         QStringLiteral("ISO-8859-1")},
        {"the declared charset", "SUMMARY:\x89\xEF\x8B\x63", QStringLiteral("Shift_JIS"),
         QStringLiteral("SUMMARY:会議"), QStringLiteral("Shift_JIS")},
        {"a declared charset the bytes are not valid in", "SUMMARY:\x89\xEF\x8B\x63",
         QStringLiteral("EUC-JP"), QStringLiteral("SUMMARY:会議"), QStringLiteral("Shift_JIS")},
        {"bytes that are not the UTF-8 they are declared to be", "SUMMARY:Caf\xE9", QStringLiteral("utf-8"),
         QStringLiteral("SUMMARY:Café"), QStringLiteral("ISO-8859-1")},
        {"an unknown charset", "SUMMARY:Caf\xE9", QStringLiteral("no-such-charset"),
         QStringLiteral("SUMMARY:Café"), QStringLiteral("ISO-8859-1")},
        {"UTF-16 by its byte-order mark", QByteArray("\xFF\xFES\0:\0\x1A\x4F", 8), QString(),
         QStringLiteral("S:会"), QStringLiteral("UTF-16")},
    };
    for (const DecodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString charset;
        EXPECT_EQ(decodeCalendarText(c.bytes, c.declared, &charset), c.text);
        EXPECT_EQ(charset, c.charset);
        EXPECT_EQ(readsAsUtf8(c.bytes), c.charset.isEmpty());
        if (c.declared.isEmpty()) {
            QString storeCharset;
            EXPECT_EQ(calendarTextAsUtf8(c.bytes, &storeCharset),
                      c.charset.isEmpty() ? c.bytes : c.text.toUtf8());
            EXPECT_EQ(storeCharset, c.charset);
        }
    }
}

}  // namespace

}  // namespace text_decoding_test
