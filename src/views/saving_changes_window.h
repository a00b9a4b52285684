#pragma once

#include <QDialog>

#include <chrono>

class PendingGoogleWrites;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The small window that quitting shows while changes are still on their way to Google or not yet written
// to this computer's calendar files: "Saving changes…" over a busy bar. When some have not ended within
// the patience (10 s), it names them, those waiting for Google apart from the local ones, and asks
// whether to keep waiting or to quit anyway. Keeping waiting is the default and Escape's answer
// (quitting anyway may lose the changes) and asks again after another patience. Closing it keeps
// waiting too. The window does not quit itself: its owner does, when the writes have ended or at
// "Quit Anyway".
class SavingChangesWindow final : public QDialog {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPatience{10000};

    explicit SavingChangesWindow(PendingGoogleWrites& writes, QWidget* parent = nullptr);

    // Runs the patience; its timeout asks.
    [[nodiscard]] QTimer* patienceTimer() const { return m_patience; }
    // The unanswered changes are named and the two answers offered.
    [[nodiscard]] bool isAsking() const;
    // The changes waiting for Google's answer, and the local ones (each hidden when there is none).
    [[nodiscard]] QLabel* namesLabel() const { return m_names; }
    [[nodiscard]] QLabel* localNamesLabel() const { return m_localNames; }
    [[nodiscard]] QPushButton* keepWaitingButton() const { return m_keepWaiting; }
    [[nodiscard]] QPushButton* quitAnywayButton() const { return m_quitAnyway; }

Q_SIGNALS:
    void quitAnyway();

protected:
    void reject() override;

private:
    void ask();
    void keepWaiting();
    void retitle();
    void showNames();

    PendingGoogleWrites& m_writes;
    QLabel* m_heading = nullptr;
    QProgressBar* m_busy = nullptr;
    QLabel* m_question = nullptr;
    QLabel* m_names = nullptr;
    QLabel* m_localQuestion = nullptr;
    QLabel* m_localNames = nullptr;
    QPushButton* m_keepWaiting = nullptr;
    QPushButton* m_quitAnyway = nullptr;
    QTimer* m_patience = nullptr;
};
