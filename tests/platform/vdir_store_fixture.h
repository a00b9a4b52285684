#pragma once

#include "foundation/app_time_zone.h"
#include "platform/vdir_calendar_store.h"
#include "support/settable_clock.h"
#include "support/source_tree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A real store in a temporary folder, the application time zone fixed to Tokyo and a fixed clock.
class VdirStoreTest : public ::testing::Test {
protected:
    VdirStoreTest() { setAppTimeZone(QStringLiteral("Asia/Tokyo")); }

    [[nodiscard]] QString root() const { return m_dir.path() + QStringLiteral("/calendars"); }

    VdirCalendarStore& store() { return *m_store; }

    // A restart: a new store object over the same folder.
    void reopen() { m_store = std::make_unique<VdirCalendarStore>(root()); }

    // Grants access and returns the default calendar's identifier.
    QString grantedCalendar() {
        EXPECT_TRUE(store().requestEventAccess());
        const QList<StoreCalendar> calendars = store().eventCalendars();
        EXPECT_EQ(calendars.size(), 1);
        return calendars.isEmpty() ? QString() : calendars.first().id;
    }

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
    std::unique_ptr<VdirCalendarStore> m_store = std::make_unique<VdirCalendarStore>(root());
};
