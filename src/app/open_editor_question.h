#pragma once

#include <functional>

class MainWindow;

// What quitting asks of the event editor on the main window, if one is open.
namespace OpenEditorQuestion {

// Whether the open editor would ask before closing: it holds typed changes and no save is on its way.
[[nodiscard]] bool wouldAsk(MainWindow& window);

// Asks the open editor as its own close asks: without typed changes it closes, with them it asks
// whether to discard them. `answer(true)` once it has closed, or when none is open or its save is on its
// way (a write that quitting waits for); `answer(false)` when the user keeps editing. Answers once.
void ask(MainWindow& window, std::function<void(bool goOn)> answer);

// The application leaves without asking: the open editor's typed changes, if any, are dropped with
// a line in the sync log.
void noteDroppedChanges(MainWindow& window);

}  // namespace OpenEditorQuestion
