// A plain-text document (UTF-8, UTF-16 with a byte-order mark, Shift_JIS) and an RTF document, as the
// import reads them.
#include "fuzz_target.h"
#include "platform/document_reader.h"
#include "platform/rtf_reader.h"

DAYMOSAIC_FUZZ_TARGET(document_text) {
    (void)DocumentReader::plainText(input);
    (void)rtfPlainText(input);
}
