#pragma once

#include "views/background/looping_video_view.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QUrl>

// Stands in for the media player of every LoopingVideoView made while it lives: records what is loaded
// and stopped, and shows frames of one colour when the test says so.
class FakeLoopPlayers {
public:
    class Player final : public LoopPlayer {
    public:
        explicit Player(FakeLoopPlayers& owner) : m_owner(owner) {}
        void load(const QUrl& url) override { m_owner.loads.append(url); }
        void stop() override { ++m_owner.stops; }
        void showFrame(const QColor& color) {
            QImage frame(32, 18, QImage::Format_RGB32);
            frame.fill(color);
            Q_EMIT frameReady(frame);
        }
        void fail() { Q_EMIT failed(); }

    private:
        FakeLoopPlayers& m_owner;
    };

    FakeLoopPlayers() {
        LoopingVideoView::setPlayerFactory([this] {
            auto player = std::make_unique<Player>(*this);
            players.append(player.get());
            return player;
        });
    }
    ~FakeLoopPlayers() { LoopingVideoView::setPlayerFactory({}); }
    FakeLoopPlayers(const FakeLoopPlayers&) = delete;
    FakeLoopPlayers& operator=(const FakeLoopPlayers&) = delete;

    QList<QPointer<Player>> players;
    QList<QUrl> loads;
    int stops = 0;
};
