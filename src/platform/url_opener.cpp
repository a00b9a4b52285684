/*
 * Routes web links through one replaceable process-wide opener, which falls back to the desktop's
 * handler.
 */
#include "platform/url_opener.h"

#include "logic/web_page_address.h"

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

void UrlOpener::setShared(UrlOpener* opener) {
    // Storing null makes shared() return the desktop opener again.
    g_override.store(opener);
}

bool DesktopUrlOpener::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool openWebLink(const QUrl& url) {
    // The check short-circuits, so a refused address never reaches even an installed opener.
    return isWebLink(url) && UrlOpener::shared().open(url);
}
