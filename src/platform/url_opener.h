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

class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};
