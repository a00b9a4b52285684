#include "logic/document_kind.h"

#include <QFileInfo>

const QStringList& supportedDocumentExtensions() {
    static const QStringList extensions{
        QStringLiteral("pdf"),  QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("heic"), QStringLiteral("tiff"), QStringLiteral("gif"), QStringLiteral("bmp"),
        QStringLiteral("docx"), QStringLiteral("doc"),  QStringLiteral("rtf"), QStringLiteral("rtfd"),
        QStringLiteral("html"), QStringLiteral("htm"),  QStringLiteral("txt"), QStringLiteral("md"),
        QStringLiteral("xlsx"),
    };
    return extensions;
}

QString documentExtension(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

std::optional<DocumentKind> documentKindOf(const QString& path) {
    const QString extension = documentExtension(path);
    if (!supportedDocumentExtensions().contains(extension)) {
        return std::nullopt;
    }
    if (extension == u"pdf") {
        return DocumentKind::pdf;
    }
    if (extension == u"xlsx") {
        return DocumentKind::spreadsheet;
    }
    if (extension == u"docx" || extension == u"doc") {
        return DocumentKind::wordProcessor;
    }
    if (extension == u"rtf" || extension == u"rtfd") {
        return DocumentKind::richText;
    }
    if (extension == u"html" || extension == u"htm") {
        return DocumentKind::html;
    }
    if (extension == u"txt" || extension == u"md") {
        return DocumentKind::plainText;
    }
    return DocumentKind::image;
}

int documentSizeLimitMegabytes(DocumentKind kind) {
    switch (kind) {
        case DocumentKind::pdf:
            return 200;
        case DocumentKind::image:
        case DocumentKind::spreadsheet:
        case DocumentKind::wordProcessor:
            return 50;
        case DocumentKind::richText:
        case DocumentKind::html:
        case DocumentKind::plainText:
            return 20;
    }
    return 20;
}

qint64 documentSizeLimit(DocumentKind kind) {
    return qint64(documentSizeLimitMegabytes(kind)) * 1024 * 1024;
}
