#include "services/subscription_feed_fetcher.h"

#include "logic/ics_parser.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>

namespace {

std::atomic<SubscriptionFeedFetcher*> s_replacement{nullptr};

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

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
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_network.get(request));

    auto tooLarge = std::make_shared<bool>(false);
    const qint64 limit = m_maxBodyBytes;
    QNetworkReply* rawReply = reply.get();
    const auto stopWhenTooLarge = [rawReply, tooLarge, limit](qint64 size) {
        if (size > limit && !*tooLarge) {
            *tooLarge = true;
            rawReply->abort();
        }
    };
    connect(rawReply, &QNetworkReply::metaDataChanged, rawReply, [rawReply, stopWhenTooLarge] {
        const QVariant declared = rawReply->header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid()) {
            stopWhenTooLarge(declared.toLongLong());
        }
    });
    connect(rawReply, &QNetworkReply::downloadProgress, rawReply,
            [stopWhenTooLarge](qint64 received, qint64) { stopWhenTooLarge(received); });

    if (!rawReply->isFinished()) {
        co_await rawReply;
    }
    if (*tooLarge || rawReply->error() != QNetworkReply::NoError) {
        co_return std::nullopt;
    }
    const QVariant status = rawReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299) {
        co_return std::nullopt;
    }
    QByteArray body = rawReply->readAll();
    if (body.size() > limit) {
        co_return std::nullopt;
    }
    co_return body;
}
