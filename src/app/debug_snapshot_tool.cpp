/*
 * Polls for a request file and turns its text into one command on the application state or its
 * windows. A timer set up by start() calls runSnapshotRequest(), which checks the file, reads and
 * deletes it, and hands the trimmed text to carryOut(). Theme, edit and date commands change the
 * state and return at once; a single-shot timer then takes the picture or logs the window list, so
 * that the views have time to follow.
 */
#include "app/debug_snapshot_tool.h"

#include "app/window_snapshots.h"
#include "foundation/date_formatting.h"
#include "foundation/sync_log.h"
#include "platform/preferences_store.h"
#include "state/app_state.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSettingKey = QStringLiteral("debugSnapshot");

}  // namespace

DebugSnapshotTool::DebugSnapshotTool(Benchmarks benchmarks, Delays delays, QObject* parent)
    : QObject(parent), m_benchmarks(std::move(benchmarks)), m_delays(delays) {}

// The state is stored before the setting is read, so a later start hands over its state even while
// the timer already runs.
void DebugSnapshotTool::start(AppState& state) {
    m_state = &state;
    const std::optional<QVariant> setting = state.preferences().value(kSettingKey);
    // Only a stored boolean counts: a text "true" leaves the tool off.
    const bool on = setting && setting->typeId() == QMetaType::Bool && setting->toBool();
    if (!on || m_timer) {
        return;
    }
    m_timer = new QTimer(this);
    m_timer->setInterval(m_delays.poll);
    connect(m_timer, &QTimer::timeout, this, &DebugSnapshotTool::runSnapshotRequest);
    m_timer->start();
    SyncLog::log(QStringLiteral("スナップショット待機を開始"));
}

// "2024-02-29" gives a day; "2024-02-30" passes the length test but is no valid date, and
// "2024-2-9" is too short.
std::optional<QDateTime> DebugSnapshotTool::parseSnapshotDate(const QString& text) {
    if (text.size() != 10) {
        return std::nullopt;
    }
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        return std::nullopt;
    }
    return AppCalendar::current().startOfDay(date);
}

bool DebugSnapshotTool::isAcceptable(const QString& path) {
    struct stat info {};
    // lstat() looks at a symbolic link itself, so a link is no regular file here. A missing file,
    // the usual case between requests, returns without a log line.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return false;
    }
    const bool acceptable =
        S_ISREG(info.st_mode) && info.st_uid == ::getuid() && info.st_size <= kMaxRequestBytes;
    if (!acceptable && !m_refusalLogged) {
        m_refusalLogged = true;
        SyncLog::log(
            QStringLiteral("スナップショット: "
                           "依頼ファイルを読まない（通常のファイルでない、所有者が違う、または大きすぎる）"));
    }
    return acceptable;
}

void DebugSnapshotTool::runSnapshotRequest() {
    if (m_busy) {
        return;
    }
    const QString path = WindowSnapshots::requestPath();
    if (!isAcceptable(path)) {
        return;
    }
    QString request;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.read(kMaxRequestBytes + 1);
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(bytes);
        if (!decoder.hasError()) {
            request = text.trimmed();
        }
        file.close();
    }
    // Deleted before the command runs, and also when it could not be read, so that the next poll
    // does not take it again.
    QFile::remove(path);
    m_busy = true;
    carryOut(request);
    m_busy = false;
}

// Text that matches no command, including the empty text left by a failed read or invalid UTF-8,
// ends in a plain picture of the window. So does "edit:" with an invalid date.
void DebugSnapshotTool::carryOut(const QString& request) {
    AppState* state = m_state;
    if (request == u"perf" || request == u"perflive") {
        if (state) {
            const auto& run = request == u"perf" ? m_benchmarks.offscreen : m_benchmarks.live;
            if (run) {
                run(*state);
            }
        }
        return;
    }
    if (request.startsWith(QLatin1String("window:"))) {
        WindowSnapshots::snapshotWindow(request.mid(7));
        return;
    }
    if (!state) {
        WindowSnapshots::snapshotWindow();
        return;
    }
    // The delayed steps may run after the state has gone, so they hold a guarded pointer.
    QPointer<AppState> guard(state);
    if (request.startsWith(QLatin1String("theme:"))) {
        state->themeId = request.mid(6);
        QTimer::singleShot(m_delays.theme, this, [guard] {
            WindowSnapshots::logWindowList(QStringLiteral("テーマ切替"), guard.data());
        });
        return;
    }
    if (request == u"appearance") {
        WindowSnapshots::logWindowList(QStringLiteral("確認"), state);
        return;
    }
    if (request.startsWith(QLatin1String("edit:"))) {
        if (const std::optional<QDateTime> day = parseSnapshotDate(request.mid(5))) {
            const QList<CalendarEvent> events = state->eventsOnDay(*day);
            if (events.isEmpty()) {
                SyncLog::log(QStringLiteral("スナップショット: ") + request +
                             QStringLiteral(" に予定が無い"));
                return;
            }
            state->editRequest = events.first();
            QTimer::singleShot(m_delays.edit, this, [] { WindowSnapshots::snapshotWindow(); });
            return;
        }
    }
    if (const std::optional<QDateTime> date = parseSnapshotDate(request)) {
        // The date shown before is put back after the picture; a theme request, in contrast,
        // leaves its theme in place.
        const QDateTime previous = state->anchorDate.value();
        state->anchorDate = *date;
        QTimer::singleShot(m_delays.date, this, [guard, previous] {
            WindowSnapshots::snapshotWindow();
            if (guard) {
                guard->anchorDate = previous;
            }
        });
        return;
    }
    WindowSnapshots::snapshotWindow();
}
