#pragma once

#include "foundation/app_time_zone.h"
#include "platform/vdir_calendar_store.h"
#include "support/settable_clock.h"
#include "support/source_tree.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <sys/stat.h>

// The file system's clock and stamps as a test plays them. Reads start `readDelayNs` after the real time
// (by default long after, so that files just written count as read well after their change), or at `now`
// when that is set; files named in `shownTimes` show those modification and change times, as a file
// system of coarse stamps shows a file written twice within one step; `stepNs`, when set, is the step of
// the folder's file system.
class PlayedStamps final : public FileStamps {
public:
    struct Times {
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
    };
    qint64 readDelayNs = 60'000'000'000;
    std::optional<qint64> now;
    std::optional<qint64> stepNs;
    QHash<QByteArray, Times> shownTimes;

    bool status(int folderFd, const char* name, struct stat& status) const override {
        if (!FileStamps::status(folderFd, name, status)) {
            return false;
        }
        if (const auto shown = shownTimes.constFind(QByteArray(name)); shown != shownTimes.cend()) {
            status.st_mtim = timespecOf(shown->modifiedNs);
            status.st_ctim = timespecOf(shown->changedNs);
        }
        return true;
    }
    [[nodiscard]] qint64 nowNs() const override { return now ? *now : FileStamps::nowNs() + readDelayNs; }
    [[nodiscard]] qint64 folderStepNs(int folderFd) const override {
        return stepNs ? *stepNs : FileStamps::folderStepNs(folderFd);
    }

private:
    static timespec timespecOf(qint64 nanoseconds) {
        return timespec{time_t(nanoseconds / 1'000'000'000), long(nanoseconds % 1'000'000'000)};
    }
};

// A real store in a temporary folder, the application time zone fixed to Tokyo and a fixed clock.
class VdirStoreTest : public ::testing::Test {
protected:
    VdirStoreTest() { setAppTimeZone(QStringLiteral("Asia/Tokyo")); }

    [[nodiscard]] QString root() const { return m_dir.path() + QStringLiteral("/calendars"); }

    VdirCalendarStore& store() { return *m_store; }

    // A restart: a new store object over the same folder (its files' times played by `m_stamps` when set).
    void reopen() { m_store = std::make_unique<VdirCalendarStore>(root(), m_stamps); }

    // Grants access and returns the default calendar's identifier.
    QString grantedCalendar() {
        EXPECT_TRUE(store().requestEventAccess());
        const QList<StoreCalendar> calendars = store().eventCalendars();
        EXPECT_EQ(calendars.size(), 1);
        return calendars.isEmpty() ? QString() : calendars.first().id;
    }

    // A calendar folder as another tool makes it.
    void makeFolder(const QString& name) { ASSERT_TRUE(QDir().mkpath(root() + QLatin1Char('/') + name)); }

    // Puts a file into a collection as another tool would.
    void putFile(const QString& calendarId, const QString& fileName, const QByteArray& text) {
        QFile file(root() + QLatin1Char('/') + calendarId + QLatin1Char('/') + fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    void putFixture(const QString& calendarId, const QString& fixture) {
        QFile source(sourceTreePath(QStringLiteral("tests/platform/fixtures/")) + fixture);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << fixture.toStdString();
        putFile(calendarId, fixture, source.readAll());
    }

    [[nodiscard]] QByteArray fileText(const QString& calendarId, const QString& fileName) const {
        QFile file(root() + QLatin1Char('/') + calendarId + QLatin1Char('/') + fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    [[nodiscard]] QStringList icsFiles(const QString& calendarId) const {
        return QDir(root() + QLatin1Char('/') + calendarId).entryList({QStringLiteral("*.ics")}, QDir::Files);
    }

    // Tokyo wall time as an instant.
    static QDateTime tokyo(int year, int month, int day, int hour = 0, int minute = 0) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("Asia/Tokyo")).toUTC();
    }

    QList<StoreEvent> eventsIn(const QString& calendarId, const QDateTime& from, const QDateTime& to) {
        QList<StoreEvent> found = store().events({calendarId}, from, to);
        std::sort(found.begin(), found.end(),
                  [](const StoreEvent& a, const StoreEvent& b) { return a.start < b.start; });
        return found;
    }

    QTemporaryDir m_dir;
    SettableClock m_clock{QDateTime(QDate(2024, 3, 1), QTime(3, 0), Qt::UTC)};
    std::shared_ptr<PlayedStamps> m_stamps;  // none: the system's
    std::unique_ptr<VdirCalendarStore> m_store = std::make_unique<VdirCalendarStore>(root(), m_stamps);
};
