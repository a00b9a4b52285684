#pragma once

#include <QNetworkAccessManager>
#include <QPointer>

// The network manager of one long-lived service object, made on first use in `slot`. Managers made here
// are deleted while the application object is still whole: a manager torn down with the application's
// own children goes after the application is gone, and its network thread can still deliver an event
// to it then. Needs the application object to exist.
QNetworkAccessManager& serviceNetworkManager(QPointer<QNetworkAccessManager>& slot);
