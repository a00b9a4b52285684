#pragma once

#include "platform/document_reader_process.h"
#include "platform/zip_archive.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class PdfReader;
class TextRecognizer;

// What a DocumentTextReader uses and how far it goes.
struct DocumentTextReaderSettings {
    PdfReader* pdf = nullptr;  // null: PdfReader::shared()
    // One recogniser per read; empty: Tesseract.
    std::function<std::unique_ptr<TextRecognizer>()> makeRecognizer;
    int recognizedPdfPages = 30;
    qint64 maxRecognizedPixels = 16'000'000;
    ZipLimits zip;
    std::chrono::milliseconds converterTimeout{30'000};
    // Called after each page of a PDF was recognised (the reader process reports its progress).
    std::function<void()> pageRecognized;
    // readDocumentText reads in the reader process within these limits; an empty program is
    // documentReaderProgram(). `makeRecognizer` and `pdf` stay in this process.
    QString readerProgram;
    DocumentReaderLimits readerLimits;
    // A page that sends nothing for `webIdleTimeout`, or takes longer than `webTotalTimeout`, or
    // grows beyond `webMaxBytes`, gives "".
    std::chrono::milliseconds webIdleTimeout{60'000};
    std::chrono::milliseconds webTotalTimeout{120'000};
    qint64 webMaxBytes = 10LL * 1024 * 1024;
};

// Turns a document file or a web page into plain text for the search of dated events. A damaged
// document gives a shorter text, in the end "". A document file is read in the reader process
// (daymosaic-document-reader), which is stopped after 30 seconds without progress (a page recognised)
// or beyond its memory limit: only then does a read fail. Converting a web page runs off the GUI thread; the
// calls are made and resumed on it.
//
// By the lower-cased extension: a PDF gives its text layer, or, when that has fewer than
// max(20, 10 × pages) characters, the recognised text of its pages (the first 30, one at a time, a line
// feed after each page that gave any); an image its recognised text; .xlsx, .docx, .doc, .rtf, .rtfd
// (its TXT.rtf), .html and .htm their text; anything else the file as text. Pages and images are read
// at 2 pixels per point, scaled down to at most 16 megapixels. Only regular files are read (links
// followed), none beyond the size limit of its kind.
class DocumentTextReader {
public:
    using Settings = DocumentTextReaderSettings;

    explicit DocumentTextReader(Settings settings = {});
    virtual ~DocumentTextReader();

    // In the reader process: its text (`read`, "" for a document without any), or how the process failed
    // or that `stop` ended it.
    virtual QCoro::Task<DocumentReaderOutcome> readDocumentText(QString path,
                                                                QPointer<DocumentReaderStop> stop = {});
    // The text of the page at `url` (http or https), whatever the status of the answer: an error page
    // gives its own text. The charset the server names wins over the one the page declares.
    virtual QCoro::Task<QString> fetchWebPageText(QUrl url);

    // The work of the reader process, on the calling thread.
    [[nodiscard]] static QString readDocumentTextNow(const QString& path, const Settings& settings);

    [[nodiscard]] const Settings& settings() const { return m_settings; }

    static DocumentTextReader& shared();
    // Tests: nullptr restores the default reader. Does not take ownership.
    static void setShared(DocumentTextReader* reader);

private:
    Settings m_settings;
    QPointer<QNetworkAccessManager> m_network;
};

// The file that holds a document's content: for an .rtfd folder its "TXT.rtf", else the path itself.
[[nodiscard]] QString documentContentPath(const QString& path);
