#include "engines/documents/qt_pdf_reader.h"

#include "foundation/text_decoding.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>

namespace {

class QtPdfDocument final : public PdfDocument {
public:
    QtPdfDocument() = default;

    [[nodiscard]] bool load(const QString& path) {
        return m_document.load(path) == QPdfDocument::Error::None &&
               m_document.status() == QPdfDocument::Status::Ready;
    }

    [[nodiscard]] int pageCount() const override { return m_document.pageCount(); }

    // Qt PDF 6.4 keeps about 2 KB of a page without any text (a scan) until the process ends.
    [[nodiscard]] QString pageText(int page) const override {
        return withUnifiedIdeographs(m_document.getAllText(page).text());
    }

    [[nodiscard]] QSizeF pageSize(int page) const override { return m_document.pagePointSize(page); }

    [[nodiscard]] QImage render(int page, QSize pixels) const override {
        // Qt PDF draws on a transparent picture; the recogniser wants the page on white.
        const QImage drawn = m_document.render(page, pixels);
        if (drawn.isNull()) {
            return {};
        }
        QImage onWhite(drawn.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, drawn);
        painter.end();
        return onWhite;
    }

private:
    mutable QPdfDocument m_document;  // reading a page is not const in Qt PDF
};

}  // namespace

std::unique_ptr<PdfDocument> QtPdfReader::open(const QString& path) const {
    auto document = std::make_unique<QtPdfDocument>();
    if (!document->load(path)) {
        return nullptr;
    }
    return document;
}
