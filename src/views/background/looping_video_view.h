#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

// Plays one address in an endless, silent loop and hands out its frames.
class LoopPlayer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // Starts the address from its beginning, muted, looping for ever.
    virtual void load(const QUrl& url) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void frameReady(const QImage& frame);
    // The address cannot be played (missing file, unreachable host, unknown format).
    void failed();
};

// A video behind other widgets: the frames of a looping, silent player painted to fill the view
// (cropped, aspect kept), with an optional veil colour over them. The last frame stays painted until
// the next one, so a loop's restart never shows a blank; before the first frame and after a failure it
// paints nothing, and what lies behind shows. The same address does not reload; hidden or destroyed, it
// stops.
class LoopingVideoView final : public QWidget {
    Q_OBJECT

public:
    using PlayerFactory = std::function<std::unique_ptr<LoopPlayer>()>;

    explicit LoopingVideoView(QWidget* parent = nullptr);
    ~LoopingVideoView() override;

    void setUrl(const QUrl& url);
    [[nodiscard]] const QUrl& url() const { return m_url; }
    void setVeil(const QColor& veil);
    [[nodiscard]] bool hasFrame() const { return !m_frame.isNull(); }

    // Tests install a fake; nullptr restores the media player.
    static void setPlayerFactory(PlayerFactory factory);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void start();
    // The player is made at the first start, so a window that never plays a video never opens the video
    // engine.
    void makePlayerOnce();

    std::unique_ptr<LoopPlayer> m_player;
    QUrl m_url;
    bool m_playing = false;
    QImage m_frame;
    QColor m_veil = Qt::transparent;
};

// A rectangle of `source`'s aspect that covers `target`, centred on it.
[[nodiscard]] QRectF aspectFillRect(const QSizeF& source, const QRectF& target);
