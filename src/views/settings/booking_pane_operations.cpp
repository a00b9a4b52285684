// What the booking pane's buttons start: turning pages on and off, choosing the managed account,
// loading its calendars and links, creating and deleting links. Each operation changes the pane's state
// on the main thread only, and a load whose account is no longer the managed one when its answer comes
// changes nothing.
#include "foundation/app_error.h"
#include "foundation/text_chooser.h"
#include "services/booking_link_service.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"
#include "views/plain_text_clipboard.h"
#include "views/settings/booking_pane.h"

namespace {

// What an awaited call gave: its value, or the error it threw.
template <typename T>
struct PaneOutcome {
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<PaneOutcome<T>> attempt(QCoro::Task<T> task) {
    try {
        T value = co_await std::move(task);
        co_return PaneOutcome<T>{std::move(value), nullptr};
    } catch (...) {
        co_return PaneOutcome<T>{std::nullopt, std::current_exception()};
    }
}

// The error a call without a value threw, or none.
struct Failure {
    std::exception_ptr error;
};

QCoro::Task<Failure> attempt(QCoro::Task<> task) {
    try {
        co_await std::move(task);
        co_return Failure{};
    } catch (...) {
        co_return Failure{std::current_exception()};
    }
}

}  // namespace

void BookingPane::showError(const std::exception_ptr& error) {
    m_s.bookingError = errorDescription(error);
}

QCoro::Task<> BookingPane::appear() {
    const QPointer<BookingPane> self(this);
    const PaneOutcome<QStringList> enabled = co_await attempt(service().enabledAccounts());
    if (!self) {
        co_return;
    }
    if (enabled.error) {
        // Without a Google account there is no page to show, nor a keyring to complain about.
        if (!m_state.accounts->isEmpty()) {
            showError(enabled.error);
            render();
        }
        co_return;
    }
    m_s.bookingEnabledAccounts = *enabled.value;
    render();
    if (isManaged(m_s.bookingSelectedAccount)) {
        co_await loadBackendCalendars();
    } else if (!enabled.value->isEmpty()) {
        co_await selectBookingAccount(enabled.value->first());
    }
}

QCoro::Task<> BookingPane::enableBookingPage(QString account) {
    const QPointer<BookingPane> self(this);
    m_s.bookingWorking = true;
    m_s.bookingError.reset();
    m_s.bookingSelectedAccount = account;
    render();
    const auto stop = [this](std::optional<QString> error) {
        m_s.bookingError = std::move(error);
        m_s.bookingWorking = false;
        render();
    };
    BookingLinkService& booking = service();
    if (!booking.hasService()) {
        stop(BookingError::noService().description());
        co_return;
    }

    const std::optional<OAuthToken> token = co_await m_state.oauth().loadToken(account);
    if (!self) {
        co_return;
    }
    if (!token || !token->refresh_token || token->refresh_token->isEmpty()) {
        stop(Lf(QStringLiteral("「%@」のGoogle接続が見つかりません。アカウントタブで再接続してください。"),
                QStringLiteral("No Google connection was found for “%@”. Reconnect it in the Accounts tab."),
                account));
        co_return;
    }
    PaneOutcome<QStringList> enabled;
    enabled.error = (co_await attempt(booking.registerAccount(account, *token->refresh_token))).error;
    if (!enabled.error) {
        enabled = co_await attempt(booking.enabledAccounts());
    }
    if (!self) {
        co_return;
    }
    if (enabled.error) {
        stop(errorDescription(enabled.error));
        co_return;
    }
    m_s.bookingEnabledAccounts = *enabled.value;
    if (m_s.newLinkOwner.isEmpty()) {
        m_s.newLinkOwner = account;
    }
    render();
    co_await loadBackendCalendars();
    if (!self) {
        co_return;
    }
    m_s.bookingWorking = false;
    render();
}

QCoro::Task<> BookingPane::selectBookingAccount(QString account) {
    m_s.bookingSelectedAccount = account;
    m_s.newLinkCalId.clear();
    // Ticks belong to the calendars of the account they were made for.
    m_s.newLinkBusyIds.clear();
    m_s.lastCreatedURL.reset();
    m_s.bookingError.reset();
    render();
    co_await loadBackendCalendars();
}

QCoro::Task<> BookingPane::turnOffBookingPage(QString account) {
    const QPointer<BookingPane> self(this);
    BookingLinkService& booking = service();
    m_s.turningOff.insert(account);
    render();

    // The links go first: the public page would otherwise keep taking bookings, and without the owner
    // token nobody could delete them any more. This runs to its end even when the pane closes.
    std::exception_ptr failure;
    bool refused = false;
    try {
        co_await booking.deleteAllLinks(account);
    } catch (const BookingError& error) {
        if (error.isStatus(401)) {
            refused = true;  // the token is worthless: nothing more can be done with it
        } else if (error.kind() != BookingError::Kind::notEnabled) {
            failure = std::current_exception();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    QStringList enabled;
    if (!failure) {
        try {
            co_await booking.removeOwnerToken(account);
            enabled = co_await booking.enabledAccounts();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!self) {
        co_return;
    }
    m_s.turningOff.remove(account);
    if (failure) {
        showError(failure);  // the page stays on
        render();
        co_return;
    }
    if (refused) {
        m_s.bookingError =
            L(QStringLiteral("予約リンクを削除できませんでした。サーバーに残っている可能性があります。"),
              QStringLiteral("The booking links could not be deleted and may still work."));
    }
    m_s.bookingEnabledAccounts = enabled;
    if (m_s.bookingSelectedAccount != account) {
        render();
        co_return;
    }
    m_s.bookingSelectedAccount = enabled.value(0);
    m_s.newLinkCalId.clear();
    m_s.newLinkBusyIds.clear();
    m_s.backendCalendars.clear();
    m_s.bookingLinks.clear();
    render();
    if (!m_s.bookingSelectedAccount.isEmpty()) {
        co_await loadBackendCalendars();
    }
}

QCoro::Task<> BookingPane::loadBackendCalendars() {
    const QPointer<BookingPane> self(this);
    const QString account = m_s.bookingSelectedAccount;
    if (account.isEmpty()) {
        co_return;
    }
    const PaneOutcome<QList<BackendCalendar>> loaded = co_await attempt(service().listCalendars(account));
    if (!self || !isManaged(account)) {
        co_return;
    }
    if (loaded.error) {
        showError(loaded.error);
        render();
        co_return;
    }
    const QList<BackendCalendar>& calendars = *loaded.value;
    m_s.backendCalendars = calendars;
    if (m_s.newLinkCalId.isEmpty()) {
        const auto primary = std::find_if(calendars.cbegin(), calendars.cend(),
                                          [](const BackendCalendar& calendar) { return calendar.primary; });
        setNewLinkCalId(primary != calendars.cend()
                            ? primary->id
                            : (calendars.isEmpty() ? QString() : calendars.first().id));
    }
    render();
    co_await loadBookingLinks(account);
}

QCoro::Task<> BookingPane::loadBookingLinks(QString account) {
    const QPointer<BookingPane> self(this);
    const PaneOutcome<QList<BookingLink>> links = co_await attempt(service().listLinks(account));
    if (!self || !isManaged(account)) {
        co_return;
    }
    if (links.error) {
        showError(links.error);
    } else {
        m_s.bookingLinks = *links.value;
    }
    render();
}

QCoro::Task<> BookingPane::createBookingLink() {
    const QPointer<BookingPane> self(this);
    m_s.creatingLink = true;
    m_s.bookingError.reset();
    m_s.lastCreatedURL.reset();
    render();
    // Taken now: changes to the form meanwhile do not touch the link being created.
    const BookingLinkDraft draft = newLinkDraft();
    const QString account = m_s.bookingSelectedAccount;
    BookingLinkService& booking = service();

    const PaneOutcome<BookingLink> created = co_await attempt(booking.createLink(account, draft));
    if (created.value) {
        copyPlainText(created.value->url);
        if (self && isManaged(account)) {
            m_s.lastCreatedURL = created.value->url;
            render();
        }
    }
    // The list with the new link in it; a failure of either step shows in the error line.
    PaneOutcome<QList<BookingLink>> links{std::nullopt, created.error};
    if (created.value) {
        links = co_await attempt(booking.listLinks(account));
    }
    if (!self) {
        co_return;
    }
    m_s.creatingLink = false;
    if (isManaged(account)) {
        if (links.error) {
            showError(links.error);
        } else {
            m_s.bookingLinks = *links.value;
        }
    }
    render();
}

QCoro::Task<> BookingPane::deleteBookingLink(QString linkId) {
    const QPointer<BookingPane> self(this);
    const QString account = m_s.bookingSelectedAccount;
    BookingLinkService& booking = service();
    // A failed deletion is said nowhere: the reload shows the link again when it is still there.
    co_await attempt(booking.deleteLink(account, linkId));
    const PaneOutcome<QList<BookingLink>> links = co_await attempt(booking.listLinks(account));
    if (!self || !links.value || !isManaged(account)) {
        co_return;
    }
    m_s.bookingLinks = *links.value;
    render();
}
