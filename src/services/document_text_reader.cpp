#include "services/document_text_reader.h"

#include "foundation/text_decoding.h"
#include "foundation/user_characters.h"
#include "logic/document_kind.h"
#include "platform/document_reader.h"
#include "platform/image_file_reader.h"
#include "platform/optional_engines.h"
#include "platform/pdf_reader.h"
#include "platform/regular_file.h"
#include "platform/rtf_reader.h"
#include "platform/text_recognizer.h"
#include "services/capped_download.h"
#include "services/reply_timeout.h"
#include "services/service_network.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QStringList>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

std::atomic<DocumentTextReader*> s_replacementReader{nullptr};

// Pages are drawn at this many pixels per point for the recogniser.
constexpr double kRenderScale = 2.0;
// Below max(this, per page × pages) characters a PDF's text layer is not enough.
constexpr qint64 kMinimumLayerCharacters = 20;
constexpr qint64 kLayerCharactersPerPage = 10;

// Without the document engine a picture reads as nothing, as it does without the recogniser's models.
class NoTextRecognizer final : public TextRecognizer {
public:
    [[nodiscard]] QString recognize(const QImage&) override { return {}; }
};

std::unique_ptr<TextRecognizer> makeRecognizer(const DocumentTextReader::Settings& settings) {
    if (settings.makeRecognizer) {
        return settings.makeRecognizer();
    }
    if (const OptionalEngines::Documents* engine = OptionalEngines::documents()) {
        return engine->makeTextRecognizer();
    }
    return std::make_unique<NoTextRecognizer>();
}

// The pixel size a page of `points` is drawn at; empty for a page that cannot be drawn.
QSize pagePixels(const QSizeF& points, qint64 maxPixels) {
    const double width = points.width() * kRenderScale;
    const double height = points.height() * kRenderScale;
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1) {
        return {};
    }
    // Limited before the conversion to whole numbers; the pixel cap brings it down further.
    constexpr double kLargestSide = 1e6;
    const QSize pixels(int(std::min(width, kLargestSide)), int(std::min(height, kLargestSide)));
    return sizeWithinPixels(pixels, maxPixels);
}

QString readPdfText(const QString& path, const DocumentTextReader::Settings& settings) {
    const PdfReader& reader = settings.pdf ? *settings.pdf : PdfReader::shared();
    const std::unique_ptr<PdfDocument> document = reader.open(path);
    if (!document) {
        return {};
    }
    const int pages = document->pageCount();
    QStringList pageTexts;
    for (int page = 0; page < pages; ++page) {
        pageTexts.append(document->pageText(page));
    }
    const QString layer = pageTexts.join(QLatin1Char('\n')).trimmed();
    const qint64 threshold = std::max(kMinimumLayerCharacters, kLayerCharactersPerPage * pages);
    if (layer.size() >= threshold && characterCount(layer) >= threshold) {
        return layer;
    }
    // One page at a time: drawn, recognised, let go.
    std::unique_ptr<TextRecognizer> recognizer;
    QString recognized;
    for (int page = 0; page < std::min(pages, settings.recognizedPdfPages); ++page) {
        const QSizeF points = document->pageSize(page);
        const QSize pixels = pagePixels(points, settings.maxRecognizedPixels);
        if (pixels.isEmpty()) {
            continue;
        }
        QImage image = document->render(page, pixels);
        if (image.isNull()) {
            continue;
        }
        const double pixelsPerInch = 72.0 * pixels.width() / points.width();
        image.setDotsPerMeterX(int(std::lround(pixelsPerInch / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(pixelsPerInch / 0.0254)));
        if (!recognizer) {
            recognizer = makeRecognizer(settings);
        }
        const QString text = recognizer->recognize(image);
        if (!text.isEmpty()) {
            recognized += text + u'\n';
        }
        if (settings.pageRecognized) {
            settings.pageRecognized();
        }
    }
    return recognized.isEmpty() ? layer : recognized;
}

QString readImageText(const QString& path, const DocumentTextReader::Settings& settings) {
    const QImage image = readImageFile(path, settings.maxRecognizedPixels);
    if (image.isNull()) {
        return {};
    }
    return makeRecognizer(settings)->recognize(image);
}

QString readFileBytesAs(const QString& path, DocumentKind kind, QString (*convert)(const QByteArray&)) {
    const std::optional<QByteArray> bytes = readRegularFile(path, documentSizeLimit(kind));
    return bytes ? convert(*bytes) : QString();
}

QString htmlOfBytes(const QByteArray& bytes) {
    return DocumentReader::htmlText(bytes);
}

}  // namespace

QString documentContentPath(const QString& path) {
    if (documentExtension(path) == u"rtfd") {
        return path + QStringLiteral("/TXT.rtf");
    }
    return path;
}

DocumentTextReader::DocumentTextReader(Settings settings) : m_settings(std::move(settings)) {}

DocumentTextReader::~DocumentTextReader() {
    delete m_network.data();
}

QString DocumentTextReader::readDocumentTextNow(const QString& path, const Settings& settings) {
    const DocumentKind kind = documentKindOf(path).value_or(DocumentKind::plainText);
    const QString file = documentContentPath(path);
    const std::optional<qint64> size = regularFileSize(file);
    if (!size || *size > documentSizeLimit(kind)) {
        return {};
    }
    switch (kind) {
        case DocumentKind::pdf:
            return readPdfText(file, settings);
        case DocumentKind::image:
            return readImageText(file, settings);
        case DocumentKind::spreadsheet:
            return DocumentReader::xlsxText(file, settings.zip);
        case DocumentKind::wordProcessor:
            if (documentExtension(file) == u"docx") {
                return DocumentReader::docxText(file, settings.zip);
            }
            return DocumentReader::docText(file, settings.converterTimeout);
        case DocumentKind::richText:
            return readFileBytesAs(file, kind, rtfPlainText);
        case DocumentKind::html:
            return readFileBytesAs(file, kind, htmlOfBytes);
        case DocumentKind::plainText:
            return readFileBytesAs(file, kind, DocumentReader::plainText);
    }
    return {};
}

QCoro::Task<DocumentReaderOutcome> DocumentTextReader::readDocumentText(QString path,
                                                                        QPointer<DocumentReaderStop> stop) {
    const QString program =
        m_settings.readerProgram.isEmpty() ? documentReaderProgram() : m_settings.readerProgram;
    // An absolute path never begins with "-", so the reader cannot take it for an option.
    const QStringList arguments{
        QStringLiteral("--recognized-pages"), QString::number(m_settings.recognizedPdfPages),
        QStringLiteral("--max-pixels"), QString::number(m_settings.maxRecognizedPixels),
        QFileInfo(path).absoluteFilePath()};
    co_return co_await runDocumentReader(program, arguments, m_settings.readerLimits, std::move(stop));
}

QCoro::Task<QString> DocumentTextReader::fetchWebPageText(QUrl url) {
    const std::chrono::milliseconds idle = m_settings.webIdleTimeout;
    const std::chrono::milliseconds total = m_settings.webTotalTimeout;
    // A named value: g++ 12 destroys a converted temporary argument of a coroutine twice.
    std::function<void(QNetworkReply&)> limitTime = [idle, total](QNetworkReply& reply) {
        ReplyTimeout::arm(&reply, idle);
        QTimer::singleShot(total, &reply, [reply = &reply] {
            if (!reply->isFinished()) {
                reply->abort();
            }
        });
    };
    const CappedDownload download = co_await cappedDownload(
        serviceNetworkManager(m_network), QNetworkRequest(url), m_settings.webMaxBytes, std::move(limitTime));
    if (!download.status || download.tooLarge) {
        co_return QString();
    }
    const QString charset = charsetOfContentType(download.contentType);
    // A page served as plain text keeps its lines; everything else is read as HTML.
    const bool plain =
        download.contentType.trimmed().startsWith(QLatin1String("text/plain"), Qt::CaseInsensitive);
    QFuture<QString> conversion = QtConcurrent::run([body = download.body, charset, plain] {
        if (plain) {
            if (!charset.isEmpty()) {
                if (const std::optional<QString> text = decodeText(body, charset.toLatin1())) {
                    return *text;
                }
            }
            return DocumentReader::plainText(body);
        }
        return DocumentReader::htmlText(body, charset);
    });
    co_return co_await conversion;
}

DocumentTextReader& DocumentTextReader::shared() {
    if (DocumentTextReader* replaced = s_replacementReader.load()) {
        return *replaced;
    }
    // Never destroyed: its network manager must not outlive the application object at exit.
    static auto* reader = new DocumentTextReader();
    return *reader;
}

void DocumentTextReader::setShared(DocumentTextReader* reader) {
    s_replacementReader.store(reader);
}
