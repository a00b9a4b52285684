#include "app/main_window_modals.h"

#include "app/main_window.h"
#include "foundation/text_chooser.h"
#include "state/app_state.h"
#include "state/repeat_scope_texts.h"
#include "views/alert_box.h"
#include "views/delete_scope_question.h"
#include "views/style/language_texts.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace {

constexpr MainWindowModals::Sheet kSheetsInOrder[] = {
    MainWindowModals::Sheet::editor,
    MainWindowModals::Sheet::slotFinder,
    MainWindowModals::Sheet::pasteToEvent,
    MainWindowModals::Sheet::documentImport,
};

// A sheet's dismissal runs once, and not at all after its sheet has ended: a content that finishes
// some work after it was closed cannot dismiss the sheet shown after it.
struct DismissalOnce {
    MainWindowModals::Dismissal dismiss;
    bool ran = false;
    bool ended = false;

    void operator()() {
        if (ran || ended) {
            return;
        }
        ran = true;
        dismiss();
    }
};

}  // namespace

MainWindowModals::MainWindowModals(AppState& state, MainWindow& window)
    : QObject(&window), m_state(state), m_window(window) {
    connect(&m_state, &AppState::statusChanged, this, &MainWindowModals::showErrorMessage);
    connect(&m_state, &AppState::eventsChanged, this, &MainWindowModals::askScopeOfPendingMove);
    connect(&m_state, &AppState::importChanged, this, &MainWindowModals::followSheets);
    connect(&m_window, &MainWindow::presentationChanged, this, &MainWindowModals::followSheets);
    showErrorMessage();
    askScopeOfPendingMove();
}

void MainWindowModals::setMakers(Makers makers) {
    m_makers = std::move(makers);
    followSheets();
    Q_EMIT makersInstalled();
}

void MainWindowModals::addSheetAction(QAction* action) {
    if (m_sheetActions.isEmpty()) {
        // The dialogs are seen as they are shown: some are opened by views deep inside the window.
        QCoreApplication::instance()->installEventFilter(this);
    }
    m_sheetActions.append(action);
}

bool MainWindowModals::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        // Only those whose window is this one: a question over a sheet is the sheet's to answer first.
        if (dialog && dialog->isWindow() && dialog->parentWidget() &&
            dialog->parentWidget()->window() == &m_window) {
            for (const QPointer<QAction>& action : std::as_const(m_sheetActions)) {
                if (action) {
                    dialog->addAction(action);
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

std::optional<MainWindowModals::Sheet> MainWindowModals::shownSheet() const {
    if (!m_sheet) {
        return std::nullopt;
    }
    return m_sheetKind;
}

bool MainWindowModals::isAskedFor(Sheet sheet) const {
    switch (sheet) {
        case Sheet::editor:
            return m_window.editor().showingEditor;
        case Sheet::slotFinder:
            return m_window.showingSlotFinder();
        case Sheet::pasteToEvent:
            return m_window.showingPasteToEvent();
        case Sheet::documentImport:
            return m_state.showImportSheet.value();
    }
    return false;
}

void MainWindowModals::putFlagDown(Sheet sheet) {
    switch (sheet) {
        case Sheet::editor:
            m_window.editorDismissed();
            break;
        case Sheet::slotFinder:
            m_window.setShowingSlotFinder(false);
            break;
        case Sheet::pasteToEvent:
            m_window.setShowingPasteToEvent(false);
            break;
        case Sheet::documentImport:
            m_state.showImportSheet = false;
            break;
    }
}

void MainWindowModals::followSheets() {
    if (m_following) {
        m_followAgain = true;  // a flag changed while this ran: look again before returning
        return;
    }
    m_following = true;
    do {
        m_followAgain = false;
        if (m_sheet) {
            if (!m_closingSheet && !isAskedFor(m_sheetKind)) {
                m_closingSheet = true;
                m_sheet->done(QDialog::Rejected);
            }
            continue;
        }
        if (m_waitForNextTurn) {
            continue;
        }
        for (const Sheet kind : kSheetsInOrder) {
            if (!isAskedFor(kind)) {
                continue;
            }
            auto dismissal = std::make_shared<DismissalOnce>();
            QDialog* sheet = make(kind, [dismissal] { (*dismissal)(); });
            if (!sheet) {
                putFlagDown(kind);  // nothing to show: the next flag is looked at again
                break;
            }
            dismissal->dismiss = [this, kind] { dismiss(kind); };
            m_sheet = sheet;
            m_sheetKind = kind;
            m_closingSheet = false;
            connect(sheet, &QDialog::finished, this, [this, sheet, dismissal] {
                if (sheet != m_sheet) {
                    return;  // a second finish of a sheet that has already ended
                }
                const bool endedByItself = !m_closingSheet;
                m_closingSheet = true;  // it has gone: its flag going down has nothing more to close
                if (endedByItself) {
                    (*dismissal)();  // Escape or the window's close button: the content's Cancel
                }
                dismissal->ended = true;
                sheetEnded();
            });
            sheet->setWindowModality(Qt::WindowModal);
            sheet->open();
            break;
        }
    } while (m_followAgain);
    m_following = false;
}

QDialog* MainWindowModals::make(Sheet sheet, Dismissal onDismiss) {
    QWidget* parent = &m_window;
    switch (sheet) {
        case Sheet::editor: {
            if (!m_makers.editor) {
                return nullptr;
            }
            const MainWindow::EditorPresentation& editor = m_window.editor();
            return m_makers.editor(m_state, editor.editingEvent, editor.draftDate, editor.draftTime,
                                   editor.prefill, std::move(onDismiss), parent);
        }
        case Sheet::slotFinder:
            return m_makers.slotFinder ? m_makers.slotFinder(m_state, std::move(onDismiss), parent) : nullptr;
        case Sheet::pasteToEvent: {
            if (!m_makers.pasteToEvent) {
                return nullptr;
            }
            // The paste sheet goes first; the editor opens on the turn after it closed.
            const auto openEditor = [this](const ParsedEvent& parsed) {
                m_window.setShowingPasteToEvent(false);
                m_window.presentPrefilledEditor(parsed);
            };
            return m_makers.pasteToEvent(m_state, openEditor, std::move(onDismiss), parent);
        }
        case Sheet::documentImport:
            return m_makers.documentImport ? m_makers.documentImport(m_state, std::move(onDismiss), parent)
                                           : nullptr;
    }
    return nullptr;
}

void MainWindowModals::dismiss(Sheet sheet) {
    if (sheet == Sheet::documentImport) {
        // The outcome of the last import (`importResult`) stays for the sidebar to show.
        m_state.showImportSheet = false;
        m_state.importCandidates = QList<DocumentEventExtractor::Candidate>();
        m_state.importError = std::nullopt;
        return;
    }
    putFlagDown(sheet);
}

void MainWindowModals::sheetEnded() {
    std::exchange(m_sheet, nullptr)->deleteLater();
    m_closingSheet = false;
    // A sheet cannot come up in the turn in which another went away.
    m_waitForNextTurn = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_waitForNextTurn = false;
            followSheets();
        },
        Qt::QueuedConnection);
}

void MainWindowModals::showErrorMessage() {
    const std::optional<QString>& message = m_state.errorMessage.value();
    if (!message) {
        if (m_errorAlert) {
            m_errorAlert->disconnect(this);  // closed by someone else: nothing to clear
            std::exchange(m_errorAlert, nullptr)->close();
        }
        return;
    }
    if (m_errorAlert) {
        m_errorAlert->setText(*message);  // a later message replaces an earlier one
        return;
    }
    QMessageBox* alert = newAlertBox(&m_window);
    alert->setObjectName(QStringLiteral("errorAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Warning);
    LanguageTexts::windowTitle(alert, QStringLiteral("エラー"), QStringLiteral("Error"));
    alert->setTextFormat(Qt::PlainText);  // shown verbatim, whatever the server wrote
    alert->setText(*message);
    alert->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    connect(alert, &QMessageBox::finished, this, [this] {
        m_errorAlert = nullptr;
        m_state.errorMessage = std::nullopt;
    });
    m_errorAlert = alert;
    openAlert(alert);
}

void MainWindowModals::askScopeOfPendingMove() {
    if (!m_state.pendingDragMove->has_value()) {
        if (m_scopeQuestion) {
            std::exchange(m_scopeQuestion, nullptr)->close();  // its finish finds nothing parked
        }
        return;
    }
    if (m_scopeQuestion) {
        return;  // a newer move replaced the parked one: the same question stands
    }
    QMessageBox* question = newAlertBox(&m_window);
    question->setObjectName(QStringLiteral("repeatScopeQuestion"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setIcon(QMessageBox::Question);
    QList<QPushButton*> scopes;
    for (const std::pair<QString, RepeatScope>& choice : repeatScopeChoices()) {
        QPushButton* button = question->addButton(choice.first, QMessageBox::AcceptRole);
        connect(button, &QPushButton::clicked, this, [this, scope = choice.second] {
            m_state.commitPendingDragMove(scope);  // clears the slot before it first waits
        });
        scopes.append(button);
    }
    QPushButton* cancel = question->addButton(QString(), QMessageBox::RejectRole);
    LanguageTexts::bind(question, QStringLiteral("question"), [question, scopes, cancel] {
        question->setWindowTitle(
            L(QStringLiteral("繰り返しの予定の変更"), QStringLiteral("Change repeating event")));
        question->setText(question->windowTitle());
        question->setInformativeText(L(QStringLiteral("この移動をどの範囲に適用しますか？"),
                                       QStringLiteral("Which events should this move apply to?")));
        showScopeTitles(scopes);
        cancel->setText(L(QStringLiteral("キャンセル"), QStringLiteral("Cancel")));
    });
    connect(cancel, &QPushButton::clicked, this, &MainWindowModals::cancelUnansweredMove);
    question->setEscapeButton(cancel);
    question->setDefaultButton(cancel);  // Return writes nothing: each scope needs its own click
    // However the question closes, a move still parked after this turn was answered by no button.
    connect(question, &QMessageBox::finished, this, [this] {
        m_scopeQuestion = nullptr;
        QMetaObject::invokeMethod(this, &MainWindowModals::cancelUnansweredMove, Qt::QueuedConnection);
    });
    m_scopeQuestion = question;
    openAlert(question);
}

void MainWindowModals::cancelUnansweredMove() {
    if (!m_state.pendingDragMove->has_value()) {
        return;
    }
    m_state.cancelPendingDragMove();  // clears the slot at once, then reloads
}
