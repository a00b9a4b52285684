/*
 * Shows the state of the Zoom connection and runs sign-in, sign-out and the credential work as
 * coroutines. The setters store a flag or an error and call `refresh`, which sets the varying
 * parts of the pane from those fields, the line edits and the state; `retitle` and `recolor` end
 * there too. Showing the pane starts `appear`, which fills in the answers one by one and stops
 * once the pane has been hidden. The button tasks are static and take guarded pointers, because
 * the pane or the state may be gone after a `co_await`.
 */
#include "views/settings/zoom_pane.h"

#include "foundation/text_chooser.h"
#include "services/zoom_service.h"
#include "state/app_state.h"
#include "views/style/app_font.h"
#include "views/style/busy_indicator.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/symbol_icons.h"

#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr qreal kCaptionPointSize = 10;
constexpr qreal kBodyPointSize = 13;
constexpr qreal kHeaderPointSize = 11;
constexpr qreal kZoomProgressScale = 0.6;
constexpr int kStatusIconSize = 18;

QLabel* captionLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    // Plain text shows any markup in an error message as it stands instead of rendering it. The
    // colour is left to `recolor`.
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFont::font(kCaptionPointSize));
    return label;
}

QFrame* section(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

}  // namespace

// The initialiser list creates every widget the pane keeps, because `refresh` touches most of them
// without a null check and is first reached from the calls at the end of the body.
ZoomPane::ZoomPane(AppState& state, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_connectionHeader(new QLabel(this)),
      m_statusIcon(new QLabel(this)),
      m_statusText(new QLabel(this)),
      m_statusCaption(captionLabel("statusCaption", this)),
      m_signInButton(new QPushButton(this)),
      m_signInProgress(new BusyIndicator(kZoomProgressScale, this)),
      m_disconnectButton(new QPushButton(this)),
      m_connectErrorText(captionLabel("zoomConnectError", this)),
      m_browserCaption(captionLabel("browserCaption", this)),
      m_disclosure(new QToolButton(this)),
      m_credentialsGroup(new QWidget(this)),
      m_accountId(new QLineEdit(this)),
      m_clientId(new QLineEdit(this)),
      m_clientSecret(new QLineEdit(this)),
      m_saveButton(new QPushButton(this)),
      m_saveProgress(new BusyIndicator(kZoomProgressScale, this)),
      m_removeButton(new QPushButton(this)),
      m_errorText(captionLabel("zoomError", this)),
      m_footer(captionLabel("credentialsFooter", this)) {
    m_connectionHeader->setObjectName(QStringLiteral("connectionHeader"));
    m_statusIcon->setObjectName(QStringLiteral("statusIcon"));
    m_statusText->setObjectName(QStringLiteral("statusText"));
    // It shows the account's address as Zoom gave it.
    m_statusText->setTextFormat(Qt::PlainText);
    m_signInButton->setObjectName(QStringLiteral("signInButton"));
    m_signInProgress->setObjectName(QStringLiteral("signInProgress"));
    m_disconnectButton->setObjectName(QStringLiteral("disconnectButton"));
    m_disclosure->setObjectName(QStringLiteral("credentialsDisclosure"));
    m_credentialsGroup->setObjectName(QStringLiteral("credentialsGroup"));
    m_accountId->setObjectName(QStringLiteral("accountIdField"));
    m_clientId->setObjectName(QStringLiteral("clientIdField"));
    m_clientSecret->setObjectName(QStringLiteral("clientSecretField"));
    m_clientSecret->setEchoMode(QLineEdit::Password);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveProgress->setObjectName(QStringLiteral("saveProgress"));
    m_removeButton->setObjectName(QStringLiteral("removeButton"));

    m_connectionHeader->setFont(AppFont::font(kHeaderPointSize, QFont::DemiBold));
    m_statusText->setFont(AppFont::font(kBodyPointSize));
    m_disclosure->setFont(AppFont::font(kBodyPointSize));
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setAutoRaise(true);
    m_disclosure->setCheckable(true);

    auto* connection = section(this);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    statusRow->addWidget(m_statusIcon);
    statusRow->addWidget(m_statusText, 1);
    auto* signInRow = new QHBoxLayout;
    signInRow->addWidget(m_signInButton);
    signInRow->addWidget(m_signInProgress);
    signInRow->addStretch(1);
    signInRow->addWidget(m_disconnectButton);
    auto* connectionLayout = new QVBoxLayout(connection);
    connectionLayout->addLayout(statusRow);
    connectionLayout->addWidget(m_statusCaption);
    connectionLayout->addLayout(signInRow);
    connectionLayout->addWidget(m_connectErrorText);
    connectionLayout->addWidget(m_browserCaption);

    auto* fields = new QFormLayout;
    // The field labels are Zoom's own words in every language.
    fields->addRow(QStringLiteral("Account ID"), m_accountId);
    fields->addRow(QStringLiteral("Client ID"), m_clientId);
    fields->addRow(QStringLiteral("Client Secret"), m_clientSecret);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(m_saveButton);
    saveRow->addWidget(m_saveProgress);
    saveRow->addStretch(1);
    saveRow->addWidget(m_removeButton);
    auto* groupLayout = new QVBoxLayout(m_credentialsGroup);
    groupLayout->setContentsMargins(18, 0, 0, 0);
    groupLayout->addLayout(fields);
    groupLayout->addLayout(saveRow);
    groupLayout->addWidget(m_errorText);

    auto* credentials = section(this);
    auto* credentialsLayout = new QVBoxLayout(credentials);
    credentialsLayout->addWidget(m_disclosure);
    credentialsLayout->addWidget(m_credentialsGroup);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(m_connectionHeader);
    layout->addWidget(connection);
    layout->addSpacing(12);
    layout->addWidget(credentials);
    layout->addWidget(m_footer);
    layout->addStretch(1);

    connect(m_disclosure, &QToolButton::toggled, this, &ZoomPane::setZoomShowOverride);
    // Saving depends on all three fields, so each edit refreshes the pane, as does a `setText`
    // that changes the text.
    for (QLineEdit* field : {m_accountId, m_clientId, m_clientSecret}) {
        connect(field, &QLineEdit::textChanged, this, &ZoomPane::refresh);
    }
    // The returned task is dropped, and a QCoro task runs on without its handle. The pointers are
    // passed as parameters, which the coroutine keeps in its own frame; captures of this lambda
    // would not be kept that way.
    connect(m_signInButton, &QPushButton::clicked, this,
            [this] { signIn(QPointer<ZoomPane>(this), QPointer<AppState>(&m_state)); });
    connect(m_disconnectButton, &QPushButton::clicked, this,
            [this] { signOut(QPointer<ZoomPane>(this), QPointer<AppState>(&m_state)); });
    connect(m_saveButton, &QPushButton::clicked, this,
            [this] { saveCredentials(QPointer<ZoomPane>(this), QPointer<AppState>(&m_state)); });
    connect(m_removeButton, &QPushButton::clicked, this,
            [this] { removeCredentials(QPointer<ZoomPane>(this), QPointer<AppState>(&m_state)); });
    connect(&m_state, &AppState::zoomChanged, this, &ZoomPane::refresh);
    LanguageTexts::follow(this, [this] { retitle(); });

    // Both end in `refresh`, so this also gives the status, the buttons and the credentials group
    // their first state.
    recolor();
    retitle();
}

QString ZoomPane::zoomAccountId() const {
    return m_accountId->text();
}

QString ZoomPane::zoomClientId() const {
    return m_clientId->text();
}

QString ZoomPane::zoomClientSecret() const {
    return m_clientSecret->text();
}

// The value is stored before `refresh`, which checks the disclosure button and can so bring a
// second call here; that one finds the value equal and returns. The signal comes last, so a
// listener reads the new value and finds the group already shown or hidden.
void ZoomPane::setZoomShowOverride(bool open) {
    if (open == m_showOverride) {
        return;
    }
    m_showOverride = open;
    refresh();
    Q_EMIT zoomShowOverrideChanged(open);
}

// Sign-in and saving share this one flag: while either runs, both buttons are disabled and both
// indicators are visible.
void ZoomPane::setTesting(bool testing) {
    m_testing = testing;
    refresh();
}

// `std::nullopt` hides the error line. `saveCredentials` passes it at the start, so the message of
// the last attempt does not stand beside a running one.
void ZoomPane::setError(std::optional<QString> error) {
    m_error = std::move(error);
    refresh();
}

void ZoomPane::setConnectError(std::optional<QString> error) {
    m_connectError = std::move(error);
    refresh();
}

// Kept apart from the state's `zoomConfigured`: this flag decides the sign-in button's wording and
// whether Disconnect is shown, not the status line.
void ZoomPane::setConnected(bool connected) {
    m_connected = connected;
    refresh();
}

// Sets the texts that depend on the language alone. Those that depend on the connection as well
// are chosen in `refresh`, so it has to follow.
void ZoomPane::retitle() {
    m_connectionHeader->setText(L(QStringLiteral("接続状態"), QStringLiteral("Connection")));
    m_disconnectButton->setText(L(QStringLiteral("繋ぎを解く"), QStringLiteral("Disconnect")));
    // clang-format off
    m_browserCaption->setText(L(QStringLiteral("ブラウザが開きます。ご自身の Zoom でログインして許可すると、会議がそのアカウントに作られます。"),
                                QStringLiteral("Your browser opens. Sign in with your own Zoom and allow access; meetings are then created in that account.")));
    m_disclosure->setText(L(QStringLiteral("認証情報を手で登録する（上級者向け）"),
                            QStringLiteral("Register credentials by hand (advanced)")));
    m_saveButton->setText(L(QStringLiteral("保存して接続テスト"), QStringLiteral("Save and Test Connection")));
    m_removeButton->setText(L(QStringLiteral("登録を削除"), QStringLiteral("Remove Credentials")));
    m_footer->setText(L(QStringLiteral("Zoom Marketplace の「Server-to-Server OAuth」アプリで発行した Account ID・Client ID・Client Secret を、スコープに meeting:write を付けて登録します。会議はご自身の Zoom アカウントに作られます。認証情報はこのコンピュータのキーリングに保存され、外には出ません。"),
                        QStringLiteral("Create a “Server-to-Server OAuth” app in the Zoom Marketplace with the meeting:write scope, then register its Account ID, Client ID and Client Secret. Meetings are created in your own Zoom account. The credentials stay in this computer’s keyring and never leave it.")));
    // clang-format on
    refresh();
}

// `refresh` comes last because the status icon is given its colour there.
void ZoomPane::recolor() {
    for (QLabel* label : {m_statusCaption, m_browserCaption, m_footer}) {
        followTextColor(label, TextTone::muted);
    }
    followTextColor(m_errorText, NamedColor::systemRed);
    followTextColor(m_connectErrorText, NamedColor::systemRed);
    refresh();
}

void ZoomPane::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // Our own palette changes come here too: only a change of the scheme needs new colours.
        const QColor wanted = mutedTextColor(this);
        // The footer stands for all the coloured labels, since `recolor` binds it to the muted
        // tone. If it already has the wanted colour, nothing is done, which also ends the chain of
        // palette events that recolouring can set off.
        if (m_footer->palette().color(QPalette::WindowText) != wanted) {
            recolor();
        }
    }
}

// Runs after the setters and at each edit of a field, so it works only from current values,
// remembers nothing of the previous call and may be repeated freely.
void ZoomPane::refresh() {
    const bool configured = m_state.zoomConfigured.value();
    const std::optional<QString>& email = m_state.zoomAccountEmail.value();

    if (configured) {
        showFollowingSymbol(m_statusIcon, QStringLiteral("checkmark.seal.fill"), kStatusIconSize,
                            NamedColor::systemGreen);
    } else {
        showFollowingSymbol(m_statusIcon, QStringLiteral("xmark.seal"), kStatusIconSize, TextTone::muted);
    }
    // An address still held by the state is not shown while nothing is configured. With a
    // configuration, the address takes the place of "%@"; until it is known, the text is just
    // "Connected".
    if (!configured) {
        m_statusText->setText(L(QStringLiteral("未接続"), QStringLiteral("Not connected")));
    } else if (email) {
        m_statusText->setText(Lf(QStringLiteral("接続済み（%@）"), QStringLiteral("Connected (%@)"), *email));
    } else {
        m_statusText->setText(L(QStringLiteral("接続済み"), QStringLiteral("Connected")));
    }
    // clang-format off
    m_statusCaption->setText(configured
        ? L(QStringLiteral("このコンピュータに登録した認証情報を使用しています。"),
            QStringLiteral("Using the credentials you registered on this computer."))
        : L(QStringLiteral("お使いの Zoom を登録すると、予定を作るときに会議を同時に発行できます。"),
            QStringLiteral("Register your own Zoom to create a meeting at the same time as an event.")));
    // clang-format on

    m_signInButton->setText(m_connected
                                ? L(QStringLiteral("Zoom と繋ぎ直す"), QStringLiteral("Reconnect Zoom"))
                                : L(QStringLiteral("Zoom と接続"), QStringLiteral("Connect Zoom")));
    m_signInButton->setEnabled(!m_testing);
    m_signInProgress->setVisible(m_testing);
    // Disconnect ends a user connection and so follows `m_connected`; credentials registered by
    // hand have their own remove button, which follows `configured`.
    m_disconnectButton->setVisible(m_connected);

    // After a click the button is already in this state; the line matters when the group is opened
    // from code, as `appear` does.
    m_disclosure->setChecked(m_showOverride);
    m_disclosure->setArrowType(m_showOverride ? Qt::DownArrow : Qt::RightArrow);
    m_credentialsGroup->setVisible(m_showOverride);
    const bool fieldsFilled =
        !m_accountId->text().isEmpty() && !m_clientId->text().isEmpty() && !m_clientSecret->text().isEmpty();
    // All three fields are needed: with two filled, saving stays disabled, as it does while a
    // sign-in or a save is running.
    m_saveButton->setEnabled(!m_testing && fieldsFilled);
    m_saveProgress->setVisible(m_testing);
    m_removeButton->setVisible(configured);
    m_errorText->setVisible(m_error.has_value());
    m_errorText->setText(m_error.value_or(QString()));
    m_connectErrorText->setVisible(m_connectError.has_value());
    m_connectErrorText->setText(m_connectError.value_or(QString()));
}

// --- Tasks ----------------------------------------------------------------------------------------------

void ZoomPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing gets a number of its own: the first show makes it 1, the hide 2, the next show
    // 3. An `appear` started with 1 is out of date from the hide on, even after the pane is shown
    // again.
    appear(QPointer<ZoomPane>(this), ++m_showing);
}

void ZoomPane::hideEvent(QHideEvent* event) {
    // Counting up without starting a task leaves a number that no task holds, which is how a
    // running `appear` learns that the pane was hidden.
    ++m_showing;
    QWidget::hideEvent(event);
}

bool ZoomPane::stillShowing(const QPointer<ZoomPane>& pane, quint64 showing) {
    // The pointer is tested first because it turns null when the pane is destroyed, and the count
    // could not be read then.
    return pane && pane->m_showing == showing;
}

// The first part runs inside `showEvent`, so the pane can be used without a check until the first
// `co_await`. After each one the pane may be hidden or destroyed, so every answer is tested with
// `stillShowing` before it is used.
QCoro::Task<> ZoomPane::appear(QPointer<ZoomPane> pane, quint64 showing) {
    const QPointer<AppState> state(&pane->m_state);
    ZoomService& zoom = state->zoom();
    co_await state->refreshZoomStatus();
    if (!stillShowing(pane, showing)) {
        co_return;
    }
    const bool connected = co_await zoom.hasUserConnection();
    if (!stillShowing(pane, showing)) {
        co_return;
    }
    pane->setConnected(connected);
    const std::optional<ZoomCredentials> stored = co_await zoom.storedCredentials();
    if (!stillShowing(pane, showing)) {
        co_return;
    }
    // Stored credentials replace what the fields hold, and the group opens to show them. Without
    // any, the fields and the group stay as the user left them.
    if (stored) {
        pane->m_accountId->setText(stored->accountId);
        pane->m_clientId->setText(stored->clientId);
        pane->m_clientSecret->setText(stored->clientSecret);
        pane->setZoomShowOverride(true);
    }
    // The address is fetched only if there is a configuration to ask with and the state has no
    // address yet, so later showings skip the request while the state keeps it.
    if (!state->zoomConfigured.value() || state->zoomAccountEmail.value()) {
        co_return;
    }
    std::optional<QString> email;
    try {
        email = co_await zoom.fetchAccountEmail();
    } catch (...) {
        // Not shown: the status then reads "Connected" without an address.
    }
    // The state is tested too, as this writes to it rather than to the pane. After a failed fetch
    // `email` is empty, so the next showing tries again.
    if (stillShowing(pane, showing) && state) {
        state->zoomAccountEmail = email;
    }
}

// The testing flag stays set across the first two awaits, so no second sign-in or save can be
// started from the buttons meanwhile. A failure is shown at once but does not end the task:
// whether a connection exists is asked in either case, since a failed attempt does not by itself
// tell that there is none.
QCoro::Task<> ZoomPane::signIn(QPointer<ZoomPane> pane, QPointer<AppState> state) {
    pane->setTesting(true);
    pane->setConnectError(std::nullopt);
    const std::optional<QString> failure = co_await state->connectZoom();
    if (pane) {
        pane->setConnectError(failure);
    }
    if (!state) {
        co_return;
    }
    const bool connected = co_await state->zoom().hasUserConnection();
    if (pane) {
        pane->setConnected(connected);
        pane->setTesting(false);
    }
    // This runs even if the pane is gone, because the status belongs to the state.
    if (state) {
        co_await state->refreshZoomStatus();
    }
}

// The pane is marked as disconnected without asking the service again. The status line depends on
// the state's values instead, which the refresh that follows brings up to date.
QCoro::Task<> ZoomPane::signOut(QPointer<ZoomPane> pane, QPointer<AppState> state) {
    co_await state->disconnectZoom();
    if (pane) {
        pane->setConnected(false);
    }
    if (state) {
        co_await state->refreshZoomStatus();
    }
}

QCoro::Task<> ZoomPane::saveCredentials(QPointer<ZoomPane> pane, QPointer<AppState> state) {
    pane->setTesting(true);
    pane->setError(std::nullopt);
    // The three texts are read before the task first suspends, so the pane needs no check here,
    // and edits made during the save do not reach it. Afterwards the pane may be gone, and the
    // result is then dropped.
    const std::optional<QString> failure = co_await state->saveZoomCredentials(
        pane->zoomAccountId(), pane->zoomClientId(), pane->zoomClientSecret());
    if (pane) {
        pane->setError(failure);
        pane->setTesting(false);
    }
}

QCoro::Task<> ZoomPane::removeCredentials(QPointer<ZoomPane> pane, QPointer<AppState> state) {
    co_await state->removeZoomCredentials();
    if (pane) {
        // Emptying a filled field runs `refresh` through `textChanged`, so the save button ends up
        // disabled. The fields are cleared only after the removal has returned, and the group
        // stays open.
        for (QLineEdit* field : {pane->m_accountId, pane->m_clientId, pane->m_clientSecret}) {
            field->clear();
        }
        pane->setError(std::nullopt);
    }
    if (state) {
        co_await state->refreshZoomStatus();
    }
}
