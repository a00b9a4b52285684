// The document text reader as the import uses it: which reader each file goes to, when a PDF is
// recognised and how (fakes that record the order of the work), real scans through Tesseract, files
// that are no regular files or too large, the .doc converter, and web pages from a local server.
#include "services/document_text_reader.h"

#include "platform/document_reader.h"
#include "platform/pdf_reader.h"
#include "platform/text_recognizer.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/qstring_printer.h"
#include "support/source_tree.h"
#include "support/text_picture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cmath>

namespace document_text_reader_test {

namespace {

using namespace std::chrono_literals;

// What the fakes were asked, in order: "open", "render 3 1190x1684", "recognize 1190x1684", "engine".
using WorkLog = QStringList;

class FakePdfDocument final : public PdfDocument {
public:
    struct Page {
        QString text;
        QSizeF points{595, 842};
    };
    FakePdfDocument(QList<Page> pages, WorkLog& log) : m_pages(std::move(pages)), m_log(log) {}

    [[nodiscard]] int pageCount() const override { return int(m_pages.size()); }
    [[nodiscard]] QString pageText(int page) const override { return m_pages[page].text; }
    [[nodiscard]] QSizeF pageSize(int page) const override { return m_pages[page].points; }
    [[nodiscard]] QImage render(int page, QSize pixels) const override {
        m_log.append(QStringLiteral("render %1 %2x%3").arg(page).arg(pixels.width()).arg(pixels.height()));
        QImage image(1, 1, QImage::Format_RGB32);
        image.setText(QStringLiteral("page"), QString::number(page));  // the recogniser tells pages apart
        image.setText(QStringLiteral("size"),
                      QStringLiteral("%1x%2").arg(pixels.width()).arg(pixels.height()));
        return image;
    }

private:
    QList<Page> m_pages;
    WorkLog& m_log;
};

class FakePdfReader final : public PdfReader {
public:
    explicit FakePdfReader(WorkLog& log) : m_log(log) {}
    QList<FakePdfDocument::Page> pages;

    [[nodiscard]] std::unique_ptr<PdfDocument> open(const QString&) const override {
        m_log.append(QStringLiteral("open"));
        return std::make_unique<FakePdfDocument>(pages, m_log);
    }

private:
    WorkLog& m_log;
};

// Answers each page with its entry in `texts` (by the page the fake PDF drew), or each image with
// `imageText`, and records the pictures it saw.
class RecordingRecognizer final : public TextRecognizer {
public:
    RecordingRecognizer(WorkLog& log, QHash<int, QString> texts, QString imageText)
        : m_log(log), m_texts(std::move(texts)), m_imageText(std::move(imageText)) {
        m_log.append(QStringLiteral("engine"));
    }
    [[nodiscard]] QString recognize(const QImage& image) override {
        const QString page = image.text(QStringLiteral("page"));
        if (page.isEmpty()) {
            m_log.append(QStringLiteral("recognize %1x%2").arg(image.width()).arg(image.height()));
            return m_imageText;
        }
        m_log.append(QStringLiteral("recognize page %1").arg(page));
        return m_texts.value(page.toInt());
    }

private:
    WorkLog& m_log;
    QHash<int, QString> m_texts;
    QString m_imageText;
};

class DocumentTextReaderTest : public ::testing::Test {
protected:
    DocumentTextReaderTest() { m_settings.pdf = &m_pdf; }

    // The settings with a recogniser that answers pages from `texts` and images with `imageText`.
    DocumentTextReader::Settings recording(QHash<int, QString> texts = {}, QString imageText = {}) {
        DocumentTextReader::Settings settings = m_settings;
        settings.makeRecognizer = [this, texts, imageText] {
            return std::make_unique<RecordingRecognizer>(m_log, texts, imageText);
        };
        return settings;
    }
    QString readPdf(const DocumentTextReader::Settings& settings) {
        return DocumentTextReader::readDocumentTextNow(file(QStringLiteral("doc.pdf"), "%PDF-"), settings);
    }
    QString file(const QString& name, const QByteArray& bytes) {
        QFile out(m_dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    }
    static QList<FakePdfDocument::Page> pagesWithText(int count, const QString& text = {}) {
        return QList<FakePdfDocument::Page>(count, FakePdfDocument::Page{text});
    }

    QTemporaryDir m_dir;
    WorkLog m_log;
    FakePdfReader m_pdf{m_log};
    DocumentTextReader::Settings m_settings;
};

TEST_F(DocumentTextReaderTest, APdfIsRecognisedWhenItsTextLayerIsShort) {
    struct Case {
        int pages;
        int layerCharacters;
        bool recognised;
    };
    const Case cases[] = {{1, 19, true}, {1, 20, false}, {10, 99, true}, {10, 100, false}, {3, 25, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages, " << c.layerCharacters << " characters");
        // White space around the layer does not count; the characters are those a reader sees (ideographs).
        m_pdf.pages = pagesWithText(c.pages);
        m_pdf.pages[0].text =
            QStringLiteral(" \n") + QString(c.layerCharacters, u'字') + QStringLiteral("\n\t ");
        m_log.clear();
        const QString text = readPdf(recording({{0, u"recognised"_qs}}));
        EXPECT_EQ(text, c.recognised ? u"recognised\n"_qs : QString(c.layerCharacters, u'字'));
        EXPECT_EQ(m_log.contains(u"engine"_qs), c.recognised)
            << "no recogniser is made for a real text layer";
    }
}

TEST_F(DocumentTextReaderTest, PagesAreDrawnAndRecognisedOneAtATimeUpToTheThirtieth) {
    m_pdf.pages = pagesWithText(40);
    m_pdf.pages[1].points = QSizeF(0, 842);             // cannot be drawn
    m_pdf.pages[2].points = QSizeF(std::nan(""), 842);  // nor this
    m_pdf.pages[3].points = QSizeF(5000, 5000);         // 100 megapixels at 2 px/pt
    DocumentTextReader::Settings settings =
        recording({{0, u"first"_qs}, {3, u"huge"_qs}, {29, u"last"_qs}, {30, u"beyond"_qs}});
    settings.pageRecognized = [this] { m_log.append(u"progress"_qs); };
    const QString text = readPdf(settings);
    EXPECT_EQ(text, u"first\nhuge\nlast\n"_qs)
        << "a line feed after each page that gave text; none after empty pages";
    QStringList expected{
        u"open"_qs,     u"render 0 1190x1684"_qs, u"engine"_qs,           u"recognize page 0"_qs,
        u"progress"_qs, u"render 3 4000x4000"_qs, u"recognize page 3"_qs, u"progress"_qs};
    for (int page = 4; page < 30; ++page) {
        expected << QStringLiteral("render %1 1190x1684").arg(page)
                 << QStringLiteral("recognize page %1").arg(page) << u"progress"_qs;
    }
    EXPECT_EQ(m_log, expected) << "one engine; each page recognised before the next is drawn, and "
                                  "reported; 16 megapixels at most";
}

TEST_F(DocumentTextReaderTest, ARecognisedPdfWithoutTextGivesItsShortLayer) {
    m_pdf.pages = pagesWithText(3);
    m_pdf.pages[1].text = u"  p.2  "_qs;
    EXPECT_EQ(readPdf(recording()), u"p.2"_qs);
}

TEST_F(DocumentTextReaderTest, ScansAreReadByTesseract) {
    const QImage printed = textPicture({u"4月10日 入学式"_qs, u"Spring term begins April 12"_qs});
    const QString png = m_dir.filePath(u"scan.PNG"_qs);
    ASSERT_TRUE(printed.save(png, "PNG"));

    // An image-only PDF: the picture as the page, printed at 150 pixels per inch.
    const QString pdf = m_dir.filePath(u"scan.pdf"_qs);
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(150);
        QPainter painter(&writer);
        painter.drawImage(QPoint(0, 0), printed);
    }
    const DocumentTextReader::Settings tesseract;  // the real PDF reader and recogniser
    EXPECT_EQ(DocumentTextReader::readDocumentTextNow(png, tesseract),
              u"4月10日 入学式\nSpring term begins April 12"_qs);
    EXPECT_EQ(DocumentTextReader::readDocumentTextNow(pdf, tesseract),
              u"4月10日 入学式\nSpring term begins April 12\n"_qs);

    // The reader process the application reads in gives the same (given all the time a loaded machine
    // may need: its limit is not what this test is about).
    DocumentTextReader::Settings patient;
    patient.readerLimits.time = std::chrono::minutes(30);
    DocumentTextReader reader(patient);
    const auto waitMs = static_cast<int>(std::chrono::milliseconds(patient.readerLimits.time).count());
    for (const QString& path : {png, pdf}) {
        SCOPED_TRACE(path.toStdString());
        const DocumentReaderOutcome outcome = awaitTask(reader.readDocumentText(path), waitMs);
        EXPECT_EQ(outcome.result, DocumentReaderOutcome::Result::read);
        EXPECT_EQ(outcome.text, DocumentTextReader::readDocumentTextNow(path, tesseract));
    }
}

// A PDF whose page tree names its own Pages node among its kids makes Qt PDF spin for good; a reader
// beyond its memory is ended too. A damaged file is no failure of the reader: it reads as "".
TEST_F(DocumentTextReaderTest, TheReaderProcessEndsWithinItsTimeAndMemory) {
    DocumentTextReader::Settings quick;
    quick.readerLimits.time = 2s;
    const QString looping = m_dir.filePath(u"looping.pdf"_qs);
    ASSERT_TRUE(QFile::copy(
        sourceTreePath(u"fuzz/findings/document_pdf/page-tree-names-itself-among-its-kids"_qs), looping));
    EXPECT_EQ(awaitTask(DocumentTextReader(quick).readDocumentText(looping)).result,
              DocumentReaderOutcome::Result::timedOut);

    // Every other read here is given the tests' patience, so that only the limit under test can end it.
    DocumentTextReader::Settings patient;
    patient.readerLimits.time = std::chrono::milliseconds(kTestPatienceMs);
    const DocumentReaderOutcome damaged = awaitTask(
        DocumentTextReader(patient).readDocumentText(file(u"broken.pdf"_qs, QByteArray(300, '\x07'))));
    EXPECT_EQ(damaged.result, DocumentReaderOutcome::Result::read);
    EXPECT_EQ(damaged.text, QString());

    const QString pdf = m_dir.filePath(u"plan.pdf"_qs);
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(100, 100, u"April 24 Field trip to the museum"_qs);
    }
    const DocumentReaderOutcome read = awaitTask(DocumentTextReader(patient).readDocumentText(pdf));
    EXPECT_EQ(read.result, DocumentReaderOutcome::Result::read);
    EXPECT_EQ(read.text, u"April 24 Field trip to the museum"_qs);
    DocumentTextReader::Settings small = patient;
    small.readerLimits.memoryBytes = 16LL * 1024 * 1024;
    EXPECT_EQ(awaitTask(DocumentTextReader(small).readDocumentText(pdf)).result,
              DocumentReaderOutcome::Result::failed);
}

TEST_F(DocumentTextReaderTest, DamagedFilesGiveNothing) {
    const DocumentTextReader::Settings real;
    const QByteArray junk = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(300, '\x07');
    for (const QString& name :
         {u"broken.pdf"_qs, u"broken.png"_qs, u"broken.xlsx"_qs, u"broken.docx"_qs, u"broken.heic"_qs}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(DocumentTextReader::readDocumentTextNow(file(name, junk), real), QString());
    }
}

TEST_F(DocumentTextReaderTest, OnlyRegularFilesWithinTheirLimitAreRead) {
    const DocumentTextReader::Settings settings = recording({}, u"seen"_qs);
    const QString fifo = m_dir.filePath(u"pipe.txt"_qs);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(DocumentTextReader::readDocumentTextNow(fifo, settings), QString())
        << "without waiting for a writer";
    ASSERT_TRUE(QFile::link(u"/dev/zero"_qs, m_dir.filePath(u"zero.txt"_qs)));
    EXPECT_EQ(DocumentTextReader::readDocumentTextNow(m_dir.filePath(u"zero.txt"_qs), settings), QString());
    ASSERT_TRUE(QFile::link(file(u"real.txt"_qs, "4/10 party"), m_dir.filePath(u"link.txt"_qs)));
    EXPECT_EQ(DocumentTextReader::readDocumentTextNow(m_dir.filePath(u"link.txt"_qs), settings),
              u"4/10 party"_qs);

    // A rich-text folder is read through its TXT.rtf, which must be a regular file as well.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"Letter.rtfd"_qs));
    file(u"Letter.rtfd/TXT.rtf"_qs, R"({\rtf1 4/10 party\par})");
    EXPECT_EQ(DocumentTextReader::readDocumentTextNow(m_dir.filePath(u"Letter.rtfd"_qs), settings),
              u"4/10 party\n"_qs);
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"Piped.rtfd"_qs));
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_dir.filePath(u"Piped.rtfd/TXT.rtf"_qs)).constData(), 0600), 0);
    EXPECT_EQ(DocumentTextReader::readDocumentTextNow(m_dir.filePath(u"Piped.rtfd"_qs), settings), QString());

    // Sparse files over the limit of their kind: nothing is read (the import says why beforehand).
    QFile large(m_dir.filePath(u"large.txt"_qs));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(20LL * 1024 * 1024 + 1));
    large.close();
    EXPECT_EQ(DocumentTextReader::readDocumentTextNow(large.fileName(), settings), QString());
    QFile largeImage(m_dir.filePath(u"large.png"_qs));
    ASSERT_TRUE(largeImage.open(QIODevice::WriteOnly) && largeImage.resize(50LL * 1024 * 1024 + 1));
    largeImage.close();
    m_log.clear();
    EXPECT_EQ(DocumentTextReader::readDocumentTextNow(largeImage.fileName(), settings), QString());
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(DocumentTextReaderTest, WordDocumentsThroughTheConverterWithinItsLimits) {
    // catdoc reads a file that is no Word document as text: enough to see the file handed to it.
    EXPECT_EQ(DocumentReader::docText(file(u"-rf notes.doc"_qs, "April 10 entrance ceremony\n")),
              u"April 10 entrance ceremony\n"_qs);

    // A converter that hangs or writes without end is stopped.
    const QString bin = m_dir.filePath(u"bin"_qs);
    ASSERT_TRUE(QDir().mkpath(bin));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    const auto converter = [&](const QByteArray& script) {
        QFile fake(bin + u"/catdoc"_qs);
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fake.write("#!/bin/sh\n" + script);
        fake.close();
        fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    const QString doc = file(u"plan.doc"_qs, "x");
    converter("exec sleep 30\n");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(DocumentReader::docText(doc, 500ms), QString());
    EXPECT_LT(timer.elapsed(), 10000);
    converter("exec yes '4/10 party'\n");
    EXPECT_EQ(DocumentReader::docText(doc, 20s, 1000).size(), 1000);
    converter("printf '%s' \"$*\"\n");
    EXPECT_EQ(DocumentReader::docText(doc), u"-w -d utf-8 "_qs + doc)
        << "the file is one argument, after the options";
    qputenv("PATH", path);
}

ScriptedResponse page(int status, const QByteArray& body, const QByteArray& contentType = "text/html") {
    ScriptedResponse response;
    response.status = status;
    response.body = body;
    response.contentType = contentType;
    return response;
}

TEST(DocumentTextReaderWeb, PagesOfAnyStatusInTheirCharset) {
    FakeHttpServer server;
    server.on("GET", "/schedule",
              page(200, "<h1>Schedule</h1><table><tr><td>4/10</td><td>Party</td></tr></table>"));
    server.on("GET", "/gone", page(404, "<html><body><p>4月10日 移転のお知らせ</p></body></html>"));
    QStringEncoder shiftJis("Shift_JIS");
    server.on("GET", "/sjis",
              page(200, "<p>" + QByteArray(shiftJis(u"入学式"_qs)) + "</p>", "text/html; charset=Shift_JIS"));
    server.on("GET", "/plain", page(200, "4/10 party\n4/11 picnic", "text/plain; charset=utf-8"));
    DocumentTextReader reader;
    const auto fetch = [&](const char* path) {
        return awaitTask(reader.fetchWebPageText(QUrl(server.url(QString::fromLatin1(path)))));
    };
    EXPECT_EQ(fetch("/schedule"), u"Schedule\n4/10\tParty\n"_qs);
    EXPECT_EQ(fetch("/gone"), u"4月10日 移転のお知らせ"_qs) << "an error page gives its own text";
    EXPECT_EQ(fetch("/sjis"), u"入学式"_qs);
    EXPECT_EQ(fetch("/plain"), u"4/10 party\n4/11 picnic"_qs) << "plain text keeps its lines";
    EXPECT_EQ(awaitTask(reader.fetchWebPageText(QUrl(QStringLiteral("http://127.0.0.1:1/")))), QString());
}

TEST(DocumentTextReaderWeb, LargeSilentAndTricklingPagesGiveNothing) {
    FakeHttpServer server;
    server.on("GET", "/large", page(200, QByteArray(2000, 'x')));
    ScriptedResponse silent;
    silent.hang = true;
    server.on("GET", "/silent", silent);
    // Each limit is checked with the other one far away, so that only the limit under test can end the
    // fetch and a slow machine cannot change which one does.
    DocumentTextReaderSettings idleOnly;
    idleOnly.webMaxBytes = 1000;
    idleOnly.webIdleTimeout = 300ms;
    idleOnly.webTotalTimeout = 10min;
    DocumentTextReader idleReader(idleOnly);
    EXPECT_EQ(awaitTask(idleReader.fetchWebPageText(QUrl(server.url(u"/large"_qs)))), QString());
    // Without the idle limit this would wait the ten minutes, far past the test's patience.
    EXPECT_EQ(awaitTask(idleReader.fetchWebPageText(QUrl(server.url(u"/silent"_qs)))), QString())
        << "the idle limit ends a silent page";

    // A byte every 100 ms keeps a 5 s idle limit from ever running out: only the total limit can end it.
    DocumentTextReaderSettings totalOnly;
    totalOnly.webIdleTimeout = 5s;
    totalOnly.webTotalTimeout = 1500ms;
    DocumentTextReader totalReader(totalOnly);
    server.on("GET", "/slow", tricklingAnswer(900, 100));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(awaitTask(totalReader.fetchWebPageText(QUrl(server.url(u"/slow"_qs)))), QString());
    // Timers may fire a little early; the trickle (90 s) is far from over.
    EXPECT_GE(timer.elapsed(), 1400) << "bytes keep arriving, so only the total limit ends it";
}

}  // namespace

}  // namespace document_text_reader_test
