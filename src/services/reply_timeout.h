#pragma once

#include <QNetworkReply>

#include <chrono>

// A request's timeout: the reply is aborted when no data moved for `idle`, and marked so that the
// failure reads as "timed out" and not as an abort of our own (Qt reports both as
// OperationCanceledError).
namespace ReplyTimeout {

void arm(QNetworkReply* reply, std::chrono::milliseconds idle);
[[nodiscard]] bool expired(const QNetworkReply& reply);

}  // namespace ReplyTimeout
