#include "services/subscription_feed_fetcher.h"

#include "foundation/sync_log.h"
#include "logic/ics_parser.h"

#include <QCoro/QCoroFuture>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace {

std::atomic<SubscriptionFeedFetcher*> s_replacement{nullptr};

struct ReadFeed {
    ICSFeed feed;
    QString charset;  // set when the body was not UTF-8
};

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

QString SubscriptionFeedFetcher::decodedFeed(const QByteArray& body, const QString& contentType,
                                             QString* charset) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(body);
    if (!utf8.hasError()) {
        return text;
    }
    const QString named = charsetOfContentType(contentType);
    if (!named.isEmpty()) {
        QStringDecoder decoder(named.toLatin1().constData(), QStringDecoder::Flag::Stateless);
        if (decoder.isValid() && qstrcmp(decoder.name(), "UTF-8") != 0) {
            QString decoded = decoder(body);
            if (!decoder.hasError()) {
                if (charset) {
                    *charset = QString::fromLatin1(decoder.name());
                }
                return decoded;
            }
        }
    }
    if (charset) {
        *charset = QStringLiteral("ISO-8859-1");
    }
    return QString::fromLatin1(body);
}

QCoro::Task<ICSFeed> SubscriptionFeedFetcher::fetchSubscriptionEvents(CalendarSubscription subscription) {
    const std::optional<QUrl> address = feedAddress(subscription);
    if (!address) {
        co_return ICSFeed{};
    }
    const std::optional<CappedDownload> answer = co_await download(*address);
    if (!answer) {
        co_return ICSFeed{};
    }
    // The title of untitled events and the zone are those of the main thread at this moment.
    ICSEventContext context = ICSEventContext::current(
        QStringLiteral("subscription"), QStringLiteral("sub::") + subscription.id, subscription.colorHex);
    // Large feeds take a while to read; the main thread goes on meanwhile.
    QFuture<ReadFeed> parsing = QtConcurrent::run(
        [body = answer->body, contentType = answer->contentType, context = std::move(context)] {
            ReadFeed read;
            read.feed = ICSParser::parseFeed(decodedFeed(body, contentType, &read.charset), context);
            return read;
        });
    ReadFeed read = co_await parsing;
    const QString feedName = QStringLiteral("購読「") + subscription.name + QStringLiteral("」");
    if (!read.charset.isEmpty()) {
        SyncLog::log(feedName + QStringLiteral("は UTF-8 ではないため ") + read.charset +
                     QStringLiteral(" として読みました"));
    }
    if (!read.feed.hasEvents() && read.feed.eventComponents > 0) {
        SyncLog::log(feedName + QStringLiteral("の VEVENT ") + QString::number(read.feed.eventComponents) +
                     QStringLiteral("件から予定を読み取れませんでした"));
    }
    co_return std::move(read.feed);
}

QCoro::Task<std::optional<CappedDownload>> SubscriptionFeedFetcher::download(QUrl address) {
    QNetworkRequest request(address);
    request.setTransferTimeout(static_cast<int>(m_transferTimeout.count()));
    CappedDownload download = co_await cappedDownload(m_network, request, m_maxBodyBytes);
    // A feed answered with an error page gives nothing, whatever its body.
    if (!download.isSuccess()) {
        co_return std::nullopt;
    }
    co_return std::move(download);
}
