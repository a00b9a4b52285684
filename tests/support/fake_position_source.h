#pragma once

#include <QGeoPositionInfoSource>
#include <QTimer>

#include <memory>
#include <optional>

// A position source that answers a request as scripted: a fix, an error, or nothing, after a delay.
class FakePositionSource final : public QGeoPositionInfoSource {
public:
    struct Script {
        enum class Answer { fix, error, silence };
        Answer answer = Answer::fix;
        double latitude = 0;
        double longitude = 0;
        int delayMs = 0;
    };

    // Counts what every source made from one script did.
    struct Log {
        int sourcesMade = 0;
        int requests = 0;
        int stops = 0;
        int answers = 0;      // scripted answers given
        int sourcesGone = 0;  // sources destroyed (their pending answers with them)
    };

    FakePositionSource(Script script, std::shared_ptr<Log> log, QObject* parent)
        : QGeoPositionInfoSource(parent), m_script(script), m_log(std::move(log)) {
        ++m_log->sourcesMade;
    }
    ~FakePositionSource() override { ++m_log->sourcesGone; }

    QGeoPositionInfo lastKnownPosition(bool = false) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return m_error; }
    void startUpdates() override {}
    void stopUpdates() override { ++m_log->stops; }
    void requestUpdate(int = 0) override {
        ++m_log->requests;
        if (m_script.answer == Script::Answer::silence && m_script.delayMs <= 0) {
            return;  // never answers
        }
        QTimer::singleShot(m_script.delayMs, this, [this] {
            if (m_script.answer == Script::Answer::error) {
                m_error = AccessError;
                ++m_log->answers;
                Q_EMIT errorOccurred(AccessError);
                return;
            }
            // A fix, also one that comes after a silence of `delayMs`.
            ++m_log->answers;
            Q_EMIT positionUpdated(QGeoPositionInfo(QGeoCoordinate(m_script.latitude, m_script.longitude),
                                                    QDateTime::currentDateTimeUtc()));
        });
    }

    // A factory for the locator that makes sources with this script.
    static auto factory(Script script, std::shared_ptr<Log> log) {
        return [script, log](QObject* parent) -> QGeoPositionInfoSource* {
            return new FakePositionSource(script, log, parent);
        };
    }

private:
    Script m_script;
    std::shared_ptr<Log> m_log;
    Error m_error = NoError;
};
