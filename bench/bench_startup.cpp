// Whole starts of the application with a local calendar of three sizes: 10 events, 5,000 events (a tenth
// of them repeating, over four years) and 50,000 events (500 repeating, over two years), each in a
// throwaway home with the local calendars shown, the application started in a process of its own on the
// offscreen platform. Prints (a) the time from launch until the month view
// first paints events, (b) the CPU time the process uses in the 10 seconds after that with no input,
// (c) its peak resident memory. On a busy machine the CPU time the application used until (a) tells
// more than the wall time. The first paint may show the shown month's events before the rest of the
// loaded window is read, so it also prints when the whole window was loaded and the CPU time of the
// 10 seconds after that.
//
// Goals on a two-core machine (taskset -c 0,1): with 5,000 events the first paint with events under 0.5 s
// and the whole window loaded under 1 s; with 50,000 loaded under 2 s; peak resident memory with 10 events
// under 60 MB.
//
// Each size is started twice: first with no digests of the store's files kept (as after the store was
// written, or the cache folder emptied), then again, when the first start's digests spare the parsing.
//
// Run without arguments, or with a folder under which each size's home ("10", "5000", "50000") is kept
// instead of a throwaway one: filled at the first run and kept, so that later runs skip the filling and a
// profiler can run the application step alone (this program with "--app" and HOME, XDG_DATA_HOME,
// XDG_CONFIG_HOME and XDG_CACHE_HOME set as here). A second argument picks one size. The
// started process is this program again with "--app", which starts the application as its entry does
// and reports on its standard output.
#include "app/daymosaic_app.h"
#include "foundation/app_paths.h"
#include "foundation/app_time_zone.h"
#include "foundation/locale_settings.h"
#include "foundation/preferences_migration.h"
#include "platform/preferences_store.h"
#include "platform/vdir_calendar_store.h"
#include "state/app_state.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <random>

#include <sys/resource.h>

namespace {

struct StoreSize {
    int singleEvents;
    int series;
    int spreadDays;  // the single events lie in this many days,
    int daysBefore;  // the first this many days before today
};
constexpr StoreSize kStoreSizes[] = {{9, 1, 60, 30}, {4500, 500, 1460, 1000}, {49500, 500, 730, 365}};
constexpr int kIdleMs = 10000;
const char* const kAppArgument = "--app";
const char* const kMonthViewName = "monthView";

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The store filled as a user of a few years would have it: single events around today, weekly, monthly
// and yearly series, written through the store itself.
void fillStore(const QString& root, const StoreSize& size) {
    VdirCalendarStore store(root);
    store.requestEventAccess();
    const QString calendar = store.eventCalendars().first().id;
    const QTimeZone zone = appTimeZone();
    const QDate today = QDate::currentDate();
    std::mt19937 random(20241213);
    const auto at = [&zone](const QDate& day, int hour, int minute) {
        return QDateTime(day, QTime(hour, minute), zone).toUTC();
    };
    for (int i = 0; i < size.singleEvents; ++i) {
        const QDate day = today.addDays(int(random() % size.spreadDays) - size.daysBefore);
        StoreEventDraft draft;
        draft.title = QStringLiteral("予定 %1").arg(i);
        draft.location = QStringLiteral("Room %1").arg(i % 17);
        draft.isAllDay = i % 10 == 0;
        draft.start = at(day, 8 + int(random() % 10), int(random() % 4) * 15);
        draft.end = draft.isAllDay ? draft.start : draft.start.addSecs(3600);
        draft.alarmOffsetsSeconds = QList<qint64>{-600};
        store.createEvent(calendar, draft);
    }
    const char* const rules[] = {"FREQ=WEEKLY;BYDAY=MO,TH", "FREQ=WEEKLY;COUNT=300", "FREQ=MONTHLY;BYDAY=2TU",
                                 "FREQ=DAILY;COUNT=200", "FREQ=YEARLY"};
    // The series as another vdir tool writes them: one file each, times in UTC.
    const QString folder = root + QLatin1Char('/') + calendar;
    for (int i = 0; i < size.series; ++i) {
        const QDateTime start = at(today.addDays(-int(random() % 2000)), 9 + i % 8, 0);
        const QByteArray stamp = start.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
        const QByteArray end =
            start.addSecs(3600).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
        QFile file(folder + QStringLiteral("/series-%1.ics").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\nUID:series-" +
                   QByteArray::number(i) + "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:" + stamp +
                   "\r\nDTEND:" + end + "\r\nRRULE:" + rules[i % 5] + "\r\nSUMMARY:Series " +
                   QByteArray::number(i) + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    }
}

// The application as its entry starts it, watched for the month view's first paint with events.
int runApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("daymosaic"));
    LocaleSettings::shared();
    PreferencesMigration().run();
    DaymosaicApp daymosaic(false);

    struct PaintWatch final : QObject {
        DaymosaicApp* daymosaic = nullptr;
        bool seen = false;
        bool loaded = false;
        int windowsLeft = 2;  // the 10 s after the first paint and the 10 s after the whole load
        double cpuAtPaint = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (!seen && event->type() == QEvent::Paint &&
                watched->objectName() == QLatin1String(kMonthViewName) &&
                !daymosaic->state().events->isEmpty()) {
                seen = true;
                cpuAtPaint = cpuSeconds();
                std::printf("painted %lld\npaint-cpu %.3f\n",
                            static_cast<long long>(daymosaic->state().events->size()), cpuAtPaint);
                std::fflush(stdout);
                QTimer::singleShot(kIdleMs, qApp, [this] {
                    std::printf("idle-cpu %.3f\n", cpuSeconds() - cpuAtPaint);
                    windowDone();
                });
                checkLoaded();
            }
            return false;
        }
        // The whole window is loaded once the loader has a key for it and no longer runs.
        void checkLoaded() {
            const AppState& state = daymosaic->state();
            if (loaded || !seen || !state.loadedWindowKey || state.isLoading.value()) {
                return;
            }
            loaded = true;
            const double cpuAtLoad = cpuSeconds();
            std::printf("loaded %lld\nloaded-cpu %.3f\n", static_cast<long long>(state.events->size()),
                        cpuAtLoad);
            std::fflush(stdout);
            QTimer::singleShot(kIdleMs, qApp, [this, cpuAtLoad] {
                std::printf("loaded-idle-cpu %.3f\n", cpuSeconds() - cpuAtLoad);
                windowDone();
            });
        }
        void windowDone() {
            if (--windowsLeft == 0) {
                std::printf("peak-rss %.1f\n", peakResidentMegabytes());
                std::fflush(stdout);
                QCoreApplication::quit();
            }
        }
    } watch;
    watch.daymosaic = &daymosaic;
    app.installEventFilter(&watch);
    QObject::connect(&daymosaic.state(), &AppState::statusChanged, &watch, [&watch] { watch.checkLoaded(); });
    daymosaic.showMainWindow();
    // Give up after a minute: a start that never shows events is a result too.
    QTimer::singleShot(60000, &app, [] {
        std::printf("no paint with events within 60 s\n");
        QCoreApplication::exit(1);
    });
    return QApplication::exec();
}

QString lineValue(const QByteArray& output, const QByteArray& key) {
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith(key + ' ')) {
            return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
        }
    }
    return {};
}

// One start of the application in `environment`, reported under `label`.
int launch(const QString& program, const QProcessEnvironment& environment, const char* label) {
    std::printf("-- %s\n", label);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QByteArray output;
    qint64 paintedMs = -1;
    qint64 loadedMs = -1;
    QElapsedTimer launch;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        output += process.readAllStandardOutput();
        if (paintedMs < 0 && output.contains("paint-cpu ")) {
            paintedMs = launch.elapsed();
        }
        if (loadedMs < 0 && output.contains("loaded-cpu ")) {
            loadedMs = launch.elapsed();
        }
    });
    launch.start();
    process.start(program, {QString::fromLatin1(kAppArgument)});
    if (!process.waitForStarted(30000)) {
        std::printf("the application did not start\n");
        return 1;
    }
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    loop.exec();
    output += process.readAllStandardOutput();
    if (paintedMs < 0) {
        std::printf("%s", output.constData());
        return 1;
    }
    std::printf("(a) launch to the month view's first paint with events: %lld ms (%s events loaded)\n",
                static_cast<long long>(paintedMs), qPrintable(lineValue(output, "painted")));
    std::printf("    CPU time of the application until then:              %s s\n",
                qPrintable(lineValue(output, "paint-cpu")));
    std::printf("(b) CPU time in the %d s after it, no input:            %s s\n", kIdleMs / 1000,
                qPrintable(lineValue(output, "idle-cpu")));
    std::printf("    the whole window loaded at:                          %lld ms (%s events), CPU %s s\n",
                static_cast<long long>(loadedMs), qPrintable(lineValue(output, "loaded")),
                qPrintable(lineValue(output, "loaded-cpu")));
    std::printf("    CPU time in the %d s after that:                      %s s\n", kIdleMs / 1000,
                qPrintable(lineValue(output, "loaded-idle-cpu")));
    std::printf("(c) peak resident memory:                                 %s MB\n",
                qPrintable(lineValue(output, "peak-rss")));
    return process.exitCode();
}

// The first start after the store was written (or after the digests of its files were removed) parses
// every file; the next one parses only the files changed since.
int measure(const QString& program, const QString& givenHome, const StoreSize& size) {
    QTemporaryDir temporaryHome;
    const QString home = givenHome.isEmpty() ? temporaryHome.path() : QDir(givenHome).absolutePath();
    std::printf("\n== %d events ==\n", size.singleEvents + size.series);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    for (const QString& name : {QStringLiteral("HOME"), QStringLiteral("XDG_DATA_HOME"),
                                QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_CACHE_HOME")}) {
        qputenv(name.toUtf8().constData(), environment.value(name).toUtf8());
    }
    {
        JsonFilePreferencesStore preferences(JsonFilePreferencesStore::defaultFilePath());
        preferences.setValue(QStringLiteral("showSystemCalendars"), true);
    }
    if (!QFileInfo::exists(VdirCalendarStore::defaultRootPath())) {
        QElapsedTimer filling;
        filling.start();
        fillStore(VdirCalendarStore::defaultRootPath(), size);
        std::printf("store of %d events (%d repeating) written in %.1f s\n", size.singleEvents + size.series,
                    size.series, double(filling.elapsed()) / 1000);
    }
    QDir(AppPaths::cacheDirectory()).removeRecursively();
    const int first = launch(program, environment, "first start: every file parsed");
    const int next = launch(program, environment, "next start: the files' digests kept by the one before");
    return first != 0 ? first : next;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], kAppArgument) == 0) {
        return runApplication(argc, argv);
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("daymosaic"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int only = argc > 2 ? QByteArray(argv[2]).toInt() : 0;
    int failures = 0;
    for (const StoreSize& size : kStoreSizes) {
        const int events = size.singleEvents + size.series;
        if (only != 0 && only != events) {
            continue;
        }
        const QString home = folder.isEmpty() ? QString() : QDir(folder).filePath(QString::number(events));
        failures += measure(QCoreApplication::applicationFilePath(), home, size) != 0;
    }
    return failures == 0 ? 0 : 1;
}
