#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class AppState;
class QWidget;

// The main window's window-wide questions and alerts, shown as sheets that do not block the event
// loop: the "Error" alert while the state holds an error message. Tests answer them by pressing the
// buttons of the boxes these accessors return.
class MainWindowModals final : public QObject {
    Q_OBJECT

public:
    MainWindowModals(AppState& state, QWidget* window);

    // The box on screen, or null.
    [[nodiscard]] QMessageBox* errorAlert() const { return m_errorAlert; }

private:
    void showErrorMessage();

    AppState& m_state;
    QWidget* m_window;
    QPointer<QMessageBox> m_errorAlert;
};
