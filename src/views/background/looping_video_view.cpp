/*
 * Paints the frames of a lazily made player and ties playback to visibility. Setting a URL on a
 * visible view, or showing the view, leads to start(), which makes the player on first use and
 * loads the URL; frames come back by signal and are kept in m_frame for paintEvent(). m_playing
 * guards both ends: it prevents a second load and drops frames that arrive after a stop.
 */
#include "views/background/looping_video_view.h"

#include "platform/optional_engines.h"

#include <QPainter>

namespace {

// Without the video engine nothing plays: the address fails at once, as one that cannot be played.
class NoLoopPlayer final : public LoopPlayer {
public:
    void load(const QUrl&) override {
        // Queued, so failed() arrives after load() has returned and the caller has finished its
        // own state changes.
        QMetaObject::invokeMethod(this, &LoopPlayer::failed, Qt::QueuedConnection);
    }
    void stop() override {}
};

LoopingVideoView::PlayerFactory& factorySlot() {
    static LoopingVideoView::PlayerFactory factory;
    return factory;
}

std::unique_ptr<LoopPlayer> makePlayer() {
    if (factorySlot()) {
        return factorySlot()();
    }
    const OptionalEngines::Video* engine = OptionalEngines::video();
    return engine ? engine->makeLoopPlayer() : std::make_unique<NoLoopPlayer>();
}

}  // namespace

QRectF aspectFillRect(const QSizeF& source, const QRectF& target) {
    if (source.isEmpty() || target.isEmpty()) {
        return target;
    }
    // A 1920x1080 source over a 400x400 target becomes about 711x400, so the rectangle starts
    // about 156 to the left of the target and the painter's clip cuts the overhang.
    const QSizeF scaled = source.scaled(target.size(), Qt::KeepAspectRatioByExpanding);
    return QRectF(target.center().x() - scaled.width() / 2, target.center().y() - scaled.height() / 2,
                  scaled.width(), scaled.height());
}

void LoopingVideoView::setPlayerFactory(PlayerFactory factory) {
    factorySlot() = std::move(factory);
}

LoopingVideoView::LoopingVideoView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LoopingVideoView::makePlayerOnce() {
    if (m_player) {
        return;
    }
    m_player = makePlayer();
    connect(m_player.get(), &LoopPlayer::frameReady, this, [this](const QImage& frame) {
        if (m_playing) {
            m_frame = frame;
            update();
        }
    });
    connect(m_player.get(), &LoopPlayer::failed, this, [this] {
        m_frame = QImage();
        update();
    });
}

LoopingVideoView::~LoopingVideoView() {
    if (m_player) {
        m_player->stop();
    }
}

void LoopingVideoView::setUrl(const QUrl& url) {
    if (url == m_url) {
        return;
    }
    m_url = url;
    m_frame = QImage();
    // Cleared before start(), which returns early while it is set and would leave the new address
    // unloaded.
    m_playing = false;
    if (m_player) {
        m_player->stop();
    }
    if (isVisible()) {
        start();
    }
    update();
}

void LoopingVideoView::setVeil(const QColor& veil) {
    if (veil != m_veil) {
        m_veil = veil;
        update();
    }
}

void LoopingVideoView::start() {
    if (m_url.isEmpty() || m_playing) {
        return;
    }
    // Set before load(), so that a frame delivered during that call is not dropped.
    m_playing = true;
    makePlayerOnce();
    m_player->load(m_url);
}

void LoopingVideoView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    start();
}

void LoopingVideoView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // m_frame is kept, so showing the view again paints the last frame until a new one comes.
    m_playing = false;
    if (m_player) {
        m_player->stop();
    }
}

void LoopingVideoView::paintEvent(QPaintEvent*) {
    if (m_frame.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(aspectFillRect(m_frame.size(), rect()), m_frame);
    if (m_veil.alpha() > 0) {
        painter.fillRect(rect(), m_veil);
    }
}
