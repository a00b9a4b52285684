// The readers of office, rich-text, HTML and text documents: real files written by other programs, and
// workbooks built here where only a hand-made part shows the case (sheet numbering, rich runs, a zip
// bomb).
#include "platform/document_reader.h"
#include "platform/rtf_reader.h"
#include "support/qstring_printer.h"
#include "support/source_tree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

namespace document_reader_test {

namespace {

using Members = QList<std::pair<QString, QByteArray>>;

QString fixture(const QString& name) {
    return sourceTreePath(QStringLiteral("tests/platform/fixtures/documents/") + name);
}

// A zip archive of the members, compressed as office programs do.
void writeZip(const QString& path, const Members& members) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : members) {
        // The last argument of zero leaves the bytes owned by the caller. libzip reads them only
        // in zip_close(), so the members must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_GE(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// One row with an inline text in A1 and the number 7 in B1. No expected text contains the 7, so
// these sheets also show that plain numbers are left out. The text goes in unescaped and must
// therefore be valid XML content.
QByteArray sheet(const QString& inlineText) {
    return QStringLiteral(
               R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
               R"(<row r="1"><c r="A1" t="inlineStr"><is><t>%1</t></is></c><c r="B1"><v>7</v></c></row>)"
               R"(</sheetData></worksheet>)")
        .arg(inlineText)
        .toUtf8();
}

class DocumentReaderTest : public ::testing::Test {
protected:
    [[nodiscard]] QString path(const QString& name) const { return m_dir.filePath(name); }
    QString workbook(const Members& members) {
        // The counter gives each workbook its own file, so one test can build several without
        // overwriting.
        const QString file = path(QStringLiteral("book%1.xlsx").arg(++m_books));
        writeZip(file, members);
        return file;
    }

    QTemporaryDir m_dir;
    int m_books = 0;
};

TEST_F(DocumentReaderTest, WordDocumentParagraphsTabsBreaksAndTableRows) {
    // Each paragraph and each table row ends in a newline, the last one included; cells of a row
    // are separated by tabs, as is a tab inside a paragraph.
    EXPECT_EQ(DocumentReader::docxText(fixture(QStringLiteral("schedule.docx"))),
              u"2026年度 行事予定\n4月8日 始業式\n4月9日\t身体測定\n5月1日 健康診断\n"
              u"日付\t行事\n4月10日\t入学式\t体育館\n4月24日\t遠足\t雨天時 5月8日\n以上\n"_qs);
    // The archive opens normally and only the expected part is absent; the answer is empty text.
    EXPECT_EQ(DocumentReader::docxText(fixture(QStringLiteral("schedule.xlsx"))), QString())
        << "a zip archive without a word document";
}

TEST_F(DocumentReaderTest, WorkbookOfAnotherProgram) {
    // openpyxl writes its texts as inline strings with numeric character references.
    EXPECT_EQ(DocumentReader::xlsxText(fixture(QStringLiteral("schedule.xlsx"))),
              u"日付\n行事\n4月10日 入学式\n遠足\nR&D <説明会>\n10月1日 後期授業開始"_qs);
}

// Reading starts at the lowest sheet present and stops at the first gap: with sheets 1, 2 and 4
// the last is not reached, while 2 and 3 are both read although 1 is missing. Of forty sheets in a
// row, thirty are read.
TEST_F(DocumentReaderTest, WorksheetsFromTheFirstToTheFirstMissingOneAfterIt) {
    struct Case {
        QList<int> sheets;
        QStringList read;
    };
    QList<int> forty;
    QStringList thirty;
    for (int number = 1; number <= 40; ++number) {
        forty.append(number);
        if (number <= 30) {
            thirty.append(QStringLiteral("s%1").arg(number));
        }
    }
    const Case cases[] = {
        {{1, 2, 4}, {u"s1"_qs, u"s2"_qs}},
        {{2, 3}, {u"s2"_qs, u"s3"_qs}},
        {forty, thirty},
    };
    for (const Case& c : cases) {
        // Each workbook also has a shared strings part, whose text must come before that of the
        // sheets.
        Members members{
            {u"xl/sharedStrings.xml"_qs,
             R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>shared</t></si></sst>)"}};
        for (const int number : c.sheets) {
            members.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(number),
                            sheet(QStringLiteral("s%1").arg(number))});
        }
        SCOPED_TRACE(c.read.join(u' ').toStdString());
        EXPECT_EQ(DocumentReader::xlsxText(workbook(members)),
                  (QStringList{u"shared"_qs} + c.read).join(u'\n'));
    }
}

TEST_F(DocumentReaderTest, StringItemsOfASharedStringsPart) {
    // As Excel writes them: rich runs, a phonetic guide, preserved spaces, an empty text element, a tab
    // colour element (also a name beginning with "t"), an escaped reference and an item of spaces.
    const QByteArray xml =
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="6">)"
        R"(<si><r><rPr><b/></rPr><t>4月</t></r><r><t xml:space="preserve">10日 入学式 </t></r>)"
        R"(<rPh sb="5" eb="8"><t>ニュウガクシキ</t></rPh><phoneticPr fontId="1"/></si>)"
        R"(<si><t/></si><si><tabColor rgb="FF00FF00"/><t>遠足</t></si>)"
        R"(<si><t>&amp;lt; is written &amp;amp;lt;</t></si>)"
        R"(<si><t xml:space="preserve">   </t></si><si><t>R&amp;D &#x41;</t></si></sst>)";
    // Six items give four lines. The runs "4月" and "10日 入学式 " are joined and trimmed and the
    // phonetic reading is skipped; the empty item and the one of spaces leave no line. References
    // are decoded exactly once: "&amp;lt;" becomes "&lt;" and not "<".
    EXPECT_EQ(DocumentReader::xlsxStringItems(xml),
              u"4月10日 入学式\n遠足\n&lt; is written &amp;lt;\nR&D A"_qs);
    // The second item is never closed, so its partial text "cut" is dropped along with the rest.
    EXPECT_EQ(DocumentReader::xlsxStringItems(R"(<sst><si><t>kept</t></si><si><t>cut)"), u"kept"_qs)
        << "what precedes a flaw in the XML is kept";
}

TEST_F(DocumentReaderTest, ZipMembersAreLimitedAsTheyInflate) {
    // 60 MB of zeros compress to some 60 KB: the member is refused at 50 MB, the rest is read.
    const QByteArray bomb(60 * 1024 * 1024, '0');
    // The oversized member is passed over as if it had no text; it does not make the whole
    // workbook unreadable.
    const QString bombBook =
        workbook({{u"xl/sharedStrings.xml"_qs, bomb}, {u"xl/worksheets/sheet1.xml"_qs, sheet(u"after"_qs)}});
    // The archive itself is small, so its size on disk gives no hint of what it inflates to; the
    // limit has to act during reading.
    EXPECT_LT(QFileInfo(bombBook).size(), 1024 * 1024);
    EXPECT_EQ(DocumentReader::xlsxText(bombBook), u"after"_qs);

    // Small limits show the total: three sheets of 400 KB each, 1 MB in all.
    const QByteArray padding(400 * 1024, ' ');
    Members members;
    for (int number = 1; number <= 3; ++number) {
        // The spaces sit between the sheet's elements, so they add size without adding any text to
        // the result.
        members.append(
            {QStringLiteral("xl/worksheets/sheet%1.xml").arg(number),
             sheet(QStringLiteral("s%1").arg(number)).replace("<sheetData>", "<sheetData>" + padding)});
    }
    // The first number limits one member, the second all of them together. Each sheet is a little
    // over 400 KB and passes alone; two make about 800 KB, and the third would bring the total to
    // about 1200 KB, over the 1024 allowed.
    const ZipLimits limits{500 * 1024, 1024 * 1024};
    EXPECT_EQ(DocumentReader::xlsxText(workbook(members), limits), u"s1\ns2"_qs);
    ZipArchive archive(workbook(members), ZipLimits{300 * 1024, 1024 * 1024});
    EXPECT_TRUE(archive.contains(u"xl/worksheets/sheet1.xml"_qs));
    // The member is listed, so contains() is true; only reading it is refused. The answer is no
    // value, which differs from the empty bytes of an empty member.
    EXPECT_EQ(archive.read(u"xl/worksheets/sheet1.xml"_qs), std::nullopt) << "one member over its limit";
}

TEST_F(DocumentReaderTest, DamagedArchivesReadAsNothing) {
    QFile damaged(path(u"damaged.xlsx"_qs));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    QFile real(fixture(u"schedule.xlsx"_qs));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    damaged.write(real.readAll().left(1000));  // cut short: no central directory
    // Closed before the readers open the file by name, so that all the bytes are on disk.
    damaged.close();
    EXPECT_EQ(DocumentReader::xlsxText(damaged.fileName()), QString());
    EXPECT_EQ(DocumentReader::docxText(damaged.fileName()), QString());
    EXPECT_EQ(DocumentReader::xlsxText(path(u"missing.xlsx"_qs)), QString());
}

// Covers code pages, Unicode escapes, tables, hidden groups and broken input. A paragraph break
// inside a table cell becomes a space, so that the row stays one line. Input without an RTF header
// comes back unchanged, and groups left open at the end still give their text.
TEST_F(DocumentReaderTest, RichText) {
    struct Case {
        const char* rtf;
        QString text;
    };
    // Escapes above 32767 are written as negative numbers: -10179 + 65536 is 0xD83D and -8704 +
    // 65536 is 0xDE00, together the one character 😀. The "?" after each escape is the fallback for
    // older readers and must be skipped. A single space after a control word only ends it, so "\f1
    // ok" keeps one of its two spaces.
    const Case cases[] = {
        {R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fswiss Helvetica;}}{\colortbl;\red255\green0\blue0;}
\f0\pard April 10\tab Entrance\par caf\'e9 \{braces\}\line next\par})",
         u"April 10\tEntrance\ncafé {braces}\nnext\n"_qs},
        // Japanese in the font's code page, as Word writes it, and Unicode escapes with their fallback.
        {R"({\rtf1\ansi\ansicpg932\deff0{\fonttbl{\f0\fnil\fcharset128 MS Mincho;}{\f1\fswiss\fcharset0 Arial;}}
\f0 4\'8c\'8e10\'93\'fa \uc1\u20837?\u23398?\u24335?\f1  ok\par})",
         u"4月10日 入学式 ok\n"_qs},
        // A table row is one line; hidden destinations and field instructions are no text.
        {R"({\rtf1{\*\generator Writer;}{\info{\title Plan}}\trowd\cellx1000\cellx2000\pard\intbl 4/10\cell Party\par here\cell\row
\pard{\field{\*\fldinst HYPERLINK "https://x"}{\fldrslt link}}\par})",
         u"4/10\tParty here\nlink\n"_qs},
        {R"({\rtf1\u-10179?\u-8704? end})", u"😀 end"_qs},  // a surrogate pair written as negative numbers
        {"not rtf at all", u"not rtf at all"_qs},
        {R"({\rtf1 unclosed {\b group)", u"unclosed group"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(rtfPlainText(QByteArray(c.rtf)), c.text);
    }
}

TEST_F(DocumentReaderTest, HtmlTablesCharsetsAndWhatIsNoText) {
    const QByteArray table =
        "<html><head><title>Title</title><style>td{color:red}</style>"
        "<script>var x = '4月1日 script';</script></head><body><h1>行事</h1>"
        "<table><tr><th>日付</th><th>行事</th></tr><tr><td>4月10日</td><td>入学式</td></tr>"
        "<tr><td colspan=2>4月24日 遠足</td></tr><tr><td>5月1日</td><td><p>健康</p><p>診断</p></td></tr>"
        "</table><p>以上<br>終わり</p></body></html>";
    // The title, style and script give no text. Cells are joined by tabs, the two paragraphs in
    // one cell by a space, and the cell spanning two columns adds no tab. A line break becomes a
    // newline, and none follows the last paragraph.
    EXPECT_EQ(DocumentReader::htmlText(table),
              u"行事\n日付\t行事\n4月10日\t入学式\n4月24日 遠足\n5月1日\t健康 診断\n\n以上\n終わり"_qs)
        << "the empty block Qt keeps after a table is an empty line";

    QStringEncoder shiftJis("Shift_JIS");
    const QByteArray declared =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
        "</head><body><p>" +
        QByteArray(shiftJis(u"4月10日 入学式"_qs)) + "</p></body></html>";
    EXPECT_EQ(DocumentReader::htmlText(declared), u"4月10日 入学式"_qs);
    // The label says UTF-8 but the bytes are Shift_JIS, so following the label would give broken
    // characters.
    const QByteArray mislabelled =
        "<meta charset=\"utf-8\"><p>" + QByteArray(shiftJis(u"入学式"_qs)) + "</p>";
    EXPECT_EQ(DocumentReader::htmlText(mislabelled, u"Shift_JIS"_qs), u"入学式"_qs)
        << "the server's charset wins";
    // With no charset from the server, bytes that are not valid UTF-8 overrule the document's own
    // label, and the encoding is worked out from the content.
    EXPECT_EQ(DocumentReader::htmlText(mislabelled), u"入学式"_qs) << "not UTF-8 after all: unlabelled text";
}

TEST_F(DocumentReaderTest, PlainTextEncodings) {
    QStringEncoder utf16("UTF-16LE");
    // The encoder writes no byte order mark by default, so the mark is put in front by hand; it
    // must not appear in the result.
    EXPECT_EQ(DocumentReader::plainText("\xFF\xFE" + QByteArray(utf16(u"4月10日 入学式"_qs))),
              u"4月10日 入学式"_qs);
    QStringEncoder shiftJis("Shift_JIS");
    // No mark and no label here: Shift_JIS has to be recognised from the bytes alone.
    EXPECT_EQ(DocumentReader::plainText(shiftJis(u"4月10日\n入学式"_qs)), u"4月10日\n入学式"_qs);
    // The UTF-8 mark is removed, while the Markdown signs stay as plain characters.
    EXPECT_EQ(DocumentReader::plainText("\xEF\xBB\xBF# Plan\n- 4/10 *party*"), u"# Plan\n- 4/10 *party*"_qs);
    EXPECT_EQ(DocumentReader::plainText("\x80\x80\xFF\xFF\x00"), QString()) << "no encoding reads it";
}

}  // namespace

}  // namespace document_reader_test
