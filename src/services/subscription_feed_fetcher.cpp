/*
 * Turns a subscription's address into parsed events, with the slow decoding and parsing done on a
 * worker thread. A fetch checks the address, sends a conditional request, downloads up to a size
 * cap, parses and saves the text, then returns to the awaiting coroutine for logging and the
 * result. readLastFeed runs the same parser over the saved text instead of the network. Both build
 * the same event context from the subscription, so events from either source carry the same
 * calendar identifier. The validators are not remembered here: the caller passes those of one
 * result to the next fetch.
 */
#include "services/subscription_feed_fetcher.h"

#include "foundation/sync_log.h"
#include "foundation/text_decoding.h"
#include "logic/ics_parser.h"
#include "services/subscription_feed_cache.h"

#include <QCoro/QCoroFuture>
#include <QNetworkRequest>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace {

// Null means that the default instance serves. The pointer is not owned, so a replacement has to
// be unset before it is destroyed.
std::atomic<SubscriptionFeedFetcher*> s_replacementFetcher{nullptr};

struct ReadFeed {
    ICSFeed feed;
    QString charset;  // set when the body was not UTF-8
};

}  // namespace

SubscriptionFeedFetcher::SubscriptionFeedFetcher(QObject* parent) : QObject(parent) {}

SubscriptionFeedFetcher::~SubscriptionFeedFetcher() = default;

SubscriptionFeedFetcher& SubscriptionFeedFetcher::shared() {
    if (SubscriptionFeedFetcher* replaced = s_replacementFetcher.load()) {
        return *replaced;
    }
    // Never destroyed: its network manager must not outlive the application object at exit.
    static auto* fetcher = new SubscriptionFeedFetcher();
    return *fetcher;
}

void SubscriptionFeedFetcher::setShared(SubscriptionFeedFetcher* fetcher) {
    s_replacementFetcher.store(fetcher);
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

// The arguments are taken by value because the coroutine reads them after it has been suspended,
// when a caller's own objects may be gone.
QCoro::Task<SubscriptionFetch> SubscriptionFeedFetcher::fetchSubscription(CalendarSubscription subscription,
                                                                          FeedValidators previous) {
    // Starts out as failed, so the early returns need to set only the reason.
    SubscriptionFetch fetched;
    const std::optional<QUrl> address = feedAddress(subscription);
    if (!address) {
        fetched.failure = QStringLiteral("http/https 以外のアドレスです");
        co_return fetched;
    }
    QNetworkRequest request(*address);
    request.setTransferTimeout(static_cast<int>(m_transferTimeout.count()));
    // Each validator is sent only when the earlier answer had one; with neither, the request is a
    // plain GET.
    if (!previous.entityTag.isEmpty()) {
        request.setRawHeader("If-None-Match", previous.entityTag);
    }
    if (!previous.lastModified.isEmpty()) {
        request.setRawHeader("If-Modified-Since", previous.lastModified);
    }
    const CappedDownload answer = co_await cappedDownload(m_network, request, m_maxBodyBytes);
    // Checked before the success test, since an unchanged feed is a good result without a body.
    // The feed and validators stay empty here, so the caller has to keep the ones it holds.
    if (answer.status == 304) {
        fetched.outcome = SubscriptionFetch::Outcome::unchanged;
        co_return fetched;
    }
    // A feed answered with an error page gives nothing, whatever its body.
    if (!answer.isSuccess()) {
        // The size comes first: a body cut off at the cap may well have status 200, and "HTTP 200"
        // would explain nothing. Without any status the transport's own error text is used.
        fetched.failure = answer.tooLarge ? QStringLiteral("大きすぎます")
                          : answer.status ? QStringLiteral("HTTP ") + QString::number(*answer.status)
                                          : answer.errorText;
        co_return fetched;
    }
    // The title of untitled events and the zone are those of the main thread at this moment.
    ICSEventContext context = ICSEventContext::current(
        kSubscriptionAccountName, QStringLiteral("sub::") + subscription.id, subscription.colorHex);
    // Large feeds take a while to read; the main thread goes on meanwhile.
    QFuture<ReadFeed> parsing = QtConcurrent::run([body = answer.body, contentType = answer.contentType,
                                                   context = std::move(context), id = subscription.id] {
        // The worker has its own copies of all it reads and touches no member of the fetcher.
        ReadFeed read;
        const QString text = decodeCalendarText(body, charsetOfContentType(contentType), &read.charset);
        read.feed = ICSParser::parseFeed(text, context);
        // The decoded text is kept, not the raw body, so reading it back needs no charset.
        if (read.feed.isCalendar) {
            SubscriptionFeedCache::save(id, text);
        }
        return read;
    });
    ReadFeed read = co_await parsing;
    if (!read.feed.isCalendar) {
        // A sign-in, maintenance or error page sent with a success status: what was read before stands.
        const QString contentType =
            answer.contentType.isEmpty() ? QStringLiteral("Content-Type なし") : answer.contentType;
        fetched.failure = QStringLiteral("カレンダーではない応答です (HTTP ") +
                          QString::number(answer.status.value_or(0)) + QStringLiteral(", ") + contentType +
                          u')';
        co_return fetched;
    }
    const QString feedName = QStringLiteral("購読「") + subscription.name + QStringLiteral("」");
    if (!read.charset.isEmpty()) {
        SyncLog::log(notUtf8LogLine(feedName, read.charset));
    }
    // A calendar without any VEVENT is merely empty and is not logged. With 12 of them and no
    // event read, the log names 12 and the outcome is still read.
    if (!read.feed.hasEvents() && read.feed.eventComponents > 0) {
        SyncLog::log(feedName + QStringLiteral("の VEVENT ") + QString::number(read.feed.eventComponents) +
                     QStringLiteral("件から予定を読み取れませんでした"));
    }
    fetched.outcome = SubscriptionFetch::Outcome::read;
    fetched.feed = std::move(read.feed);
    // Handed out only for a calendar. Validators of an error page could make the next fetch answer
    // 304 for that page.
    fetched.validators = FeedValidators{answer.entityTag, answer.lastModified};
    co_return fetched;
}

QCoro::Task<std::optional<ICSFeed>> SubscriptionFeedFetcher::readLastFeed(CalendarSubscription subscription) {
    ICSEventContext context = ICSEventContext::current(
        kSubscriptionAccountName, QStringLiteral("sub::") + subscription.id, subscription.colorHex);
    QFuture<std::optional<ICSFeed>> reading =
        QtConcurrent::run([id = subscription.id, context = std::move(context)]() -> std::optional<ICSFeed> {
            const std::optional<QString> text = SubscriptionFeedCache::load(id);
            if (!text) {
                return std::nullopt;
            }
            ICSFeed feed = ICSParser::parseFeed(*text, context);
            if (!feed.isCalendar) {
                return std::nullopt;
            }
            return feed;
        });
    std::optional<ICSFeed> kept = co_await reading;
    // A missing file is normal and stays silent; a file that exists but gave no calendar is
    // logged.
    if (!kept && SubscriptionFeedCache::exists(subscription.id)) {
        SyncLog::log(QStringLiteral("購読「") + subscription.name +
                     QStringLiteral("」の前回の内容は壊れていて読めませんでした"));
    }
    co_return kept;
}
