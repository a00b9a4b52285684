#pragma once

#include "views/settings/settings_pane.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>

#include <optional>

class BusyIndicator;
class QCheckBox;
class QFormLayout;
class QPushButton;

struct GoogleAccount;

// The settings window's Accounts tab: the connected Google accounts (the default one marked, another
// made the default, one removed, a new one signed in through the browser) and the calendars kept on
// this computer (switched on, which asks for access the first time, and their internet-account
// calendars). E-mail addresses and source names are shown as plain text.
class AccountsPane final : public SettingsPane {
    Q_OBJECT

public:
    explicit AccountsPane(AppState& state, QWidget* parent = nullptr);

    // From a press of Add Account until its sign-in has ended, whatever the outcome.
    [[nodiscard]] bool addingAccount() const { return m_addingAccount; }
    void addAccount();

protected:
    void refresh() override;
    void schemeChanged() override;

private:
    static QCoro::Task<> signIn(QPointer<AccountsPane> pane, QPointer<AppState> state);
    void setAddingAccount(bool adding);
    // The rows are made again on the next turn of the event loop, never inside a row button's handler.
    void scheduleRows();
    void rebuildRows();
    [[nodiscard]] QWidget* accountRow(const GoogleAccount& account);
    void useLocalCalendars(bool on);
    void includeInternetAccounts(bool on);

    bool m_addingAccount = false;
    bool m_rowsPending = false;
    QList<GoogleAccount> m_shownAccounts;
    std::optional<QString> m_shownDefault;

    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QPushButton* m_addButton = nullptr;
    BusyIndicator* m_adding = nullptr;
    QLabel* m_noAccount = nullptr;
    QLabel* m_count = nullptr;
    QFormLayout* m_localForm = nullptr;
    QCheckBox* m_useLocal = nullptr;
    QWidget* m_accessNotice = nullptr;
    QLabel* m_accessNoticeText = nullptr;
    QCheckBox* m_internetAccounts = nullptr;
    QLabel* m_hiddenAccounts = nullptr;
};
