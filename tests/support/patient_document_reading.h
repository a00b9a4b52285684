#pragma once

#include "services/document_text_reader.h"
#include "support/patience.h"

#include <chrono>

// The reader process of a document starts slowly under the sanitizers on a loaded machine, at times past the
// application's 30 s: tests read documents with their own patience, and only the tests of the reader's limits
// set shorter ones.
inline DocumentTextReader::Settings patientDocumentReading() {
    DocumentTextReader::Settings settings;
    settings.readerLimits.time = std::chrono::milliseconds(kTestPatienceMs);
    return settings;
}
