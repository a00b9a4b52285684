// The user's name and picture from the Google profile, and the greeting of the main window's title.
#include "foundation/app_time_zone.h"
#include "foundation/clock.h"
#include "foundation/private_files.h"
#include "foundation/text_chooser.h"
#include "services/oauth_manager.h"
#include "services/picture_downloader.h"
#include "state/app_state.h"

#include <QPointer>
#include <QUrl>

namespace {

// The profile's own name, even an empty one; else family and given name, family first.
QString profileName(const OAuthManager::Profile& profile) {
    if (profile.name) {
        return *profile.name;
    }
    QStringList parts;
    for (const std::optional<QString>& part : {profile.familyName, profile.givenName}) {
        if (part) {
            parts.append(*part);
        }
    }
    return parts.join(QLatin1Char(' '));
}

// Only a picture on the web over TLS: the profile's text is outside input, and the network manager
// would also read local files and built-in resources.
std::optional<QUrl> pictureAddress(const std::optional<QString>& picture) {
    if (!picture) {
        return std::nullopt;
    }
    const QUrl address(*picture, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        address.host().isEmpty()) {
        return std::nullopt;
    }
    return address;
}

}  // namespace

QCoro::Task<> AppState::refreshProfile() {
    std::optional<QString> email = defaultAccount.value();
    if (!email) {
        email = viewingAccount.value();
    }
    if (!email && !accounts->isEmpty()) {
        email = accounts->first().email;
    }
    if (!email) {
        co_return;
    }
    QPointer<AppState> self(this);
    OAuthManager::Profile profile;
    try {
        profile = co_await oauth().fetchProfile(*email);
    } catch (...) {
        co_return;
    }
    if (!self) {
        co_return;
    }
    const QString name = profileName(profile);
    if (!name.isEmpty()) {
        userDisplayName = name;
    }

    const std::optional<QUrl> address = pictureAddress(profile.picture);
    if (!address) {
        co_return;
    }
    QByteArray bytes;
    try {
        bytes = co_await pictureDownloader().download(*address);
    } catch (...) {
        co_return;
    }
    if (!self) {
        co_return;
    }
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        co_return;
    }
    userAvatar = image;
    // The bytes as they came, so the next launch shows the same picture before any download.
    PrivateFiles::writeAtomically(avatarURL(), bytes);
}

QString AppState::greetingText() const {
    const QDateTime reference = greetingClock.value_or(Clock::shared().now());
    const int hour = reference.toTimeZone(appTimeZone()).time().hour();
    QString greeting;
    if (hour >= 5 && hour <= 10) {
        greeting = L(QStringLiteral("おはようございます！"), QStringLiteral("Good morning."));
    } else if (hour >= 11 && hour <= 17) {
        greeting = L(QStringLiteral("お疲れ様です！"), QStringLiteral("Good afternoon."));
    } else if (hour >= 18 && hour <= 22) {
        greeting = L(QStringLiteral("こんばんは！"), QStringLiteral("Good evening."));
    } else {
        greeting = L(QStringLiteral("夜遅くまでお疲れ様です！"), QStringLiteral("Working late tonight."));
    }
    const std::optional<QString>& name = userDisplayName.value();
    if (!name || name->isEmpty()) {
        return greeting;
    }
    return Lf(QStringLiteral("%1$@さん、%2$@"), QStringLiteral("%2$@ %1$@."), *name, greeting);
}
