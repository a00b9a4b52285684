#pragma once

#include "platform/url_opener.h"

#include <QList>

// Records every address instead of opening it. Installs itself as the shared opener for its lifetime.
class RecordingUrlOpener final : public UrlOpener {
public:
    RecordingUrlOpener() { UrlOpener::setShared(this); }
    ~RecordingUrlOpener() override { UrlOpener::setShared(nullptr); }
    RecordingUrlOpener(const RecordingUrlOpener&) = delete;
    RecordingUrlOpener& operator=(const RecordingUrlOpener&) = delete;

    bool open(const QUrl& url) override {
        m_opened.append(url);
        return m_succeeds;
    }
    [[nodiscard]] const QList<QUrl>& opened() const { return m_opened; }
    void setSucceeds(bool succeeds) { m_succeeds = succeeds; }

private:
    QList<QUrl> m_opened;
    bool m_succeeds = true;
};
