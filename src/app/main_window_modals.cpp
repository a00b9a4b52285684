#include "app/main_window_modals.h"

#include "foundation/text_chooser.h"
#include "state/app_state.h"

#include <QMessageBox>
#include <QPushButton>

MainWindowModals::MainWindowModals(AppState& state, QWidget* window)
    : QObject(window), m_state(state), m_window(window) {
    connect(&m_state, &AppState::statusChanged, this, &MainWindowModals::showErrorMessage);
    showErrorMessage();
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
