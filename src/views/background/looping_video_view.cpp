#include "views/background/looping_video_view.h"

#include <QMediaPlayer>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cstring>
#include <memory>

namespace {

// The first conversion of a frame to an image sets up the thread's graphics context for the colour
// conversion, which takes from a few hundred milliseconds to a second. The media back end hands each
// frame over by waiting at most 300 ms for the GUI thread to take it and fails the whole stream when the
// first one takes longer, so that set-up is done here, before anything plays.
void prepareFrameConversion() {
    QVideoFrame frame(QVideoFrameFormat(QSize(16, 16), QVideoFrameFormat::Format_YUV420P));
    if (frame.map(QVideoFrame::WriteOnly)) {
        std::memset(frame.bits(0), 0, static_cast<size_t>(frame.mappedBytes(0)));
        frame.unmap();
    }
    (void)frame.toImage();
}

// Qt Multimedia: no audio output is attached, so nothing is ever heard. The sink and the player (and
// with them the media back end, its device scan and the sound server connection) are made on the first
// load, so a window that never shows a video never starts them.
// A frame is turned into an image while the sink hands it over and never kept: Qt 6.4's GStreamer back
// end releases frames it has handed out when the stream stops, and a kept copy then points at freed
// memory.
class MediaLoopPlayer final : public LoopPlayer {
public:
    void load(const QUrl& url) override {
        QMediaPlayer& player = mediaPlayer();
        player.setSource(url);
        player.play();
    }
    void stop() override {
        if (m_player) {
            m_player->stop();
        }
    }

private:
    QMediaPlayer& mediaPlayer() {
        if (m_player) {
            return *m_player;
        }
        prepareFrameConversion();
        m_sink = std::make_unique<QVideoSink>();
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setVideoSink(m_sink.get());
        m_player->setLoops(QMediaPlayer::Infinite);
        connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            if (frame.isValid()) {
                Q_EMIT frameReady(frame.toImage());
            }
        });
        connect(m_player.get(), &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
            if (error != QMediaPlayer::NoError) {
                Q_EMIT failed();
            }
        });
        connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) {
                    if (status == QMediaPlayer::InvalidMedia) {
                        Q_EMIT failed();
                    }
                });
        return *m_player;
    }

    std::unique_ptr<QVideoSink> m_sink;  // declared before the player, so the player goes first
    std::unique_ptr<QMediaPlayer> m_player;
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
