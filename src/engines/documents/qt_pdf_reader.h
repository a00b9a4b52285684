#pragma once

#include "platform/pdf_reader.h"

// Qt PDF.
class QtPdfReader final : public PdfReader {
public:
    [[nodiscard]] std::unique_ptr<PdfDocument> open(const QString& path) const override;
};
