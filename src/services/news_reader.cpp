#include "services/news_reader.h"

#include "logic/link_preview.h"
#include "logic/news_feed_parser.h"
#include "logic/web_page_address.h"
#include "services/feed_download.h"
#include "services/feed_errors.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace {

[[nodiscard]] QNetworkRequest newsRequest(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    // Feeds and their links come from outside: nothing but the web is read.
    if (address.isEmpty() || !isWebLink(url)) {
        throw NewsError(NewsError::Kind::badResponse);
    }
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", kBrowserUserAgent);
    return request;
}

[[nodiscard]] QByteArray successfulBody(const CappedDownload& download) {
    if (!download.isSuccess()) {
        throw NewsError(NewsError::Kind::badResponse);
    }
    return download.body;
}

// Stops a page's redirects past kPageRedirectLimit or to anything but http or https (the request's own
// policy refuses a step down from https to http); `refused` is set when one was not followed.
void guardRedirects(QNetworkReply& reply, const std::shared_ptr<bool>& refused) {
    auto taken = std::make_shared<int>(0);
    QObject::connect(&reply, &QNetworkReply::redirected, &reply,
                     [&reply, refused, taken](const QUrl& target) {
                         if (++*taken > NewsReader::kPageRedirectLimit || !isWebLink(target)) {
                             *refused = true;
                             reply.abort();
                         }
                     });
}

}  // namespace

QCoro::Task<QList<NewsItem>> fetchNewsFeed(QString address, int limit) {
    const QNetworkRequest request = newsRequest(address);
    const CappedDownload download =
        co_await feedDownload(request, NewsReader::kTimeout, NewsReader::kFeedLimit);
    const QByteArray body = successfulBody(download);
    // Named, not temporaries of the awaited calls: g++ 12 destroys such temporaries twice.
    QFuture<QList<NewsItem>> parsing =
        QtConcurrent::run([body, limit] { return parseNewsFeed(body, limit); });
    QList<NewsItem> items = co_await parsing;
    co_return items;
}

QCoro::Task<NewsPreview> fetchLinkPreview(QString address) {
    QNetworkRequest request = newsRequest(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(NewsReader::kPageRedirectLimit + 1);
    auto refused = std::make_shared<bool>(false);
    const std::function<void(QNetworkReply&)> onStarted = [refused](QNetworkReply& reply) {
        guardRedirects(reply, refused);
    };
    CappedDownload download;
    try {
        download = co_await feedDownload(request, NewsReader::kTimeout, NewsReader::kPageLimit, onStarted);
    } catch (const std::exception&) {
        if (*refused) {
            throw NewsError(NewsError::Kind::badResponse);
        }
        throw;
    }
    const QByteArray body = successfulBody(download);
    QFuture<std::optional<NewsPreview>> extraction =
        QtConcurrent::run([body] { return extractLinkPreview(body); });
    const std::optional<NewsPreview> preview = co_await extraction;
    if (!preview) {
        throw NewsError(NewsError::Kind::badResponse);
    }
    co_return *preview;
}
