// A .docx or .xlsx file as the import reads it: the zip archive's members through the office readers,
// with limits small enough that a member inflating without end stops at once.
#include "fuzz_target.h"
#include "platform/document_reader.h"

DAYMOSAIC_FUZZ_TARGET(document_office) {
    const QString path = writeFuzzScratchFile(QStringLiteral("document.zip"), input);
    const ZipLimits limits{256 * 1024, 1024 * 1024};
    (void)DocumentReader::docxText(path, limits);
    (void)DocumentReader::xlsxText(path, limits);
    // A member that is not an archive: the workbook part's own reader.
    (void)DocumentReader::xlsxStringItems(input);
}
