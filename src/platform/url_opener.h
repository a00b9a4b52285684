#pragma once

#include <QUrl>

// Opens an address in the user's default browser (or the handler registered for its scheme).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl& url) = 0;

    // The process-wide opener; tests install a recording one. setShared does not take ownership.
    static UrlOpener& shared();
    static void setShared(UrlOpener* opener);
};

// Opens a web address through the shared opener. Addresses that came from outside (feeds, invitations)
// may name any scheme, and the desktop hands file: or custom schemes to local programs: only http and
// https are opened (isWebLink). Returns false, opening nothing, for any other address or when no browser took
// it.
bool openWebLink(const QUrl& url);

class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};
