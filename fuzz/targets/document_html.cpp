// A web page or an .html document as the import reads it: with no charset named, and with the charset
// a server could name in its answer (the first line of the input, when it is short).
#include "fuzz_target.h"
#include "platform/document_reader.h"

DAYMOSAIC_FUZZ_TARGET(document_html) {
    (void)DocumentReader::htmlText(input);
    const qsizetype lineEnd = input.indexOf('\n');
    if (lineEnd > 0 && lineEnd <= 40) {
        (void)DocumentReader::htmlText(input.mid(lineEnd + 1), QString::fromLatin1(input.left(lineEnd)));
    }
}
