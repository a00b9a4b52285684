#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class AppState;
class QWidget;

// The main window's window-wide questions and alerts, shown as sheets that do not block the event
// loop: the "Error" alert while the state holds an error message, and the question of the scope of a
// dragged occurrence of a repeating event while one is parked. Tests answer them by pressing the
// buttons of the boxes these accessors return (or by closing the boxes).
class MainWindowModals final : public QObject {
    Q_OBJECT

public:
    MainWindowModals(AppState& state, QWidget* window);

    // The box on screen, or null.
    [[nodiscard]] QMessageBox* errorAlert() const { return m_errorAlert; }
    [[nodiscard]] QMessageBox* scopeQuestion() const { return m_scopeQuestion; }

private:
    void showErrorMessage();
    void askScopeOfPendingMove();
    // A parked move that no answer took is cancelled: its old times come back and the period reloads.
    void cancelUnansweredMove();

    AppState& m_state;
    QWidget* m_window;
    QPointer<QMessageBox> m_errorAlert;
    QPointer<QMessageBox> m_scopeQuestion;
};
