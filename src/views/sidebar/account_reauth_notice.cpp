/*
 * Builds a warning row, a symbol beside wrapping text, over a left-aligned sign-in button. The
 * constructor makes and lays out the widgets, and `restyle` then gives them their fonts, colours
 * and texts. A click runs `signInAgain`, which hands the reconnection to a state task and changes
 * nothing in the widget itself.
 */
#include "views/sidebar/account_reauth_notice.h"

#include "foundation/text_chooser.h"
#include "views/sidebar/state_task.h"
#include "views/style/app_font.h"
#include "views/style/named_colors.h"
#include "views/style/symbol_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr double kReauthTextSize = 12;

}  // namespace

AccountReauthNotice::AccountReauthNotice(AppState& state, QString email, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_email(std::move(email)),
      m_symbol(new QLabel(this)),
      m_message(new QLabel(this)),
      m_signIn(new QPushButton(this)) {
    setObjectName(QStringLiteral("accountReauthNotice"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 4, 0, 4);
    stack->setSpacing(6);
    auto* label = new QHBoxLayout;
    label->setSpacing(6);
    label->addWidget(m_symbol, 0, Qt::AlignTop);
    // The whole text, on as many lines as the width needs.
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    // With Minimum the height hint is the least height, so wrapped lines are not squeezed away.
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    label->addWidget(m_message, 1);
    stack->addLayout(label);
    stack->addWidget(m_signIn, 0, Qt::AlignLeft);
    connect(m_signIn, &QPushButton::clicked, this, &AccountReauthNotice::signInAgain);
    restyle();
}

// Sets the texts too, so a change of language, palette or pixel ratio is taken up by calling it
// again; nothing is added twice.
void AccountReauthNotice::restyle() {
    const QFont font = AppFont::pixelFont(kReauthTextSize, QFont::Medium);
    const QColor orange = namedColor(NamedColor::systemOrange, this);
    m_symbol->setPixmap(symbolPixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                     int(kReauthTextSize + 2), orange, devicePixelRatioF()));
    m_message->setFont(font);
    setTextColor(m_message, orange);
    m_message->setText(
        L(QStringLiteral("接続が切れています。このアカウントの予定は表示されていません。"),
          QStringLiteral("The connection has ended. None of this account's events are shown.")));
    m_signIn->setFont(font);
    m_signIn->setText(L(QStringLiteral("サインインし直す"), QStringLiteral("Sign in again")));
    m_signIn->setDefault(true);  // the prominent look
}

void AccountReauthNotice::signInAgain() {
    // The task holds its own copy of the address, so it does not depend on this widget, which may
    // be gone before the reconnection ends.
    startStateTask(m_state, [email = m_email](AppState& state) { return state.reconnectAccount(email); });
}
