#include "engines/video/media_loop_player.h"

#include "engines/video/video_frame_copy.h"

#include <QFutureWatcher>
#include <QMediaPlayer>
#include <QThreadPool>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <utility>

namespace {

// Qt Multimedia: no audio output is attached, so nothing is ever heard. The sink and the player (and
// with them the media back end, its device scan and the sound server connection) are made on the first
// load, so a window that never shows a video never starts them.
//
// The back end hands each frame over by waiting at most 300 ms for the GUI thread to take it, and fails
// the whole stream when it waits longer. Turning a frame into an image can take that long (the first
// conversion sets up a graphics context; a large frame under load), so the hand-over only copies the
// frame and the conversion runs on a thread of its own, the newest frame waiting while one converts.
// The copy is also what makes keeping a frame safe: Qt 6.4's GStreamer back end releases the frames it
// has handed out when the stream stops, and a kept frame of its own then points at freed memory.
class MediaLoopPlayer final : public LoopPlayer {
public:
    MediaLoopPlayer() {
        // One thread, kept while the player lives, keeps one graphics context.
        m_conversions.setMaxThreadCount(1);
        m_conversions.setExpiryTimeout(-1);
        connect(&m_converted, &QFutureWatcher<QImage>::finished, this, [this] {
            // A finished notice can still be queued when the next conversion has begun: only ours counts.
            if (!m_converting) {
                return;
            }
            m_converting = false;
            const QImage image = m_converted.result();
            if (m_running && m_convertingGeneration == m_generation && !image.isNull()) {
                Q_EMIT frameReady(image);
            }
            convertWaitingFrame();
        });
    }
    ~MediaLoopPlayer() override {
        m_player.reset();
        m_conversions.waitForDone();
    }

    void load(const QUrl& url) override {
        QMediaPlayer& player = mediaPlayer();
        m_running = true;
        player.setSource(url);
        player.play();
    }
    void stop() override {
        m_running = false;
        ++m_generation;  // a frame still converting belongs to what played before
        m_waiting = QVideoFrame();
        if (m_player) {
            m_player->stop();
        }
    }

private:
    QMediaPlayer& mediaPlayer() {
        if (m_player) {
            return *m_player;
        }
        m_sink = std::make_unique<QVideoSink>();
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setVideoSink(m_sink.get());
        m_player->setLoops(QMediaPlayer::Infinite);
        connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            if (!m_running || !frame.isValid()) {
                return;
            }
            m_waiting = copyVideoFrame(frame);
            convertWaitingFrame();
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

    void convertWaitingFrame() {
        if (!m_waiting.isValid() || m_converting) {
            return;
        }
        m_converting = true;
        QVideoFrame frame = std::exchange(m_waiting, QVideoFrame());
        m_convertingGeneration = m_generation;
        m_converted.setFuture(QtConcurrent::run(&m_conversions, [frame] { return frame.toImage(); }));
    }

    QThreadPool m_conversions;
    std::unique_ptr<QVideoSink> m_sink;  // declared before the player, so the player goes first
    std::unique_ptr<QMediaPlayer> m_player;
    QFutureWatcher<QImage> m_converted;
    QVideoFrame m_waiting;  // our own copy, never the back end's frame
    bool m_running = false;
    bool m_converting = false;  // set from the start of a conversion until its finished notice
    quint64 m_generation = 0;
    quint64 m_convertingGeneration = 0;
};

}  // namespace

std::unique_ptr<LoopPlayer> makeMediaLoopPlayer() {
    return std::make_unique<MediaLoopPlayer>();
}
