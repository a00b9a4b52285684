#include "services/reply_timeout.h"

#include <QTimer>

namespace {

constexpr const char* kExpiredProperty = "daymosaicTimedOut";

}  // namespace

namespace ReplyTimeout {

void arm(QNetworkReply* reply, std::chrono::milliseconds idle) {
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
        if (reply->isFinished()) {
            return;
        }
        reply->setProperty(kExpiredProperty, true);
        reply->abort();
    });
    const auto restart = [timer] { timer->start(); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(idle);
}

bool expired(const QNetworkReply& reply) {
    return reply.property(kExpiredProperty).toBool();
}

}  // namespace ReplyTimeout
