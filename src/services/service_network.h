#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

// The network manager of one long-lived service object, made on first use in `slot`. Managers made here
// are deleted while the application object is still whole: a manager torn down with the application's
// own children goes after the application is gone, and its network thread can still deliver an event
// to it then. Needs the application object to exist.
QNetworkAccessManager& serviceNetworkManager(QPointer<QNetworkAccessManager>& slot);

// Deletes a reply through its thread's event loop: the reply may still be inside one of its own signals
// when its owner lets it go.
struct ReplyDeleteLater {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
// A reply owned by the scope or coroutine that started it.
using OwnedReply = std::unique_ptr<QNetworkReply, ReplyDeleteLater>;
