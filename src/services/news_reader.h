#pragma once

#include "models/feed_records.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <chrono>

// The news feed and the pages its headlines link to, read over http or https only: any other address
// (file:, data:, a custom scheme) fails with NewsError badResponse before a request is made. Requests
// carry the browser "User-Agent" and end after 12 s without data. Failures: NewsError badResponse for
// an answer outside 200-299, a body past its limit or (for pages) not UTF-8 or a refused redirect;
// NetworkError when no answer came.
namespace NewsReader {

// A feed's body stops at 8 MiB, a page's at 4 MiB.
inline constexpr qint64 kFeedLimit = qint64(8) * 1024 * 1024;
inline constexpr qint64 kPageLimit = qint64(4) * 1024 * 1024;
// Redirects a page may take: each to http or https, never from https to http.
inline constexpr int kPageRedirectLimit = 5;
inline constexpr std::chrono::milliseconds kTimeout{12000};

}  // namespace NewsReader

// At most `limit` headlines of the feed, in its order (see parseNewsFeed). The feed's redirects follow
// the network's default rules.
[[nodiscard]] QCoro::Task<QList<NewsItem>> fetchNewsFeed(QString address, int limit);

// The preview of a linked page (see extractLinkPreview), read off the calling thread.
[[nodiscard]] QCoro::Task<NewsPreview> fetchLinkPreview(QString address);
