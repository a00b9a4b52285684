/*
 * Builds the pane's fixed frame once and afterwards redraws its changing parts from one state
 * struct. A changed account list, a changed language and handlers that alter what is shown call
 * render(), which queues a single renderNow(). That redraws the account rows and, while an account
 * is managed, the form for a new link and the list of links. The row buttons start coroutines with
 * the account's address, except that turning a page off goes through a question box first. Code
 * that changes the state has to ask for a redraw, or the screen does not follow.
 */
#include "views/settings/booking_pane.h"

#include "foundation/text_chooser.h"
#include "services/booking_link_service.h"
#include "state/app_state.h"
#include "views/alert_box.h"
#include "views/settings/pane_widgets.h"
#include "views/style/busy_indicator.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/symbol_icons.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The members created in the initialiser list are the frame that lasts as long as the pane; what
// is inside the rows is replaced at each redraw. The state object is kept by reference and must
// outlive the pane.
BookingPane::BookingPane(AppState& state, BookingLinkService* service, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_service(service),
      m_accountSection(new QGroupBox(this)),
      m_noAccounts(PaneWidgets::plainLabel(this)),
      m_accountRows(new QWidget(this)),
      m_error(PaneWidgets::plainLabel(this)),
      m_accountFooter(PaneWidgets::plainLabel(this)),
      m_newLinkSection(new QGroupBox(this)),
      m_linksSection(new QGroupBox(this)),
      m_linkRows(new QVBoxLayout) {
    setObjectName(QStringLiteral("bookingPane"));
    // Seeds the state, not the field, so that the first drawing of the form shows this title as
    // text the user can edit.
    m_s.newLinkTitle = L(QStringLiteral("打ち合わせ"), QStringLiteral("Meeting"));

    // The settings window scrolls the pane; it adds no scroll area of its own.
    auto* sections = new QVBoxLayout(this);
    sections->setContentsMargins(20, 16, 20, 16);
    sections->setSpacing(16);

    m_accountSection->setObjectName(QStringLiteral("bookingAccounts"));
    auto* accounts = new QVBoxLayout(m_accountSection);
    m_noAccounts->setObjectName(QStringLiteral("bookingNoAccounts"));
    m_accountRows->setObjectName(QStringLiteral("bookingAccountRows"));
    // The layout is owned by m_accountRows and reached later through layout(), so no pointer to it
    // is kept.
    new QVBoxLayout(m_accountRows);
    m_accountRows->layout()->setContentsMargins(0, 0, 0, 0);
    m_error->setObjectName(QStringLiteral("bookingError"));
    m_accountFooter->setObjectName(QStringLiteral("bookingAccountsFooter"));
    accounts->addWidget(m_noAccounts);
    accounts->addWidget(m_accountRows);
    accounts->addWidget(m_error);
    accounts->addWidget(m_accountFooter);
    sections->addWidget(m_accountSection);

    m_newLinkSection->setObjectName(QStringLiteral("newBookingLink"));
    // Has to run after m_newLinkSection exists and before renderNow(), which writes to the widgets
    // made here.
    buildNewLinkForm();
    sections->addWidget(m_newLinkSection);

    m_linksSection->setObjectName(QStringLiteral("bookingLinks"));
    // m_linkRows was created without a parent; the group box takes ownership of it here.
    m_linksSection->setLayout(m_linkRows);
    sections->addWidget(m_linksSection);
    sections->addStretch(1);

    connect(&m_state, &AppState::accountsChanged, this, &BookingPane::render);
    LanguageTexts::follow(this, [this] { render(); });
    // The first drawing is done directly, not queued, so the pane has its texts and visibility
    // settled before it can be shown.
    renderNow();
}

// A client passed to the constructor wins over the shared one. The pane does not delete it, so it
// has to live as long as the pane uses it.
BookingLinkService& BookingPane::service() const {
    return m_service ? *m_service : BookingLinkService::shared();
}

// With pages on for A and B and A selected, this is true for A and false for B. The test for an
// empty name matters because an empty selection would otherwise equal an empty argument.
bool BookingPane::isManaged(const QString& account) const {
    return !account.isEmpty() && m_s.bookingSelectedAccount == account &&
           m_s.bookingEnabledAccounts.contains(account);
}

// Qt can send several show events in the life of a widget, so appear() has to cope with being
// started again.
void BookingPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    appear();
}

// std::exchange returns the old flag while setting it: the first call finds false and queues a
// redraw, and later calls find true and add nothing. Three changes in one handler therefore give
// one renderNow(). Since the call is queued on this object, Qt drops it if the pane is destroyed
// first.
void BookingPane::render() {
    if (!std::exchange(m_renderPending, true)) {
        QMetaObject::invokeMethod(this, &BookingPane::renderNow, Qt::QueuedConnection);
    }
}

void BookingPane::renderNow() {
    // Cleared before drawing, so a change that arrives during the redraw can queue another one. If
    // it stayed set, render() would never queue again.
    m_renderPending = false;
    renderAccounts();
    // Both sections follow this one answer. While hidden they are not redrawn and keep their old
    // contents until an account is managed again.
    const bool managed = isManaged(m_s.bookingSelectedAccount);
    m_newLinkSection->setVisible(managed);
    m_linksSection->setVisible(managed);
    if (managed) {
        renderNewLinkSection();
        renderLinks();
    }
}

// Makes one row per connected account and chooses its controls from the state: progress, an offer
// to turn the page on, or the controls of a page that is on.
void BookingPane::renderAccounts() {
    m_accountSection->setTitle(
        L(QStringLiteral("予約ページを使うアカウント"), QStringLiteral("Accounts with a booking page")));
    m_noAccounts->setText(L(QStringLiteral("先に「アカウント」タブでGoogleアカウントを接続してください。"),
                            QStringLiteral("Connect a Google account in the Accounts tab first.")));
    PaneWidgets::caption(m_noAccounts, TextTone::muted);
    m_noAccounts->setVisible(m_state.accounts->isEmpty());

    PaneWidgets::clear(m_accountRows->layout());
    for (const GoogleAccount& account : m_state.accounts.value()) {
        const QString email = account.email;
        const bool enabled = m_s.bookingEnabledAccounts.contains(email);
        auto* row = new QWidget(m_accountRows);
        row->setObjectName(QStringLiteral("bookingAccountRow"));
        row->setProperty("account", email);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(10);
        auto* seal = new QLabel(row);
        seal->setObjectName(enabled ? QStringLiteral("enabledSeal") : QStringLiteral("seal"));
        if (enabled) {
            showFollowingSymbol(seal, QStringLiteral("checkmark.seal.fill"), 16, NamedColor::systemGreen);
        } else {
            showFollowingSymbol(seal, QStringLiteral("seal"), 16, TextTone::muted);
        }
        auto* address = PaneWidgets::plainLabel(row);
        address->setText(email);
        line->addWidget(seal);
        line->addWidget(address);
        line->addStretch(1);

        // Progress takes the place of the buttons, so the row cannot start a second action
        // meanwhile. bookingWorking is one flag for the pane and is tied to a row through the
        // selected account, while turningOff can hold several accounts at once.
        if ((m_s.bookingWorking && m_s.bookingSelectedAccount == email) || m_s.turningOff.contains(email)) {
            auto* progress = new BusyIndicator(kInlineProgressScale, row);
            progress->setObjectName(QStringLiteral("bookingRowProgress"));
            line->addWidget(progress);
        } else if (!enabled) {
            auto* turnOn = PaneWidgets::borderlessButton(
                row, QStringLiteral("turnOnBooking"),
                L(QStringLiteral("予約ページを有効にする"), QStringLiteral("Turn On Booking Page")));
            // While one page is being turned on, the other accounts cannot start the same; rows
            // whose page is already on keep their buttons.
            turnOn->setEnabled(!m_s.bookingWorking);
            // The address is captured by value, as the account reference ends with the loop.
            connect(turnOn, &QPushButton::clicked, this, [this, email] { enableBookingPage(email); });
            line->addWidget(turnOn);
        } else {
            if (m_s.bookingSelectedAccount == email) {
                auto* managing = PaneWidgets::plainLabel(row);
                managing->setObjectName(QStringLiteral("bookingManaging"));
                managing->setText(L(QStringLiteral("管理中"), QStringLiteral("Managing")));
                PaneWidgets::caption(managing, TextTone::muted);
                line->addWidget(managing);
            } else {
                auto* manage =
                    PaneWidgets::borderlessButton(row, QStringLiteral("manageBooking"),
                                                  L(QStringLiteral("管理"), QStringLiteral("Manage")));
                connect(manage, &QPushButton::clicked, this, [this, email] { selectBookingAccount(email); });
                line->addWidget(manage);
            }
            auto* turnOff =
                PaneWidgets::borderlessButton(row, QStringLiteral("turnOffBooking"),
                                              L(QStringLiteral("無効化"), QStringLiteral("Turn Off")));
            followTextColor(turnOff, NamedColor::systemRed);
            connect(turnOff, &QPushButton::clicked, this, [this, email] { disableBookingPage(email); });
            line->addWidget(turnOff);
        }
        m_accountRows->layout()->addWidget(row);
    }

    // The error line takes up space only while there is an error; the empty text replaces an old
    // message when it is gone.
    m_error->setVisible(m_s.bookingError.has_value());
    m_error->setText(m_s.bookingError.value_or(QString()));
    PaneWidgets::caption(m_error, NamedColor::systemRed);

    const QString host = service().hasService() ? service().host() : QStringLiteral("—");
    m_accountFooter->setText(
        Lf(QStringLiteral("有効にしたGoogleアカウントごとに予約ページ（%@"
                          "）を作れます。予約はそのアカウントのカレンダーにだけ"
                          "入り、他のアカウントとは完全に分離されます。"
                          "有効化するとき、そのアカウントのGoogle接続をサーバーに登録します。"),
           QStringLiteral(
               "Each Google account you turn on gets its own booking page (%@). Bookings go only into that "
               "account’s calendar and stay completely separate from your other accounts. Turning it on "
               "registers that account’s Google connection with the server."),
           host));
    if (!service().hasService()) {
        // The dash stands where the server's name would be: say why.
        m_accountFooter->setText(m_accountFooter->text() + QStringLiteral("\n") +
                                 BookingError::noService().description());
    }
    PaneWidgets::caption(m_accountFooter, TextTone::muted);
}

// Only asks and then returns; the page is turned off by the button's handler. A question still
// open, perhaps for another account, is closed first, so there is at most one and its text matches
// the latest request.
void BookingPane::disableBookingPage(const QString& account) {
    if (m_turnOffQuestion) {
        m_turnOffQuestion->close();
    }
    QMessageBox* question = newAlertBox(this);
    question->setObjectName(QStringLiteral("turnOffBookingQuestion"));
    // The box deletes itself once closed, and the QPointer member then becomes null on its own.
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setIcon(QMessageBox::Warning);
    question->setWindowTitle(
        L(QStringLiteral("予約ページを無効にする"), QStringLiteral("Turn Off Booking Page")));
    question->setTextFormat(Qt::PlainText);  // the address is shown as it stands
    question->setText(
        Lf(QStringLiteral("「%@」の予約ページを無効にしますか？予約リンクはサーバーから削除されます。"),
           QStringLiteral("Turn off the booking page of “%@”? Its booking links are deleted from the "
                          "server."),
           account));
    QPushButton* turnOff = question->addButton(L(QStringLiteral("無効化"), QStringLiteral("Turn Off")),
                                               QMessageBox::DestructiveRole);
    QPushButton* cancel = question->addButton(L(QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
                                              QMessageBox::RejectRole);
    // Cancel answers both Enter and Escape, so a stray key press leaves the page and its links in
    // place.
    question->setDefaultButton(cancel);
    question->setEscapeButton(cancel);
    // This is the only connection that leads to the deletion; closing the box in another way does
    // nothing. The account is copied because the box stays open after this function has returned.
    connect(turnOff, &QPushButton::clicked, this, [this, account] { turnOffBookingPage(account); });
    m_turnOffQuestion = question;
    openAlert(question);
}
