// The PDF reader and the text recogniser on real files: a PDF written by Qt's PDF writer read beside
// poppler's pdftotext, and printed Japanese and English read by Tesseract.
#include "engines/documents/qt_pdf_reader.h"
#include "engines/documents/tesseract_recognizer.h"
#include "foundation/text_decoding.h"
#include "platform/image_file_reader.h"
#include "platform/pdf_reader.h"
#include "platform/text_recognizer.h"
#include "support/patience.h"
#include "support/qstring_printer.h"
#include "support/text_picture.h"

#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pdf_and_recognition_test {

namespace {

// The lines of a text with runs of white space as one space, empty lines dropped.
QStringList normalizedLines(const QString& text) {
    QStringList lines;
    // The form feed is here because pdftotext ends each page with one. "a  b\r\n\fc" splits into
    // "a  b" and "c", and simplified() then makes the first "a b".
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\\r\\n\\f]+")))) {
        const QString simple = line.simplified();
        if (!simple.isEmpty()) {
            lines.append(simple);
        }
    }
    return lines;
}

// Qt's PDF writer maps the ideographs of Noto Sans CJK back to the Kangxi radicals that share their
// glyphs, as many PDF writers do, and Latin text set in that face loses its digits to PDFium: Latin lines
// are set in DejaVu Sans.
void writeTextPdf(const QString& path, const QList<QStringList>& pages) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one painter unit is one PDF point, so positions and font pixel sizes
    // below are in points on a page of about 595 by 842.
    writer.setResolution(72);
    // Starting the painter already opens the first page, so newPage() is called from the second
    // page on. The painter is declared after the writer and is destroyed first, which completes
    // the PDF before the function returns.
    QPainter painter(&writer);
    QFont japanese(QStringLiteral("Noto Sans CJK JP"));
    japanese.setPixelSize(14);
    QFont latin(QStringLiteral("DejaVu Sans"));
    latin.setPixelSize(14);
    for (qsizetype page = 0; page < pages.size(); ++page) {
        if (page > 0) {
            writer.newPage();
        }
        int baseline = 60;
        for (const QString& line : pages[page]) {
            // The face is chosen for a whole line: "April 24 Field trip" is all ASCII and gets the
            // Latin one, while "4月10日 入学式" gets the Japanese one, digits included.
            const bool ascii =
                std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 128; });
            painter.setFont(ascii ? latin : japanese);
            painter.drawText(50, baseline, line);
            baseline += 30;
        }
    }
}

TEST(QtPdfReader, TextLayerMatchesPdftotext) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.pdf"));
    writeTextPdf(path, {{u"2026年度 行事予定"_qs, u"4月10日 入学式"_qs, u"April 24 Field trip"_qs},
                        {u"5月1日 健康診断"_qs}});
    const std::unique_ptr<PdfDocument> document = QtPdfReader().open(path);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->pageCount(), 2);
    // A4 is 210 by 297 mm, which is 595.28 by 841.89 points; the tolerance allows for a writer
    // that rounds to whole points.
    EXPECT_NEAR(document->pageSize(0).width(), 595.3, 1.0);
    EXPECT_NEAR(document->pageSize(0).height(), 841.9, 1.0);

    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(kTestPatienceMs)) << "pdftotext (poppler-utils) is needed";
    // Only the reference text is mapped from radicals to ideographs here. The reader's text is
    // compared as it comes, so pageText() has to deliver unified ideographs itself.
    const QStringList expected =
        normalizedLines(withUnifiedIdeographs(QString::fromUtf8(pdftotext.readAllStandardOutput())));
    // Checking the reference against the lines put in keeps the next comparison from passing when
    // both readers lose the same text.
    ASSERT_EQ(expected, (QStringList{u"2026年度 行事予定"_qs, u"4月10日 入学式"_qs, u"April 24 Field trip"_qs,
                                     u"5月1日 健康診断"_qs}));
    // The added line feed keeps the last line of page one from joining the first line of page two.
    EXPECT_EQ(normalizedLines(document->pageText(0) + u'\n' + document->pageText(1)), expected);

    const QImage page = document->render(0, QSize(595, 842));
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), QSize(595, 842));
    // Text starts at x 50 with its first baseline at y 60, so the pixel at (5, 5) shows bare
    // background.
    EXPECT_EQ(page.pixelColor(5, 5), QColor(Qt::white)) << "pages are drawn on opaque white";
}

TEST(QtPdfReader, DamagedOrMissingFilesDoNotOpen) {
    QTemporaryDir dir;
    QFile damaged(dir.filePath(QStringLiteral("damaged.pdf")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The header looks right, but there is no cross-reference table or trailer, so a check of the
    // first bytes alone would accept this file.
    damaged.write("%PDF-1.4\n1 0 obj << /Type /Catalog >> garbage");
    damaged.close();
    EXPECT_EQ(QtPdfReader().open(damaged.fileName()), nullptr);
    EXPECT_EQ(QtPdfReader().open(dir.filePath(QStringLiteral("missing.pdf"))), nullptr);
}

TEST(TesseractRecognizer, ReadsJapaneseAndEnglishLinesWithoutInnerSpaces) {
    TesseractRecognizer recognizer;
    const QString text =
        recognizer.recognize(textPicture({u"4月10日 入学式"_qs, u"Spring term begins April 12"_qs}));
    EXPECT_EQ(text, u"4月10日 入学式\nSpring term begins April 12"_qs)
        << "one line per text line, no final line feed, no spaces between Japanese characters";
    QImage blank(400, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // A null and an empty QString compare equal, so either result passes.
    EXPECT_EQ(recognizer.recognize(blank), QString()) << "the same engine reads the next picture";
    EXPECT_EQ(recognizer.recognize(QImage()), QString());
}

TEST(ImageFileReader, LargePicturesAreScaledDownUpright) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.png"));
    QImage big(5000, 4000, QImage::Format_RGB32);
    big.fill(Qt::white);
    ASSERT_TRUE(big.save(path));
    // 5000 × 4000 is 20 million pixels. Both sides shrink by √(16/20) ≈ 0.894, to about 4472 ×
    // 3577, just under the limit with the ratio still near 1.25.
    const QImage read = readImageFile(path, 16'000'000);
    EXPECT_LE(qint64(read.width()) * read.height(), 16'000'000);
    EXPECT_NEAR(double(read.width()) / read.height(), 1.25, 0.001);
    EXPECT_EQ(readImageFile(path, 100'000'000).size(), QSize(5000, 4000)) << "never scaled up";

    // A JPEG whose orientation tag says it is turned: read upright.
    const QString turned = dir.filePath(QStringLiteral("turned.jpg"));
    QImage wide(80, 40, QImage::Format_RGB32);
    wide.fill(Qt::white);
    QImageWriter writer(turned);
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(wide));
    // A quarter turn swaps the sides, so 80 × 40 has to come back as 40 × 80.
    EXPECT_EQ(readImageFile(turned, 16'000'000).size(), QSize(40, 80));

    EXPECT_TRUE(readImageFile(dir.filePath(QStringLiteral("missing.png")), 16'000'000).isNull());
    // Exactly 16 million pixels is still within the limit, so the size is unchanged.
    EXPECT_EQ(sizeWithinPixels(QSize(4000, 4000), 16'000'000), QSize(4000, 4000));
    // 16,000 pixels against 4,000 gives a factor of √(1/4) = 0.5, so the thin side ends at 1 and
    // not at 0.
    EXPECT_EQ(sizeWithinPixels(QSize(8000, 2), 4000), QSize(4000, 1));
}

}  // namespace

}  // namespace pdf_and_recognition_test
