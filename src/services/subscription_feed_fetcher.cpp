#include "services/subscription_feed_fetcher.h"

#include "logic/ics_parser.h"
#include "services/capped_download.h"

#include <QCoro/QCoroFuture>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace {

std::atomic<SubscriptionFeedFetcher*> s_replacement{nullptr};

// The events of a feed body, or none when the body is not UTF-8.
QList<CalendarEvent> eventsOfBody(const QByteArray& body, const ICSEventContext& context) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(body);
    if (decoder.hasError()) {
        return {};
    }
    return ICSParser::parseEvents(text, context);
}

}  // namespace

SubscriptionFeedFetcher::SubscriptionFeedFetcher(QObject* parent) : QObject(parent) {}

SubscriptionFeedFetcher::~SubscriptionFeedFetcher() = default;

SubscriptionFeedFetcher& SubscriptionFeedFetcher::shared() {
    if (SubscriptionFeedFetcher* replaced = s_replacement.load()) {
        return *replaced;
    }
    // Never destroyed: its network manager must not outlive the application object at exit.
    static auto* fetcher = new SubscriptionFeedFetcher();
    return *fetcher;
}

void SubscriptionFeedFetcher::setShared(SubscriptionFeedFetcher* fetcher) {
    s_replacement.store(fetcher);
}

std::optional<QUrl> SubscriptionFeedFetcher::feedAddress(const CalendarSubscription& subscription) {
    std::optional<QUrl> address = subscription.normalizedURL();
    if (!address) {
        return std::nullopt;
    }
    const QString scheme = address->scheme();
    if (scheme != u"https" && scheme != u"http") {
        return std::nullopt;
    }
    return address;
}

QCoro::Task<QList<CalendarEvent>> SubscriptionFeedFetcher::fetchSubscriptionEvents(
    CalendarSubscription subscription) {
    const std::optional<QUrl> address = feedAddress(subscription);
    if (!address) {
        co_return QList<CalendarEvent>{};
    }
    const std::optional<QByteArray> body = co_await download(*address);
    if (!body) {
        co_return QList<CalendarEvent>{};
    }
    // The title of untitled events and the zone are those of the main thread at this moment.
    ICSEventContext context = ICSEventContext::current(
        QStringLiteral("subscription"), QStringLiteral("sub::") + subscription.id, subscription.colorHex);
    // Large feeds take a while to read; the main thread goes on meanwhile.
    QFuture<QList<CalendarEvent>> parsing = QtConcurrent::run(
        [body = *body, context = std::move(context)] { return eventsOfBody(body, context); });
    QList<CalendarEvent> events = co_await parsing;
    co_return events;
}

QCoro::Task<std::optional<QByteArray>> SubscriptionFeedFetcher::download(QUrl address) {
    QNetworkRequest request(address);
    request.setTransferTimeout(static_cast<int>(m_transferTimeout.count()));
    const CappedDownload download = co_await cappedDownload(m_network, request, m_maxBodyBytes);
    // A feed answered with an error page gives nothing, whatever its body.
    if (!download.isSuccess()) {
        co_return std::nullopt;
    }
    co_return download.body;
}
