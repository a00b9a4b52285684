#include "platform/position_locator.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QGeoPositionInfoSource>
#include <QObject>
#include <QTimer>

#include <vector>

namespace {

// The requests still waiting. When the application object goes, each is answered with nothing, so that
// no caller stays suspended past the end of the process.
std::vector<std::weak_ptr<PositionLocator::Request>>& waitingRequests() {
    static std::vector<std::weak_ptr<PositionLocator::Request>> requests;
    return requests;
}

void answerWaitingRequests();

void keepTrackOf(const std::shared_ptr<PositionLocator::Request>& request) {
    static const bool registered = [] {
        qAddPostRoutine(answerWaitingRequests);
        return true;
    }();
    Q_UNUSED(registered);
    std::vector<std::weak_ptr<PositionLocator::Request>>& requests = waitingRequests();
    std::erase_if(requests,
                  [](const std::weak_ptr<PositionLocator::Request>& known) { return known.expired(); });
    requests.push_back(request);
}

}  // namespace

// One request: answered once, by the first of a fix, an error of the source, or the end of the wait.
// It lives as long as anyone awaits it, also when the locator has gone meanwhile.
class PositionLocator::Request final : public QObject {
    Q_OBJECT

public:
    void start(const SourceFactory& makeSource, std::chrono::milliseconds wait) {
        QGeoPositionInfoSource* source = makeSource ? makeSource(this) : nullptr;
        if (!source) {
            answer(std::nullopt);
            return;
        }
        m_source = source;
        connect(source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo& info) {
            if (!info.isValid() || !info.coordinate().isValid()) {
                answer(std::nullopt);
                return;
            }
            answer(Coordinate{info.coordinate().latitude(), info.coordinate().longitude()});
        });
        connect(source, &QGeoPositionInfoSource::errorOccurred, this, [this] { answer(std::nullopt); });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(std::nullopt); });
        m_timer.start(wait);
        source->requestUpdate(int(wait.count()));
    }

    [[nodiscard]] bool isAnswered() const { return m_answered; }

    void answer(std::optional<Coordinate> coordinate) {
        if (m_answered) {
            return;  // a late fix after the wait, or an error after a fix
        }
        m_answered = true;
        m_coordinate = coordinate;
        m_timer.stop();
        if (m_source) {
            m_source->stopUpdates();
            m_source->deleteLater();
            m_source = nullptr;
        }
        Q_EMIT answered();
    }
    [[nodiscard]] std::optional<Coordinate> coordinate() const { return m_coordinate; }

Q_SIGNALS:
    void answered();

private:
    bool m_answered = false;
    std::optional<Coordinate> m_coordinate;
    QGeoPositionInfoSource* m_source = nullptr;
    QTimer m_timer;
};

namespace {

void answerWaitingRequests() {
    const std::vector<std::weak_ptr<PositionLocator::Request>> requests = std::move(waitingRequests());
    waitingRequests().clear();
    for (const std::weak_ptr<PositionLocator::Request>& weak : requests) {
        if (const std::shared_ptr<PositionLocator::Request> request = weak.lock()) {
            request->answer(std::nullopt);
        }
    }
}

}  // namespace

PositionLocator::PositionLocator(SourceFactory makeSource, std::chrono::milliseconds wait)
    : m_makeSource(std::move(makeSource)), m_wait(wait) {}

PositionLocator::~PositionLocator() = default;

PositionLocator::SourceFactory PositionLocator::defaultSourceFactory() {
    return [](QObject* parent) -> QGeoPositionInfoSource* {
        QGeoPositionInfoSource* source = QGeoPositionInfoSource::createDefaultSource(
            QVariantMap{{QStringLiteral("desktopId"), QStringLiteral("daymosaic")}}, parent);
        if (source) {
            source->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);
        }
        return source;
    };
}

QCoro::Task<std::optional<Coordinate>> PositionLocator::current() {
    std::shared_ptr<Request> request = m_pending;
    if (!request || request->isAnswered()) {
        request = std::make_shared<Request>();
        m_pending = request;
        keepTrackOf(request);
        request->start(m_makeSource, m_wait);
    }
    // From here on only the request is touched: the locator may go while it waits.
    if (!request->isAnswered()) {
        co_await qCoro(request.get(), &Request::answered);
    }
    co_return request->coordinate();
}

#include "position_locator.moc"
