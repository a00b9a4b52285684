/*
 * Finds the event editor among the main window's sheets and turns its own cancel procedure into a
 * single yes-or-no answer for the caller. The question itself is put by the editor's model: ask()
 * listens to the model's signals, then requests the cancel.
 */
#include "app/open_editor_question.h"

#include "app/main_window.h"
#include "app/main_window_modals.h"
#include "foundation/sync_log.h"
#include "state/event_editor_model.h"
#include "views/editor/event_edit_view.h"

#include <QPointer>

#include <memory>

namespace {

EventEditView* shownEditorSheet(MainWindow& window) {
    // The cast gives null both when no sheet is up and when the sheet is of another kind. A hidden
    // editor counts as none.
    auto* editor = qobject_cast<EventEditView*>(window.modals().sheet());
    return editor && editor->isVisible() ? editor : nullptr;
}

}  // namespace

namespace OpenEditorQuestion {

bool wouldAsk(MainWindow& window) {
    const EventEditView* editor = shownEditorSheet(window);
    return editor && !editor->model().saving.value() && editor->model().hasUnsavedChanges();
}

void ask(MainWindow& window, std::function<void(bool goOn)> answer) {
    EventEditView* editor = shownEditorSheet(window);
    if (!editor || editor->model().saving.value()) {
        answer(true);
        return;
    }
    EventEditorModel& model = editor->model();
    // Shared by the three connections below. Whichever fires first empties it, and the later ones
    // find nothing to call.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(answer));
    // Its connections end with the first answer, or with the editor.
    auto* listener = new QObject(&model);
    const auto give = [pending, listener](bool goOn) {
        // Emptied before the call, so that an editor closing or being deleted during the answer
        // cannot answer a second time.
        if (std::function<void(bool)> once = std::exchange(*pending, nullptr)) {
            listener->deleteLater();
            once(goOn);
        }
    };
    QObject::connect(&model, &EventEditorModel::dismissRequested, listener, [give] { give(true); });
    QObject::connect(&model, &EventEditorModel::discardDeclined, listener, [give] { give(false); });
    // The listener is a child of the model and so is destroyed with it. After a normal answer this
    // runs too, but finds the function already taken.
    QObject::connect(listener, &QObject::destroyed, [pending] {
        if (std::function<void(bool)> once = std::exchange(*pending, nullptr)) {
            once(true);  // the editor went away without an answer
        }
    });
    // Comes after the connections, since an editor without changes may answer during this very
    // call.
    model.requestCancel();
}

void noteDroppedChanges(MainWindow& window) {
    if (!wouldAsk(window)) {
        return;
    }
    const EventEditView* editor = shownEditorSheet(window);
    SyncLog::log(QStringLiteral("終了: エディタの保存されていない変更を破棄しました「") +
                 editor->model().summary.value() + QStringLiteral("」"));
}

}  // namespace OpenEditorQuestion
