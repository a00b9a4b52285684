#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The documents the import reads, told apart by the lower-cased extension of the file name.
enum class DocumentKind {
    pdf,            // "pdf"
    image,          // "png", "jpg", "jpeg", "heic", "tiff", "gif", "bmp"
    spreadsheet,    // "xlsx"
    wordProcessor,  // "docx", "doc"
    richText,       // "rtf", and "rtfd" (a folder holding TXT.rtf)
    html,           // "html", "htm"
    plainText,      // "txt", "md" (Markdown is read with its markup)
};

// The 17 accepted extensions, lower case, in their declared order.
[[nodiscard]] const QStringList& supportedDocumentExtensions();

// The lower-cased extension of the path's file name ("Report.PDF" gives "pdf"); empty without one.
[[nodiscard]] QString documentExtension(const QString& path);

// The kind of an accepted extension; nothing for any other.
[[nodiscard]] std::optional<DocumentKind> documentKindOf(const QString& path);

// The largest file of a kind that the import reads, in bytes: PDF 200 MB; images and office documents
// (.docx, .doc, .xlsx) 50 MB; everything else 20 MB. A megabyte is 1024 × 1024 bytes.
[[nodiscard]] qint64 documentSizeLimit(DocumentKind kind);
[[nodiscard]] int documentSizeLimitMegabytes(DocumentKind kind);
