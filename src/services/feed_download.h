#pragma once

#include "services/capped_download.h"

#include <QNetworkRequest>

#include <QCoro/QCoroTask>

#include <chrono>

// What the weather and stock clients read of one answer: at most 4 MiB of body; a longer answer comes
// back `tooLarge` and is no success.
inline constexpr qint64 kFeedBodyLimit = qint64(4) * 1024 * 1024;

// The "User-Agent" of requests to the finance services.
inline constexpr const char* kBrowserUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15";

// GETs `request` through the feeds' network manager, aborted when no data moved for `timeout`, reading
// at most `maxBytes` of body. An answer with a status (or one too long) comes back whatever the status;
// one without throws NetworkError (timed out when `timeout` ended it). `onStarted` sees the reply first.
[[nodiscard]] QCoro::Task<CappedDownload> feedDownload(QNetworkRequest request,
                                                       std::chrono::milliseconds timeout,
                                                       qint64 maxBytes = kFeedBodyLimit,
                                                       std::function<void(QNetworkReply&)> onStarted = {});
