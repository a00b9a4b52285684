#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <optional>

class BusyIndicator;

// A picture from the web (a news preview, a stock-media picture) loaded through the shared thumbnail
// loader: the picture filling the whole rectangle at its own aspect ratio (cut at the edges), a faint
// fill with a small busy indicator while it loads, or a plain faint fill when nothing came. It loads
// each time it is shown and whenever its address changes; a load that is no longer its latest one (the
// address changed, or it was hidden or shown again meanwhile) is dropped.
class RemoteThumbnail final : public QWidget {
    Q_OBJECT

public:
    RemoteThumbnail(QUrl url, int maxPixel, QWidget* parent = nullptr);
    ~RemoteThumbnail() override;

    [[nodiscard]] const QUrl& url() const { return m_url; }
    // A new address loads at once when the thumbnail is shown; the same address changes nothing.
    void setUrl(const QUrl& url);
    [[nodiscard]] int maxPixel() const { return m_maxPixel; }
    // Used by the next load; the picture shown stays.
    void setMaxPixel(int maxPixel) { m_maxPixel = maxPixel; }

    [[nodiscard]] const std::optional<QImage>& image() const { return m_image; }
    [[nodiscard]] bool isFailed() const { return m_failed; }
    [[nodiscard]] bool isLoading() const { return !m_image && !m_failed; }
    [[nodiscard]] BusyIndicator* busyIndicator() const { return m_busy; }

Q_SIGNALS:
    // A load ended and its outcome is shown (the picture, or the failure fill).
    void loadFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startLoad();
    void finishLoad(quint64 load, std::optional<QImage> image);
    void placeBusyIndicator();

    QUrl m_url;
    int m_maxPixel;
    std::optional<QImage> m_image;
    bool m_failed = false;
    quint64 m_latestLoad = 0;
    BusyIndicator* m_busy = nullptr;
};
