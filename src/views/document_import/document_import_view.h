#pragma once

#include "views/sheet_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

class AppState;
class ImportReviewList;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The sheet that imports dated events from a document or a web page: a window-modal dialog that shows,
// from the state, the progress of a read or an add, the choice of a file or an address (with the last
// failure), or the review of the candidates. It only collects choices; the state's import operations do
// the work. Closing it stops the read of a document (its reader process), never an add or the read of a
// web page.
//
// Escape, closing the window, "Close", "Cancel" and the end of an add that ran all call `onDismiss`
// (once), which the presenter uses to close the sheet and clear the candidates and the message. Only
// "Add the selected events" is a default button (Return); it and the web "Import" keep the sheet open
// when the add did not run, so its message shows.
class DocumentImportView final : public SheetDialog {
    Q_OBJECT

public:
    // Asks for one file to import; nothing when the user cancels.
    using FileChooser = std::function<std::optional<QString>(QWidget* parent)>;

    DocumentImportView(AppState& state, std::function<void()> onDismiss, QWidget* parent = nullptr);

    // Shows the file chooser and imports the chosen file.
    void chooseFile();

    // Tests: answers the next file choices in place of the file dialog; empty restores the dialog.
    static void setFileChooserForTesting(FileChooser chooser);

    [[nodiscard]] QLineEdit* webAddressField() const { return m_webAddress; }

private:
    void followState();
    void addSelected();
    // The sheet closes once an add that ran has ended, when it is still there.
    static QCoro::Task<> addThenDismiss(AppState& state, QPointer<DocumentImportView> view);

    AppState& m_state;
    QStackedWidget* m_content;
    QLineEdit* m_webAddress;
    QPushButton* m_webImport;
    QLabel* m_sourceError;
    QLabel* m_reviewError;
    ImportReviewList* m_review;
    QPushButton* m_startOver;
    QPushButton* m_close;
    QPushButton* m_cancel;
    QPushButton* m_add;
};
