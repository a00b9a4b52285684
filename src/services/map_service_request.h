#pragma once

#include "services/capped_download.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;

// Spaces the requests of one client to each host: a request starts at least `spacing` after the
// previous one to the same host started, in the order they asked (the public map servers allow one
// request per second).
class RequestPacer {
public:
    explicit RequestPacer(std::chrono::milliseconds spacing) : m_spacing(spacing) {}

    // Returns when a request to `host` may start.
    QCoro::Task<> awaitTurn(QString host);

private:
    using Instant = std::chrono::steady_clock::time_point;
    std::chrono::milliseconds m_spacing;
    QHash<QString, Instant> m_nextStart;
};

// The rules that the public place-search and routing servers set for their users.
namespace MapServiceRequest {

inline constexpr std::chrono::milliseconds kDefaultSpacing{1000};
inline constexpr std::chrono::seconds kTimeout{60};
inline constexpr qint64 kMaxReplyBytes = 256 * 1024;

// GETs `address` in its turn, with the application's User-Agent, the time-out and the reply limit. An
// address that is not http or https gives an empty result (no status) without a request.
[[nodiscard]] QCoro::Task<CappedDownload> get(QNetworkAccessManager& network, RequestPacer& pacer,
                                              QUrl address);

}  // namespace MapServiceRequest
