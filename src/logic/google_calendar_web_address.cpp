#include "logic/google_calendar_web_address.h"

#include <QStringList>

namespace {

QString webViewWord(CalendarViewMode mode) {
    switch (mode) {
        case CalendarViewMode::month:
            return QStringLiteral("month");
        case CalendarViewMode::week:
            return QStringLiteral("week");
        case CalendarViewMode::day:
            return QStringLiteral("day");
        case CalendarViewMode::year:
            return QStringLiteral("year");
        case CalendarViewMode::agenda:
            return QStringLiteral("agenda");
    }
    return QStringLiteral("month");
}

}  // namespace

QUrl googleCalendarWebAddress(const QUrl& base, const QDateTime& anchor, CalendarViewMode mode,
                              const std::optional<QString>& account, const QTimeZone& zone) {
    const QDate day = anchor.toTimeZone(zone).date();
    QUrl address = base;
    QString path = address.path();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    path += QStringLiteral("/calendar/r/%1/%2/%3/%4")
                .arg(webViewWord(mode))
                .arg(day.year())
                .arg(day.month())
                .arg(day.day());
    address.setPath(path);
    addGoogleCalendarWebAccount(address, account);
    return address;
}

void addGoogleCalendarWebAccount(QUrl& address, const std::optional<QString>& account) {
    if (account) {
        const QByteArray encoded = QUrl::toPercentEncoding(*account, "@");
        address.setQuery(QStringLiteral("authuser=") + QString::fromLatin1(encoded), QUrl::StrictMode);
    }
}

std::optional<QString> googleCalendarWebAccount(const std::optional<QString>& viewingAccount,
                                                const QStringList& accountEmails) {
    if (viewingAccount && !viewingAccount->isEmpty()) {
        return viewingAccount;
    }
    if (!accountEmails.isEmpty()) {
        return accountEmails.first();
    }
    return std::nullopt;
}
