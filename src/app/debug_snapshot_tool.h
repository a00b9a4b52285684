#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class AppState;
class QTimer;

// The delays after a theme, an edit and a date request before the window list or picture, and the poll.
struct DebugSnapshotDelays {
    std::chrono::milliseconds theme{1000};
    std::chrono::milliseconds edit{1200};
    std::chrono::milliseconds date{800};
    std::chrono::milliseconds poll{2000};
};

// The two timing runs; the application's are those of the view benchmarks.
struct DebugSnapshotBenchmarks {
    std::function<void(AppState&)> offscreen;
    std::function<void(AppState&)> live;
};

// A developer's remote control, off unless the hidden setting "debugSnapshot" is on: every 2 seconds it
// looks for "snapshot.request" in the data folder, deletes it and carries out its one command (a window
// picture, the window list, a theme, an event in the editor, a date, a benchmark). Results go to the
// sync log. A request counts only as a regular file of this user of at most 4 KiB; any other stays and is
// logged once per start.
class DebugSnapshotTool final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kMaxRequestBytes = 4096;

    using Delays = DebugSnapshotDelays;
    using Benchmarks = DebugSnapshotBenchmarks;

    explicit DebugSnapshotTool(Benchmarks benchmarks, Delays delays = {}, QObject* parent = nullptr);

    // Remembers the state (every start-up run does) and starts polling when the setting is on and polling
    // has not started yet.
    void start(AppState& state);
    [[nodiscard]] bool isPolling() const { return m_timer != nullptr; }

    // One poll. Skipped while a request is still being carried out (a benchmark turns the event loop).
    void runSnapshotRequest();

    // "yyyy-MM-dd" as the start of that day in the application time zone.
    [[nodiscard]] static std::optional<QDateTime> parseSnapshotDate(const QString& text);

private:
    void carryOut(const QString& request);
    // Whether the request file may be read: a regular file of this user, small enough.
    bool isAcceptable(const QString& path);

    Benchmarks m_benchmarks;
    Delays m_delays;
    QPointer<AppState> m_state;
    QTimer* m_timer = nullptr;
    bool m_busy = false;
    bool m_refusalLogged = false;
};
