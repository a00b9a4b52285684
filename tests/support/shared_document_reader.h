#pragma once

#include "services/document_text_reader.h"

// Puts `reader` in place of the shared document reader for a scope, then brings back the one before it:
// the test main's patient reader, whose time only the tests of the reader's limits shorten.
class SharedDocumentReaderScope {
public:
    explicit SharedDocumentReaderScope(DocumentTextReader& reader)
        : m_previous(&DocumentTextReader::shared()) {
        DocumentTextReader::setShared(&reader);
    }
    ~SharedDocumentReaderScope() { DocumentTextReader::setShared(m_previous); }
    SharedDocumentReaderScope(const SharedDocumentReaderScope&) = delete;
    SharedDocumentReaderScope& operator=(const SharedDocumentReaderScope&) = delete;

    void replace(DocumentTextReader& reader) { DocumentTextReader::setShared(&reader); }

private:
    DocumentTextReader* m_previous;
};
