/*
 * Turns drags and drops on the watched widget into document imports. The event filter answers
 * these events itself, testing each for a local file, and passes an accepted file to a queued
 * call. That call checks the file's kind and whether an import is running before it touches the
 * state.
 */
#include "views/document_import/document_drop_target.h"

#include "logic/document_kind.h"
#include "state/app_state.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

DocumentDropTarget::DocumentDropTarget(AppState& state, QWidget* watched) : QObject(watched), m_state(state) {
    watched->setAcceptDrops(true);
    watched->installEventFilter(this);
}

std::optional<QUrl> DocumentDropTarget::firstLocalFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) {
        return std::nullopt;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            return url;
        }
    }
    return std::nullopt;
}

bool DocumentDropTarget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (firstLocalFile(drag->mimeData())) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<QUrl> file = firstLocalFile(drop->mimeData());
            if (!file) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            // Queued, so the drop handler returns to the drag source before the import starts. The
            // URL is captured by value because the mime data belongs to the event, and with `this`
            // as context the call is dropped if the target is destroyed first.
            QMetaObject::invokeMethod(
                this, [this, file = *file] { importDroppedFile(file); }, Qt::QueuedConnection);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

void DocumentDropTarget::importDroppedFile(const QUrl& file) {
    const QString path = file.toLocalFile();
    // Checked when the queued call runs, so an import begun since the drop also counts.
    if (!documentKindOf(path) || m_state.importing.value()) {
        return;
    }
    m_state.showImportSheet = true;
    m_state.importDocumentFile(path);  // runs on; nobody waits for it
}
