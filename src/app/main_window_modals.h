#pragma once

#include "models/parsed_event.h"

#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

class AppState;
class QWidget;

// The main window's window-wide sheets, questions and alerts, shown as window-modal dialogs that do
// not block the event loop: the "Error" alert while the state holds an error message, the question of
// the scope of a dragged occurrence of a repeating event while one is parked, the document import sheet
// while `showImportSheet` is true, and the paste-to-event sheet on every change of
// `pasteToEventRequest` after the window was made. Tests answer them by pressing the buttons of the
// boxes these accessors return (or by closing the boxes).
class MainWindowModals final : public QObject {
    Q_OBJECT

public:
    MainWindowModals(AppState& state, QWidget* window);

    // The box on screen, or null.
    [[nodiscard]] QMessageBox* errorAlert() const { return m_errorAlert; }
    [[nodiscard]] QMessageBox* scopeQuestion() const { return m_scopeQuestion; }
    [[nodiscard]] QDialog* importSheet() const { return m_importSheet; }
    [[nodiscard]] QDialog* pasteSheet() const { return m_pasteSheet; }

Q_SIGNALS:
    // "Edit details" of the paste sheet, after the sheet closed: the editor is to open for a new event
    // filled with `prefill`.
    void prefilledEditorRequested(const ParsedEvent& prefill);

private:
    void showErrorMessage();
    void askScopeOfPendingMove();
    // A parked move that no answer took is cancelled: its old times come back and the period reloads.
    void cancelUnansweredMove();
    // The import sheet follows `showImportSheet`; its dismissal clears the flag, the candidates and the
    // message.
    void followImportSheet();
    void followPasteRequest();

    AppState& m_state;
    QWidget* m_window;
    QPointer<QMessageBox> m_errorAlert;
    QPointer<QMessageBox> m_scopeQuestion;
    QPointer<QDialog> m_importSheet;
    QPointer<QDialog> m_pasteSheet;
    int m_seenPasteRequest;
};
