#pragma once

#include "models/parsed_event.h"

#include <QString>

#include <functional>
#include <optional>

class AppState;
class QObject;

// A sentence submitted from a quick-entry field (the quick-entry panel, the menu-bar block): trimmed of
// spaces and tabs and, in event mode, read by the event parser at the moment of submission.
struct QuickSentence {
    QString text;
    std::optional<ParsedEvent> parsed;  // none: the text becomes a task

    // None for a field of blanks, which creates nothing.
    [[nodiscard]] static std::optional<QuickSentence> read(const QString& typed, bool asEvent,
                                                           const AppState& state);
};

// Creates the event or the task through the state, then tells `ended` whether it was created, unless
// `receiver` is gone by then. The creation runs up to its first wait before this returns.
void createQuickSentence(AppState& state, const QuickSentence& sentence, const QObject* receiver,
                         std::function<void(bool created)> ended);
