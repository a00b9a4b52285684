#include "platform/url_opener.h"

#include <QDesktopServices>

#include <atomic>

namespace {
std::atomic<UrlOpener*> g_override{nullptr};
}  // namespace

UrlOpener& UrlOpener::shared() {
    if (UrlOpener* opener = g_override.load()) {
        return *opener;
    }
    static DesktopUrlOpener desktop;
    return desktop;
}

void UrlOpener::setShared(UrlOpener* opener) { g_override.store(opener); }

bool DesktopUrlOpener::open(const QUrl& url) { return QDesktopServices::openUrl(url); }
