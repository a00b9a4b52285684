#pragma once

#include "models/parsed_event.h"

#include <QString>
#include <QUuid>

// Finds dated events in the text of a document.
struct DocumentEventExtractor {
    // One dated event found in a document, offered in the import sheet.
    struct Candidate {
        QUuid id;
        ParsedEvent event;
        QString sourceLine;
        bool enabled = true;

        bool operator==(const Candidate&) const = default;
    };
};
