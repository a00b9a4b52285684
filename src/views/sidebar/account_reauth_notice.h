#pragma once

#include <QWidget>

class AppState;
class QLabel;
class QPushButton;

// Inside an account's sidebar group: the account's sign-in has ended and none of its events are shown,
// with a button that signs in again with the address as hint. It goes away when the state no longer
// lists the address as needing a new sign-in.
class AccountReauthNotice final : public QWidget {
    Q_OBJECT

public:
    AccountReauthNotice(AppState& state, QString email, QWidget* parent = nullptr);

    [[nodiscard]] const QString& email() const { return m_email; }
    [[nodiscard]] QLabel* message() const { return m_message; }
    [[nodiscard]] QPushButton* signInButton() const { return m_signIn; }

    // Starts the state's reconnection of the account, which nobody waits for.
    void signInAgain();
    void restyle();

private:
    AppState& m_state;
    QString m_email;
    QLabel* m_symbol;
    QLabel* m_message;
    QPushButton* m_signIn;
};
