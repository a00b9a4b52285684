#include "views/background/looping_video_view.h"

#include <QMediaPlayer>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// Qt Multimedia: no audio output is attached, so nothing is ever heard.
class MediaLoopPlayer final : public LoopPlayer {
public:
    MediaLoopPlayer() {
        m_player.setVideoSink(&m_sink);
        m_player.setLoops(QMediaPlayer::Infinite);
        connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            if (frame.isValid()) {
                Q_EMIT frameReady(frame.toImage());
            }
        });
        connect(&m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
            if (error != QMediaPlayer::NoError) {
                Q_EMIT failed();
            }
        });
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::InvalidMedia) {
                Q_EMIT failed();
            }
        });
    }
    void load(const QUrl& url) override {
        m_player.setSource(url);
        m_player.play();
    }
    void stop() override { m_player.stop(); }

private:
    QMediaPlayer m_player;
    QVideoSink m_sink;
};

LoopingVideoView::PlayerFactory& factorySlot() {
    static LoopingVideoView::PlayerFactory factory;
    return factory;
}

}  // namespace

QRectF aspectFillRect(const QSizeF& source, const QRectF& target) {
    if (source.isEmpty() || target.isEmpty()) {
        return target;
    }
    const QSizeF scaled = source.scaled(target.size(), Qt::KeepAspectRatioByExpanding);
    return QRectF(target.center().x() - scaled.width() / 2, target.center().y() - scaled.height() / 2,
                  scaled.width(), scaled.height());
}

void LoopingVideoView::setPlayerFactory(PlayerFactory factory) {
    factorySlot() = std::move(factory);
}

LoopingVideoView::LoopingVideoView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_player = factorySlot() ? factorySlot()() : std::make_unique<MediaLoopPlayer>();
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
    m_player->stop();
}

void LoopingVideoView::setUrl(const QUrl& url) {
    if (url == m_url) {
        return;
    }
    m_url = url;
    m_frame = QImage();
    m_playing = false;
    m_player->stop();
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
    m_playing = true;
    m_player->load(m_url);
}

void LoopingVideoView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    start();
}

void LoopingVideoView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_playing = false;
    m_player->stop();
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
