#include "services/service_network.h"

#include <QCoreApplication>

namespace {

QObject* g_owner = nullptr;

void deleteOwner() {
    delete g_owner;
    g_owner = nullptr;
}

}  // namespace

QNetworkAccessManager& serviceNetworkManager(QPointer<QNetworkAccessManager>& slot) {
    if (!slot) {
        if (!g_owner) {
            g_owner = new QObject();
            // Post routines run first thing in the application object's destructor.
            qAddPostRoutine(deleteOwner);
        }
        slot = new QNetworkAccessManager(g_owner);
    }
    return *slot;
}
