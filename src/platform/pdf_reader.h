#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

// A PDF document opened for reading: its text layer and its pages drawn as pictures. Used by one thread
// at a time.
class PdfDocument {
public:
    virtual ~PdfDocument() = default;

    [[nodiscard]] virtual int pageCount() const = 0;
    // The text layer of one page, lines as the document lays them out, radicals that stand for
    // ideographs written as the ideographs; empty for a page without one.
    [[nodiscard]] virtual QString pageText(int page) const = 0;
    // The page's media box in points; empty for a page that cannot be read.
    [[nodiscard]] virtual QSizeF pageSize(int page) const = 0;
    // The page drawn to fill `pixels`, on opaque white; null when it cannot be drawn.
    [[nodiscard]] virtual QImage render(int page, QSize pixels) const = 0;
};

// Opens PDF files. Any thread.
class PdfReader {
public:
    virtual ~PdfReader() = default;

    // Null when the file cannot be opened as a PDF (missing, damaged, locked by a password).
    [[nodiscard]] virtual std::unique_ptr<PdfDocument> open(const QString& path) const = 0;

    static PdfReader& shared();
    // Tests: nullptr restores the document engine's reader (none without the engine: nothing opens).
    // Does not take ownership.
    static void setShared(PdfReader* reader);
};
