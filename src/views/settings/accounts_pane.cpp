/*
 * Builds the accounts page of the settings: a list of account rows, a footer for adding one, and a
 * form for the calendars on this computer. Controls pass the user's wishes to the application
 * state, and the state's change signals lead back to refresh, which updates the fixed widgets in
 * place. The account rows are instead thrown away and made anew by rebuildRows, which scheduleRows
 * puts off to the event loop so that several requests end in one rebuild. m_shownAccounts and
 * m_shownDefault record what the present rows were built from.
 */
#include "views/settings/accounts_pane.h"

#include "foundation/printf_format.h"
#include "foundation/text_chooser.h"
#include "state/app_state.h"
#include "state/calendar_access_text.h"
#include "views/account_removal_question.h"
#include "views/settings/pane_widgets.h"
#include "views/sidebar/state_task.h"
#include "views/style/app_font.h"
#include "views/style/busy_indicator.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/symbol_icons.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr qreal kInlineProgressScale = 0.6;
constexpr int kAccountIconSize = 18;

QFrame* sunkenDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

AccountsPane::AccountsPane(AppState& state, QWidget* parent) : SettingsPane(state, parent) {
    setObjectName(QStringLiteral("accounts"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_list = new QWidget(this);
    m_list->setObjectName(QStringLiteral("accountList"));
    m_list->setBackgroundRole(QPalette::Base);
    // The background role alone paints nothing on a child widget; auto-fill makes the list appear
    // in the base colour.
    m_list->setAutoFillBackground(true);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(12, 8, 12, 8);
    // First in the list and shown only while it is empty; the account rows follow it.
    m_noAccount =
        caption("noAccountHint",
                QStringLiteral("Googleアカウントはまだありません。下の「アカウントを追加」からつなげます。"),
                QStringLiteral("No Google account yet. Connect one with Add Account below."));
    m_noAccount->setParent(m_list);
    m_rows->addWidget(m_noAccount);
    // The stretch keeps the rows at the top. rebuildRows counts on the hint at index 0 and this
    // stretch at the end, so another fixed item here would need its loop changed.
    m_rows->addStretch(1);
    layout->addWidget(m_list, 1);
    layout->addWidget(sunkenDivider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    m_addButton = new QPushButton(symbolIcon(QStringLiteral("person.badge.plus")), QString(), this);
    m_addButton->setObjectName(QStringLiteral("addAccount"));
    LanguageTexts::text(m_addButton, QStringLiteral("アカウントを追加"), QStringLiteral("Add Account"));
    connect(m_addButton, &QPushButton::clicked, this, &AccountsPane::addAccount);
    m_adding = new BusyIndicator(kInlineProgressScale, this);
    m_adding->setObjectName(QStringLiteral("addingAccount"));
    // Made without text; refresh writes the count.
    m_count = caption("accountCount");
    m_count->setWordWrap(false);
    footer->addWidget(m_addButton);
    footer->addWidget(m_adding);
    footer->addStretch(1);
    footer->addWidget(m_count);
    layout->addLayout(footer);
    layout->addWidget(sunkenDivider(this));

    auto* local = new QVBoxLayout;
    local->setContentsMargins(20, 16, 20, 16);
    // The form is kept as a member because refresh shows and hides single rows of it.
    m_localForm = section(local, "localCalendarsSection", QStringLiteral("このコンピュータのカレンダー"),
                          QStringLiteral("Calendars on This Computer"));
    layout->addLayout(local);

    m_useLocal = new QCheckBox(this);
    m_useLocal->setObjectName(QStringLiteral("useLocalCalendars"));
    LanguageTexts::text(m_useLocal, QStringLiteral("このコンピュータのカレンダーを使う"),
                        QStringLiteral("Use the calendars on this computer"));
    // Connected to clicked, not toggled: setChecked in refresh does not emit clicked, so showing
    // the current setting never comes back as a request to change it. The internet accounts box
    // below works the same way.
    connect(m_useLocal, &QCheckBox::clicked, this, &AccountsPane::useLocalCalendars);
    m_localForm->addRow(m_useLocal);
    // clang-format off
    m_localForm->addRow(caption("localCalendarsCaption",
        QStringLiteral("このコンピュータのカレンダー保存フォルダにあるカレンダー（vdir 形式）と、その中の購読カレンダー・誕生日を表示します。初回はカレンダーへのアクセス許可を求めます。"),
        QStringLiteral("Shows the calendars kept in the calendar folder on this computer (in vdir form), with their subscribed calendars and birthdays. Daymosaic asks for calendar access the first time.")));
    // clang-format on

    m_accessNotice = new QWidget(this);
    m_accessNotice->setObjectName(QStringLiteral("calendarAccessNotice"));
    auto* noticeRow = new QHBoxLayout(m_accessNotice);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    noticeRow->setSpacing(8);
    m_accessNoticeText = caption("calendarAccessNoticeText");
    auto* openFolder = new QPushButton(m_accessNotice);
    openFolder->setObjectName(QStringLiteral("openCalendarFolder"));
    openFolder->setFont(AppFont::pixelFont(11));
    LanguageTexts::text(openFolder, QStringLiteral("保存フォルダを開く"),
                        QStringLiteral("Open Calendar Folder"));
    connect(openFolder, &QPushButton::clicked, this, [this] { m_state.openCalendarPrivacySettings(); });
    // The text takes all the spare width and the button keeps its own.
    noticeRow->addWidget(m_accessNoticeText, 1);
    noticeRow->addWidget(openFolder);
    // Text and button share one widget, so the whole notice is a single form row that refresh can
    // show or hide.
    m_localForm->addRow(m_accessNotice);

    m_internetAccounts = new QCheckBox(this);
    m_internetAccounts->setObjectName(QStringLiteral("internetAccounts"));
    LanguageTexts::text(m_internetAccounts, QStringLiteral("インターネットアカウントのカレンダーを表示"),
                        QStringLiteral("Show calendars from Internet Accounts"));
    connect(m_internetAccounts, &QCheckBox::clicked, this, &AccountsPane::includeInternetAccounts);
    m_localForm->addRow(m_internetAccounts);
    // clang-format off
    m_localForm->addRow(caption("internetAccountsCaption",
        QStringLiteral("Google・Exchange・Microsoft 365 などを Daymosaic に直接つなげず、同期ツールでこのコンピュータのカレンダー保存フォルダに取り込んでいる場合は、これを入にしてください。直接つないでいるアカウントを重ねて入にすると、同じ予定が二重に出ます。\n\nこの経路では、Google カレンダー側で「リストに表示しない」にしたカレンダーも出ます。同期ツールがその設定を渡してこないためです。Google は直接つなぐと、向こうの表示設定がそのまま反映されます。"),
        QStringLiteral("Turn this on if you cannot connect accounts such as Google, Exchange or Microsoft 365 to Daymosaic directly and a sync tool brings them into the calendar folder on this computer. If an account is connected both ways, every event appears twice.\n\nCalendars you unlisted in Google Calendar still show up this way, because the sync tool does not pass that setting along. Connect Google directly and your choices there are respected.")));
    // clang-format on
    m_hiddenAccounts = caption("hiddenInternetAccounts");
    m_localForm->addRow(m_hiddenAccounts);

    // The rows hold texts of the language they were made in.
    LanguageTexts::follow(this, [this] { scheduleRows(); });
    // All three signals lead to the same refresh, which reads everything from the state again and
    // can therefore run any number of times and in any order.
    connect(&m_state, &AppState::accountsChanged, this, &AccountsPane::refresh);
    connect(&m_state, &AppState::settingsChanged, this, &AccountsPane::refresh);
    connect(&m_state, &AppState::calendarsChanged, this, &AccountsPane::refresh);
    refresh();
    // Built directly rather than scheduled, so the pane has its rows before the event loop runs.
    rebuildRows();
}

void AccountsPane::addAccount() {
    // One sign-in at a time: the flag stays set from the start of signIn until its wait is over.
    if (m_addingAccount) {
        return;
    }
    signIn(QPointer<AccountsPane>(this), QPointer<AppState>(&m_state));
}

// Works on guarded pointers passed by value, which live in the coroutine itself, because the
// settings may be closed and the pane destroyed while the user is still signing in.
QCoro::Task<> AccountsPane::signIn(QPointer<AccountsPane> pane, QPointer<AppState> state) {
    // Neither pointer needs a test yet: the task starts running inside addAccount, where both
    // objects exist.
    pane->setAddingAccount(true);
    co_await state->addGoogleAccount();
    // After the wait the pane may be gone, and then there is no button left to enable again.
    if (pane) {
        pane->setAddingAccount(false);
    }
}

// Keeps the flag, the button and the busy indicator in step; set the flag only through here.
void AccountsPane::setAddingAccount(bool adding) {
    m_addingAccount = adding;
    m_addButton->setEnabled(!adding);
    m_adding->setVisible(adding);
}

// Qt has already flipped the box when this runs. With the setting off, a click arrives with on =
// true; the box is put back to off, access is requested, and refresh checks the box once the
// setting has really changed. If it does not change, the box is already right.
void AccountsPane::useLocalCalendars(bool on) {
    // The box shows the setting, which only the access request and the disconnection change.
    m_useLocal->setChecked(m_state.showSystemCalendars.value());
    if (on) {
        startStateTask(m_state, [](AppState& state) { return state.requestCalendarAccess(); });
    } else {
        startStateTask(m_state, [](AppState& state) { return state.disconnectSystemCalendars(); });
    }
}

void AccountsPane::includeInternetAccounts(bool on) {
    // Saved under its key at once; its hook reloads the calendar list and the events.
    m_state.includeInternetAccounts = on;
}

// Brings the fixed widgets in line with the state, and asks for new rows only when the accounts or
// the default differ from those shown.
void AccountsPane::refresh() {
    // Applies the flag unchanged. In the constructor's call this gives the button and the busy
    // indicator their first state.
    setAddingAccount(m_addingAccount);
    const qsizetype count = m_state.accounts->size();
    // The wording depends on the count: in English 1 gives "1 account connected" and 2 gives "2
    // accounts connected".
    m_count->setText(
        formatPrintf(Lplural(QStringLiteral("%d アカウント接続中"), QStringLiteral("%d account connected"),
                             QStringLiteral("%d accounts connected"), count),
                     {FormatArg(static_cast<long long>(count))}));
    // Compared with what the rows were built from, so a change of some unrelated setting leaves
    // the rows alone. The difference lasts until the rebuild has run; repeated calls before that
    // are absorbed by scheduleRows.
    if (m_state.accounts.value() != m_shownAccounts || m_state.defaultAccount.value() != m_shownDefault) {
        scheduleRows();
    }

    const bool useLocal = m_state.showSystemCalendars.value();
    m_useLocal->setChecked(useLocal);
    m_accessNoticeText->setText(calendarAccessDeniedText());
    m_localForm->setRowVisible(m_accessNotice, m_state.calendarAccessDenied.value());
    m_internetAccounts->setChecked(m_state.includeInternetAccounts.value());
    // Internet accounts are part of the local calendars, so the choice is locked while those are
    // off, though the box still shows its saved value.
    m_internetAccounts->setEnabled(useLocal);
    const QStringList& hidden = m_state.hiddenInternetAccounts.value();
    // The hidden accounts are named only while their switch is off and there are some. Two
    // accounts A and B give "Not shown right now: A, B"; otherwise the text is emptied and the row
    // hidden, so it leaves no gap in the form.
    const bool showHidden = !m_state.includeInternetAccounts.value() && !hidden.isEmpty();
    m_hiddenAccounts->setText(showHidden ? Lf(QStringLiteral("いま表示していないもの: %@"),
                                              QStringLiteral("Not shown right now: %@"),
                                              hidden.join(L(QStringLiteral("、"), QStringLiteral(", "))))
                                         : QString());
    m_localForm->setRowVisible(m_hiddenAccounts, showHidden);
}

void AccountsPane::schemeChanged() {
    // The rows' icons and marks are drawn in the colours of the look they were made in.
    scheduleRows();
}

// Asks for a rebuild on the next turn of the event loop; further calls until then add nothing. The
// delay also matters for safety of the rows: a click on a row's button can change the state and
// lead here, and an immediate rebuild would delete that button while its own signal is still being
// handled.
void AccountsPane::scheduleRows() {
    if (m_rowsPending) {
        return;
    }
    m_rowsPending = true;
    // With the pane as context, the call is dropped if the pane is destroyed first.
    QTimer::singleShot(0, this, &AccountsPane::rebuildRows);
}

void AccountsPane::rebuildRows() {
    // Cleared at the start, so a change arriving from here on can schedule another rebuild.
    m_rowsPending = false;
    // Both copies are taken before any row is made, because accountRow reads m_shownDefault and
    // refresh later compares against them.
    m_shownAccounts = m_state.accounts.value();
    m_shownDefault = m_state.defaultAccount.value();
    while (m_rows->count() > 2) {  // the hint stays first, the stretch last
        // Always index 1, as the following rows move up: with three accounts the count goes from 5
        // to 2 in three rounds.
        QLayoutItem* item = m_rows->takeAt(1);
        // takeAt only removes the item from the layout. The widget still belongs to m_list and
        // would stay visible, so it is deleted too, and before the item that leads to it.
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < m_shownAccounts.size(); ++i) {
        // The offset of 1 skips the hint: account 0 goes to index 1, account 1 to index 2, and the
        // stretch is pushed down behind them.
        m_rows->insertWidget(static_cast<int>(i) + 1, accountRow(m_shownAccounts[i]));
    }
    m_noAccount->setVisible(m_shownAccounts.isEmpty());
}

// Makes the row of one account as a child of m_list; the caller puts it into the layout. Its texts
// and colours are fixed at this moment, which is why a change of language or look needs new rows.
QWidget* AccountsPane::accountRow(const GoogleAccount& account) {
    auto* row = new QWidget(m_list);
    row->setObjectName(QStringLiteral("accountRow"));
    // The rows share one object name; the address tells them apart.
    row->setProperty("email", account.email);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* icon = new QLabel(row);
    icon->setPixmap(symbolPixmap(QStringLiteral("person.crop.circle.fill"), kAccountIconSize,
                                 mutedTextColor(this), devicePixelRatioF()));
    QLabel* email = PaneWidgets::plainLabel(row);
    email->setObjectName(QStringLiteral("email"));
    email->setWordWrap(false);
    email->setText(account.email);
    layout->addWidget(icon);
    layout->addWidget(email);
    layout->addStretch(1);
    // The default account carries a mark, the others a button to become it. When no default is
    // set, no address matches and each row gets the button.
    if (m_shownDefault == account.email) {
        auto* mark = new QLabel(L(QStringLiteral("既定"), QStringLiteral("Default")), row);
        mark->setObjectName(QStringLiteral("defaultMark"));
        PaneWidgets::caption(mark, TextTone::muted);
        layout->addWidget(mark);
    } else {
        QPushButton* makeDefault =
            PaneWidgets::borderlessButton(row, QStringLiteral("makeDefault"),
                                          L(QStringLiteral("既定にする"), QStringLiteral("Make Default")));
        makeDefault->setFont(AppFont::pixelFont(11));
        makeDefault->setToolTip(L(QStringLiteral("新規予定をこのアカウントに作成します"),
                                  QStringLiteral("New events will be created in this account")));
        // The address is captured by copy, because account refers to an element of
        // m_shownAccounts, which the next rebuild replaces. The new default reaches the rows
        // through refresh, not from here.
        connect(makeDefault, &QPushButton::clicked, this,
                [this, email = account.email] { m_state.defaultAccount = std::optional<QString>(email); });
        layout->addWidget(makeDefault);
    }
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("removeAccount"));
    remove->setIcon(symbolIcon(QStringLiteral("minus.circle")));
    remove->setAutoRaise(true);
    // Removal starts only from the callback given to the question. That callback holds its own
    // copy of the address and the state instead of the pane, so it does not depend on this row,
    // which a rebuild may delete while the question is open.
    connect(remove, &QToolButton::clicked, this, [this, email = account.email] {
        askAccountRemoval(email, this, [&state = m_state, email] {
            startStateTask(state, [email](AppState& target) { return target.removeAccount(email); });
        });
    });
    layout->addWidget(remove);
    return row;
}
