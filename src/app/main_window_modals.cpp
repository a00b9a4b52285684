#include "app/main_window_modals.h"

#include "foundation/text_chooser.h"
#include "state/app_state.h"
#include "views/document_import/document_import_view.h"
#include "views/paste_to_event/paste_to_event_view.h"

#include <QMessageBox>
#include <QPushButton>

MainWindowModals::MainWindowModals(AppState& state, QWidget* window)
    : QObject(window),
      m_state(state),
      m_window(window),
      m_seenPasteRequest(state.pasteToEventRequest.value()) {
    connect(&m_state, &AppState::statusChanged, this, &MainWindowModals::showErrorMessage);
    connect(&m_state, &AppState::eventsChanged, this, &MainWindowModals::askScopeOfPendingMove);
    connect(&m_state, &AppState::importChanged, this, &MainWindowModals::followImportSheet);
    connect(&m_state, &AppState::requestsChanged, this, &MainWindowModals::followPasteRequest);
    showErrorMessage();
    askScopeOfPendingMove();
    followImportSheet();
}

void MainWindowModals::followImportSheet() {
    if (!m_state.showImportSheet.value()) {
        if (m_importSheet) {
            std::exchange(m_importSheet, nullptr)->done(QDialog::Rejected);  // no dismissal: nothing to clear
        }
        return;
    }
    if (m_importSheet) {
        return;
    }
    auto* sheet = new DocumentImportView(
        m_state,
        [this] {
            m_state.showImportSheet = false;
            m_state.importCandidates = QList<DocumentEventExtractor::Candidate>();
            m_state.importError = std::nullopt;
        },
        m_window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_importSheet = sheet;
    sheet->open();
}

void MainWindowModals::followPasteRequest() {
    const int request = m_state.pasteToEventRequest.value();
    if (request == m_seenPasteRequest) {
        return;
    }
    m_seenPasteRequest = request;
    if (m_pasteSheet) {
        return;  // the sheet is up already
    }
    auto* sheet = new PasteToEventView(
        m_state,
        [this](const ParsedEvent& prefill) {
            if (m_pasteSheet) {
                std::exchange(m_pasteSheet, nullptr)->done(QDialog::Rejected);
            }
            Q_EMIT prefilledEditorRequested(prefill);
        },
        [this] { m_pasteSheet = nullptr; }, m_window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_pasteSheet = sheet;
    sheet->open();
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
    auto* alert = new QMessageBox(m_window);
    alert->setObjectName(QStringLiteral("errorAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(L(QStringLiteral("エラー"), QStringLiteral("Error")));
    alert->setTextFormat(Qt::PlainText);  // shown verbatim, whatever the server wrote
    alert->setText(*message);
    alert->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    connect(alert, &QMessageBox::finished, this, [this] {
        m_errorAlert = nullptr;
        m_state.errorMessage = std::nullopt;
    });
    m_errorAlert = alert;
    alert->open();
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
    auto* question = new QMessageBox(m_window);
    question->setObjectName(QStringLiteral("repeatScopeQuestion"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setIcon(QMessageBox::Question);
    question->setWindowTitle(
        L(QStringLiteral("繰り返しの予定の変更"), QStringLiteral("Change repeating event")));
    question->setText(L(QStringLiteral("繰り返しの予定の変更"), QStringLiteral("Change repeating event")));
    question->setInformativeText(L(QStringLiteral("この移動をどの範囲に適用しますか？"),
                                   QStringLiteral("Which events should this move apply to?")));
    const std::pair<QString, RepeatScope> scopes[] = {
        {L(QStringLiteral("この予定のみ"), QStringLiteral("This event only")), RepeatScope::thisEvent},
        {L(QStringLiteral("これ以降のすべての予定"), QStringLiteral("This and all future events")),
         RepeatScope::thisAndFollowing},
        {L(QStringLiteral("すべての予定"), QStringLiteral("All events")), RepeatScope::allEvents},
    };
    for (const auto& [title, scope] : scopes) {
        QPushButton* button = question->addButton(title, QMessageBox::AcceptRole);
        connect(button, &QPushButton::clicked, this, [this, scope] {
            m_state.commitPendingDragMove(scope);  // clears the slot before it first waits
        });
    }
    QPushButton* cancel = question->addButton(L(QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
                                              QMessageBox::RejectRole);
    connect(cancel, &QPushButton::clicked, this, &MainWindowModals::cancelUnansweredMove);
    question->setEscapeButton(cancel);
    // However the question closes, a move still parked after this turn was answered by no button.
    connect(question, &QMessageBox::finished, this, [this] {
        m_scopeQuestion = nullptr;
        QMetaObject::invokeMethod(this, &MainWindowModals::cancelUnansweredMove, Qt::QueuedConnection);
    });
    m_scopeQuestion = question;
    question->open();
}

void MainWindowModals::cancelUnansweredMove() {
    if (!m_state.pendingDragMove->has_value()) {
        return;
    }
    m_state.cancelPendingDragMove();  // clears the slot at once, then reloads
}
