#pragma once

#include "models/parsed_event.h"
#include "views/sheet_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>

class AppState;
class PasteToEventPreview;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The sheet that makes one event from a pasted e-mail or chat message: the text on the left (taken from
// the clipboard when the sheet first shows), what the parser reads from it on the right, redrawn on
// every change. "Create Event" (Ctrl+Return) creates it in the default calendar and then closes the
// sheet; "Edit details" hands the parsed event to `onOpenEditor`. After either, both stay disabled, so
// a second press cannot make a second event. A window-modal dialog: Escape, closing the window and
// "Close" call `onDismiss` (once).
class PasteToEventView final : public SheetDialog {
    Q_OBJECT

public:
    PasteToEventView(AppState& state, std::function<void(const ParsedEvent&)> onOpenEditor,
                     std::function<void()> onDismiss, QWidget* parent = nullptr);

    // The event the text stands for now (PastedEventText::parse with the default event length).
    [[nodiscard]] ParsedEvent parse() const;
    // Whether the text holds more than white space and line breaks.
    [[nodiscard]] bool hasText() const;

    [[nodiscard]] QPlainTextEdit* editor() const { return m_editor; }
    [[nodiscard]] PasteToEventPreview* preview() const { return m_preview; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followText();
    void pasteFromClipboard();
    void createEvent();
    // The sheet closes once the creation has ended, when it is still there.
    static QCoro::Task<> createThenDismiss(AppState& state, ParsedEvent event,
                                           QPointer<PasteToEventView> view);
    void openEditor();

    AppState& m_state;
    std::function<void(const ParsedEvent&)> m_onOpenEditor;
    bool m_prefilled = false;
    bool m_handedOver = false;  // "Create Event" or "Edit details" was pressed
    QPlainTextEdit* m_editor;
    QLabel* m_placeholder;
    QPushButton* m_clear;
    PasteToEventPreview* m_preview;
    QPushButton* m_editDetails;
    QPushButton* m_create;
};
