#include "models/calendar_subscription.h"

#include "foundation/per_language.h"
#include "foundation/text_chooser.h"
#include "models/strict_json.h"
#include "models/value_hash.h"

namespace {

QString trimmedSpacesAndTabs(const QString& text) {
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text.at(first))) {
        ++first;
    }
    while (last > first && isBlank(text.at(last - 1))) {
        --last;
    }
    return text.mid(first, last - first);
}

}  // namespace

std::optional<QUrl> CalendarSubscription::normalizedURL() const {
    QString text = trimmedSpacesAndTabs(urlString);
    const QString webcal = QStringLiteral("webcal://");
    if (text.startsWith(webcal)) {
        text.replace(0, webcal.size(), QStringLiteral("https://"));
    }
    // Read strictly: this address is fetched, and a stray character (a line break left at the end) must
    // not be quietly encoded into another address.
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid()) {
        return std::nullopt;
    }
    return url;
}

size_t qHash(const CalendarSubscription& subscription, size_t seed) {
    return ValueHasher(seed)
        .add(subscription.id)
        .add(subscription.name)
        .add(subscription.urlString)
        .add(subscription.colorHex)
        .add(subscription.enabled)
        .result();
}

QJsonObject toJson(const CalendarSubscription& subscription) {
    return QJsonObject{{QStringLiteral("id"), subscription.id},
                       {QStringLiteral("name"), subscription.name},
                       {QStringLiteral("urlString"), subscription.urlString},
                       {QStringLiteral("colorHex"), subscription.colorHex},
                       {QStringLiteral("enabled"), subscription.enabled}};
}

template <>
std::optional<CalendarSubscription> fromJson<CalendarSubscription>(const QJsonObject& object) {
    StrictJsonReader reader(object);
    CalendarSubscription subscription{
        reader.text(QStringLiteral("id")),        reader.text(QStringLiteral("name")),
        reader.text(QStringLiteral("urlString")), reader.text(QStringLiteral("colorHex")),
        reader.flag(QStringLiteral("enabled")),
    };
    if (!reader.ok()) {
        return std::nullopt;
    }
    return subscription;
}

namespace {

QList<BuiltInSubscription> makeBuiltInSubscriptions() {
    return {
        BuiltInSubscription{
            L(QStringLiteral("日本の祝日"), QStringLiteral("Japanese Holidays")),
            QStringLiteral("https://calendar.google.com/calendar/ical/"
                           "ja.japanese%23holiday%40group.v.calendar.google.com/public/basic.ics"),
            QStringLiteral("#EA4335")},
    };
}

}  // namespace

const QList<BuiltInSubscription>& builtInSubscriptions() {
    static PerLanguage<QList<BuiltInSubscription>> subscriptions(makeBuiltInSubscriptions);
    return subscriptions.current();
}
