// The Google accounts: the list mirrors the token manager's stored tokens, and the default, viewed and
// hidden accounts are repaired against it at every load.
#include "foundation/app_error.h"
#include "foundation/text_chooser.h"
#include "services/google_oauth_client.h"
#include "services/oauth_manager.h"
#include "state/account_change_steps.h"
#include "state/app_state.h"

#include <QPointer>
#include <QScopeGuard>

#include <exception>

QCoro::Task<> AppState::loadAccounts() {
    QPointer<AppState> self(this);
    const QStringList emails = co_await oauth().allAccounts();
    if (!self) {
        co_return;
    }
    QList<GoogleAccount> loaded;
    for (const QString& email : emails) {
        loaded.append(GoogleAccount{email, email});
    }
    accounts = loaded;

    const std::optional<QString> first =
        emails.isEmpty() ? std::nullopt : std::optional<QString>(emails.first());
    if (!defaultAccount.value()) {
        defaultAccount = first;
    }
    if (defaultAccount.value() && !emails.contains(*defaultAccount.value())) {
        defaultAccount = first;
    }
    hiddenAccounts = hiddenAccounts.value() & QSet<QString>(emails.begin(), emails.end());
    if (!viewingAccount.value() || !emails.contains(*viewingAccount.value())) {
        viewingAccount = first;
    }
}

bool AppState::googleClientConfigured() const {
    return GoogleOAuthClient::current(preferences()).isConfigured();
}

QCoro::Task<> AppState::addGoogleAccount() {
    QPointer<AppState> self(this);
    const std::optional<QString> email = co_await signInReportingFailure(self, std::nullopt);
    if (!email) {
        co_return;
    }
    defaultAccount = *email;
    co_await reloadCalendarsAndEvents(self, true, false);
}

QCoro::Task<> AppState::reconnectAccount(QString email) {
    const QString running = email.toCaseFolded();
    if (m_reconnecting.contains(running)) {
        co_return;
    }
    m_reconnecting.insert(running);
    QPointer<AppState> self(this);
    const auto finished = qScopeGuard([self, running] {
        if (self) {
            self->m_reconnecting.remove(running);
        }
    });
    const std::optional<QString> signedIn = co_await signInReportingFailure(self, email);
    if (!signedIn) {
        co_return;
    }
    const bool alive = co_await reloadCalendarsAndEvents(self, true, true);
    if (!alive) {
        co_return;
    }
    if (signedIn->compare(email, Qt::CaseInsensitive) != 0) {
        errorMessage =
            Lf(QStringLiteral("「%1$@」を接続し直すつもりが、「%2$@」でサインインされました。もう一度、%1$@ "
                              "を選んでください。"),
               QStringLiteral(
                   "You set out to reconnect “%1$@” but signed in as “%2$@”. Try again and choose %1$@."),
               email, *signedIn);
    } else {
        needsReauth.modify([&email](QSet<QString>& set) { set.remove(email); });
    }
}

QCoro::Task<> AppState::removeAccount(QString email) {
    QPointer<AppState> self(this);
    co_await oauth().deleteToken(email);
    if (!self) {
        co_return;
    }
    // A local calendar may carry the same address as the title of its source: it stays.
    calendars.modify([&email](QList<CalendarInfo>& list) {
        list.removeIf([&email](const CalendarInfo& calendar) {
            return calendar.provider == CalendarProvider::google && calendar.accountEmail == email;
        });
    });
    co_await reloadCalendarsAndEvents(self, true, true);
}

void AppState::setAccountHidden(const QString& email, bool hidden) {
    QSet<QString> updated = hiddenAccounts.value();
    if (hidden) {
        updated.insert(email);
    } else {
        updated.remove(email);
    }
    hiddenAccounts = updated;
    loadYearEventDays(true);
    startRefresh(false);
}

void AppState::selectViewingAccount(const QString& email) {
    if (viewingAccount.value() == email) {
        return;
    }
    viewingAccount = email;
    if (accountDisplayMode.value() == AccountDisplayMode::single) {
        startRefresh(false);
    }
}

QCoro::Task<> AppState::reloadForAccountChange() {
    co_await refresh(false);
}
