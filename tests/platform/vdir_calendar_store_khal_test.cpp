// Another vdir tool reads what the store writes: Debian's khal lists our events.
#include "platform/vdir_calendar_store.h"
#include "support/patience.h"
#include "vdir_store_fixture.h"

#include <QProcess>
#include <QStandardPaths>

namespace vdir_calendar_store_khal_test {

namespace {

TEST_F(VdirStoreTest, KhalListsWhatWeWrite) {
    const QString khal = QStandardPaths::findExecutable(QStringLiteral("khal"));
    if (khal.isEmpty()) {
        GTEST_SKIP() << "khal is not installed (scripts/setup installs it)";
    }
    const QString calendarId = grantedCalendar();
    StoreEventDraft timed;
    timed.title = QStringLiteral("歯医者");
    timed.start = tokyo(2024, 3, 5, 10);
    timed.end = tokyo(2024, 3, 5, 11);
    store().createEvent(calendarId, timed);
    StoreEventDraft allDay;
    allDay.title = QStringLiteral("旅行");
    allDay.start = tokyo(2024, 3, 7);
    allDay.end = tokyo(2024, 3, 8);
    allDay.isAllDay = true;
    store().createEvent(calendarId, allDay);
    // A split series: both halves must be readable.
    putFile(calendarId, QStringLiteral("weekly.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:weekly\r\n"
            "DTSTART;TZID=Asia/Tokyo:20240304T090000\r\nDTEND;TZID=Asia/Tokyo:20240304T093000\r\n"
            "RRULE:FREQ=WEEKLY;COUNT=4\r\nSUMMARY:朝会\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    QList<StoreEvent> weekly = eventsIn(calendarId, tokyo(2024, 3, 11), tokyo(2024, 3, 12));
    ASSERT_EQ(weekly.size(), 1);
    StoreEventDraft renamed;
    renamed.title = QStringLiteral("新しい朝会");
    renamed.start = weekly.first().start;
    renamed.end = weekly.first().end;
    store().updateEvent(weekly.first().id, renamed, StoreSpan::futureEvents);

    const QString config = m_dir.path() + QStringLiteral("/khal.conf");
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        QStringLiteral("[calendars]\n[[local]]\npath = %1\ntype = calendar\n"
                       "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                       "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                       "default_timezone = Asia/Tokyo\nlocal_timezone = Asia/Tokyo\n"
                       "[sqlite]\npath = %2\n")
            .arg(root() + QLatin1Char('/') + calendarId, m_dir.path() + QStringLiteral("/khal.db"))
            .toUtf8());
    file.close();

    QProcess process;
    process.start(khal, {QStringLiteral("-c"), config, QStringLiteral("list"), QStringLiteral("--format"),
                         QStringLiteral("{start} {title}"), QStringLiteral("--day-format"), QString(),
                         QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")});
    ASSERT_TRUE(process.waitForFinished(kTestPatienceMs));
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("2024-03-05 10:00 歯医者"))) << output.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("2024-03-07 旅行"))) << output.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("2024-03-04 09:00 朝会"))) << output.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("2024-03-11 09:00 新しい朝会"))) << output.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("2024-03-25 09:00 新しい朝会"))) << output.toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("朝会")).size(), 4) << output.toStdString();
}

}  // namespace

}  // namespace vdir_calendar_store_khal_test
