// The decoding of calendar texts that feeds and the local store share, and the quick check of UTF-8 that
// spares the store decoding every file, against Qt's own decoder.
#include "foundation/text_decoding.h"

#include "support/source_tree.h"

#include <QFile>
#include <QStringDecoder>

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <optional>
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
        // The decoding's own quick path: a text that fromUtf8 reads without a replacement is valid.
        const QString read = QString::fromUtf8(text);
        if (!text.contains("\xEF\xBF\xBD")) {
            ASSERT_EQ(!read.contains(QChar::ReplacementCharacter), expected) << text.toHex(' ').toStdString();
        }
        // (Byte order marks and ISO-2022-JP escapes are read apart.)
        if (expected && !text.startsWith("\xEF\xBB\xBF") && !text.contains('\x1B')) {
            ASSERT_EQ(decodeCalendarText(text, QString()), read) << text.toHex(' ').toStdString();
        }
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
        {"as many stray bytes as sequences: UTF-8", "SUMMARY:\xC3\xA9t\xE9\r\n", QString(),
         QStringLiteral("SUMMARY:ét") + replaced + QStringLiteral("\r\n"), QStringLiteral("UTF-8")},
        {"UTF-8 names beside Latin-1 ones",
         "SUMMARY:M\xC3\xBCller, J\xC3\xBCrgen, Bj\xC3\xB6rn\r\nLOCATION:Stra\xDF"
         "e 5, K\xF6ln\r\n",
         QString(),
         QStringLiteral("SUMMARY:Müller, Jürgen, Björn\r\nLOCATION:Stra") + replaced +
             QStringLiteral("e 5, K") + replaced + QStringLiteral("ln\r\n"),
         QStringLiteral("UTF-8")},
        {"one sequence, one stray byte", "SUMMARY:M\xC3\xBCller\r\nLOCATION:Caf\xE9\r\n", QString(),
         QStringLiteral("SUMMARY:Müller\r\nLOCATION:Caf") + replaced + QStringLiteral("\r\n"),
         QStringLiteral("UTF-8")},
        {"an emoji and a stray byte", "SUMMARY:\xF0\x9F\x8E\x89 Party\r\nLOCATION:Geburtstag f\xFCr Max\r\n",
         QString(),
         QStringLiteral("SUMMARY:🎉 Party\r\nLOCATION:Geburtstag f") + replaced + QStringLiteral("r Max\r\n"),
         QStringLiteral("UTF-8")},
        {"EUC-JP that holds a UTF-8 sequence", "SUMMARY:\xC2\xC7\xB9\xE7\xA4\xBB\r\n", QString(),
         QStringLiteral("SUMMARY:打合せ\r\n"), QStringLiteral("EUC-JP")},
        {"Windows-1252 whose ß and closing quote make a UTF-8 sequence", "SUMMARY:\x84Spa\xDF\x93\r\n",
         QString(), QStringLiteral("SUMMARY:„Spaß“\r\n"), QStringLiteral("windows-1252")},
        {"more stray bytes than sequences: Latin", "SUMMARY:M\xC3\xBCller, Caf\xE9, Gen\xE8ve\r\n", QString(),
         QStringLiteral("SUMMARY:MÃ¼ller, Café, Genève\r\n"), QStringLiteral("ISO-8859-1")},
        {"Latin-1 undeclared", "SUMMARY:Caf\xE9", QString(), QStringLiteral("SUMMARY:Café"),
         QStringLiteral("ISO-8859-1")},
        // "««" is a frequent hanzi in Big5, and "ü" before "c" a pair of its user-defined area.
        {"a reading with a private-use character loses",
         "SUMMARY:\xAB\xAB Zur\xFC"
         "ck zum Vertrag\r\n",
         QString(), QStringLiteral("SUMMARY:«« Zurück zum Vertrag\r\n"), QStringLiteral("ISO-8859-1")},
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

// The bytes of the text in the encoding, as ICU's encoder writes them; none when the encoding has no
// bytes for one of its characters.
std::optional<QByteArray> encoded(const QString& text, const char* encoding) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(encoding, &status);
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    QByteArray bytes(text.size() * 8 + 16, Qt::Uninitialized);
    const int32_t length =
        ucnv_fromUChars(converter, bytes.data(), int32_t(bytes.size()),
                        reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    bytes.truncate(length);
    return bytes;
}

QStringList fixtureLines(const char* name) {
    return QString::fromUtf8(fixture(QString::fromLatin1(name))).trimmed().split(QLatin1Char('\n'));
}

// Titles of the shapes calendars hold (a German word that begins with a capital umlaut, a temperature, a
// sign before a space, Portuguese endings, Japanese beside Latin letters and digits, half-width kana),
// each written alone in a calendar by ICU's encoder and read back as written. Latin-1 reads the titles
// it can write, ISO-2022-JP those without half-width kana. Accented letters and signs two or three
// together, opening, inside or closing a word or standing alone ("Äänestys", "ÖÄK-Fortbildung",
// "Tangentbord ÅÄÖ", "§§ 12-14 BGB"), as valid as one kanji or hanzi or as half-width kana, read as Latin,
// and so do capitals that stand alone between ASCII ones ("ÁGÚST", two hanzi in Big5), a doubled "¡"
// ("¡¡Hola!!", an ideographic space in EUC-JP) and Catalan's "l·l" ("Col·legi"); a kanji after the
// capitals of an abbreviation ("ANA便", "PC版") stays Japanese, and two hanzi whose second bytes are ASCII
// capitals ("點頭") stay Chinese.
TEST(TextDecoding, TitlesInEveryEncodingReadAsWritten) {
    struct Group {
        const char* source;
        std::vector<const char*> encodings;
    };
    const Group groups[] = {
        {"european_titles.txt", {"windows-1252", "ISO-8859-1"}},
        {"european_accents_together_titles.txt", {"windows-1252", "ISO-8859-1"}},
        {"japanese_titles.txt", {"Shift_JIS", "EUC-JP", "ISO-2022-JP"}},
        {"japanese.txt", {"Shift_JIS", "EUC-JP", "ISO-2022-JP"}},
        {"chinese_simplified_titles.txt", {"GB18030"}},
        {"chinese_simplified.txt", {"GB18030"}},
        {"chinese_traditional_titles.txt", {"Big5"}},
        {"chinese_traditional.txt", {"Big5"}},
        {"western.txt", {"windows-1252"}},
        {"latin1.txt", {"ISO-8859-1"}},
    };
    int read = 0;
    for (const Group& group : groups) {
        for (const QString& title : fixtureLines(group.source)) {
            for (const char* encoding : group.encodings) {
                const std::optional<QByteArray> bytes = encoded(title, encoding);
                if (!bytes) {
                    continue;
                }
                SCOPED_TRACE(std::string(encoding) + ": " + title.toStdString());
                EXPECT_EQ(decodeCalendarText(calendarWithSummary(*bytes)),
                          QString::fromUtf8(calendarWithSummary(title.toUtf8())));
                ++read;
            }
        }
    }
    EXPECT_GT(read, 400);  // the encoders wrote nearly every title
}

// Each kanji of the first level beside a short Latin word, with a space between them or none, in EUC-JP
// ("橋 Zoom", "IT田", "残IT", "真Zoom"): its two bytes read in Latin-1 as signs or capitals ("¶¶", "ÅÄ",
// "»Ä", "¿¿") that make no likelier Latin word. A kanji whose two bytes are also a UTF-8 sequence reads as
// UTF-8, as any text that is well-formed UTF-8 does.
TEST(TextDecoding, EachCommonKanjiBesideALatinWordReadsAsJapanese) {
    const QByteArray words[] = {"Zoom", "IT", "MTG", "PC", "OK"};
    QStringList wrong;
    int read = 0;
    for (int lead = 0xB0; lead <= 0xCF; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const QByteArray kanji = QByteArray(1, char(lead)) + char(trail);
            const std::optional<QString> text = decodeText(kanji, "EUC-JP");
            if (!text || text->front().unicode() < 0x4E00 || isValidUtf8(kanji)) {
                continue;  // past the last kanji of the level, or UTF-8
            }
            for (const QByteArray& word : words) {
                const QString latin = QString::fromLatin1(word);
                const std::pair<QByteArray, QString> titles[] = {
                    {kanji + ' ' + word, *text + u' ' + latin},
                    {kanji + word, *text + latin},
                    {word + ' ' + kanji, latin + u' ' + *text},
                    {word + kanji, latin + *text},
                };
                for (const auto& [bytes, title] : titles) {
                    ++read;
                    if (decodeCalendarText(calendarWithSummary(bytes)) !=
                        QString::fromUtf8(calendarWithSummary(title.toUtf8()))) {
                        wrong.append(title);
                    }
                }
            }
        }
    }
    EXPECT_GT(read, 50000);
    EXPECT_TRUE(wrong.isEmpty())
        << wrong.size() << " read wrong, such as "
        << wrong.first(std::min<qsizetype>(wrong.size(), 20)).join(u' ').toStdString();
}

// Short titles of hanzi alone in GB18030 are as valid and as common-looking in EUC-JP, which is read
// first: telling them apart would take the frequencies of characters in each language.
TEST(TextDecoding, ShortHanziTitlesInGb18030ReadAsJapanese) {
    for (const char* title : {"北京出差", "下午3点开会", "团队建设活动", "生日快乐", "春节放假"}) {
        const QByteArray bytes = calendarWithSummary(*encoded(QString::fromUtf8(title), "GB18030"));
        QString charset;
        const QString text = decodeCalendarText(bytes, {}, &charset);
        EXPECT_EQ(charset, QStringLiteral("EUC-JP")) << title;
        QStringDecoder eucJp("EUC-JP");
        EXPECT_EQ(text, QString(eucJp(bytes))) << title;
    }
    // With punctuation or a longer sentence around them they read as Chinese.
    const QString sentence = QStringLiteral("北京出差：生日快乐，春节放假。");
    EXPECT_EQ(decodeCalendarText(calendarWithSummary(*encoded(sentence, "GB18030"))),
              QString::fromUtf8(calendarWithSummary(sentence.toUtf8())));
}

// Large files are judged on a sample of their lines that are not ASCII and decoded once in whole: a file
// past the sample, one whose only line is longer than the sample, and one whose lines that are not ASCII
// come late, each read as written.
TEST(TextDecoding, LargeTextsReadAsWrittenBeyondTheSample) {
    // The titles that all three Japanese encodings can write.
    QStringList japanese;
    for (const QString& title : fixtureLines("japanese_titles.txt")) {
        if (encoded(title, "Shift_JIS") && encoded(title, "EUC-JP")) {
            japanese.append(title);
        }
    }
    ASSERT_GT(japanese.size(), 15);
    const QStringList european = fixtureLines("european_titles.txt");
    QString manyEvents;
    QString lateNonAscii;
    for (int i = 0; i < 3000; ++i) {
        manyEvents += QStringLiteral("BEGIN:VEVENT\r\nUID:%1\r\nSUMMARY:").arg(i) +
                      japanese[i % japanese.size()] + QStringLiteral("\r\nEND:VEVENT\r\n");
        lateNonAscii += QStringLiteral("BEGIN:VEVENT\r\nUID:%1\r\nSUMMARY:").arg(i) +
                        (i < 2500 ? QStringLiteral("Meeting") : european[i % european.size()]) +
                        QStringLiteral("\r\nEND:VEVENT\r\n");
    }
    QString oneLongLine = QStringLiteral("DESCRIPTION:");
    while (oneLongLine.size() < 100000) {
        oneLongLine += QStringLiteral("本社３階 第２会議室にて、来期の予算について打ち合わせます。");
    }
    const struct {
        const char* name;
        QString text;
        const char* encoding;
    } cases[] = {
        {"many events", manyEvents, "Shift_JIS"},
        {"many events", manyEvents, "EUC-JP"},
        {"one long line", oneLongLine, "Shift_JIS"},
        {"Latin late in the file", lateNonAscii, "windows-1252"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.encoding);
        const std::optional<QByteArray> bytes = encoded(c.text, c.encoding);
        ASSERT_TRUE(bytes.has_value());
        ASSERT_GT(bytes->size(), 64 * 1024);
        QString charset;
        EXPECT_EQ(decodeCalendarText(*bytes, {}, &charset), c.text);
        EXPECT_EQ(charset, QString::fromLatin1(c.encoding));
    }
}

}  // namespace

}  // namespace text_decoding_test
