// What the store digested of its files, kept between runs: a restart reads the same events without parsing
// unchanged files, and anything that makes the kept digests doubtful reads the files again.
#include "foundation/app_paths.h"
#include "platform/vdir_calendar_store.h"
#include "support/patience.h"
#include "vdir_store_fixture.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

#include <sys/resource.h>

namespace vdir_store_digests_test {

namespace {

// A zone of the file's own (no system zone has the name), so the digest keeps its definition.
const QByteArray kOwnZoneFile =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:Island Time\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
    "TZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
    "BEGIN:VEVENT\r\nUID:own-zone\r\nDTSTART;TZID=Island Time:20240305T100000\r\n"
    "DTEND;TZID=Island Time:20240305T113000\r\nRRULE:FREQ=WEEKLY;UNTIL=20240402T000000Z\r\n"
    "EXDATE;TZID=Island Time:20240312T100000\r\nRDATE;TZID=Island Time:20240307T090000\r\n"
    "SUMMARY:Digest check\r\nURL:https://example.org/x\r\n"
    "ORGANIZER;CN=Aiko:mailto:aiko@example.org\r\n"
    "ATTENDEE;CN=Ben;PARTSTAT=ACCEPTED;ROLE=OPT-PARTICIPANT:mailto:ben@example.org\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;RELATED=END:-PT5M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:own-zone\r\nRECURRENCE-ID;TZID=Island Time:20240319T100000\r\n"
    "DTSTART;TZID=Island Time:20240319T150000\r\nDTEND;TZID=Island Time:20240319T160000\r\n"
    "SUMMARY:Moved\r\nSEQUENCE:2\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:floating\r\nDTSTART:20240306T080000\r\nDURATION:PT45M\r\nSUMMARY:Floating\r\n"
    "BEGIN:VALARM\r\nACTION:NONE\r\nTRIGGER;VALUE=DATE-TIME:19760401T005545Z\r\nEND:VALARM\r\n"
    "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:days\r\nDTSTART;VALUE=DATE:20240308\r\n"
    "DTEND;VALUE=DATE:20240311\r\nSUMMARY:Trip\r\nSTATUS:CONFIRMED\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

const QByteArray kTodoFile =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VTODO\r\nUID:todo-1\r\nSUMMARY:Buy milk\r\n"
    "DUE:20240310T090000\r\nPRIORITY:3\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";

class VdirStoreDigestsTest : public VdirStoreTest {
protected:
    void SetUp() override {
        // The test home is shared by the tests of this process: only this test's digests are there.
        m_store.reset();
        QDir(AppPaths::cacheDirectory()).removeRecursively();
        // Reads start long after the files were written, unless a test plays their times.
        m_stamps = std::make_shared<PlayedStamps>();
        reopen();
        m_calendar = grantedCalendar();
        for (const QString& fixture :
             {QStringLiteral("exchange_pacific_standard_time.ics"),
              QStringLiteral("google_export_exdate.ics"), QStringLiteral("google_structured_location.ics"),
              QStringLiteral("rfc5545_alarms.ics"), QStringLiteral("rfc5545_recurrence_id.ics")}) {
            putFixture(m_calendar, fixture);
        }
        putFile(m_calendar, QStringLiteral("own-zone.ics"), kOwnZoneFile);
    }

    [[nodiscard]] QList<StoreEvent> everything() {
        QList<StoreEvent> found = store().events({m_calendar}, tokyo(1990, 1, 1), tokyo(2030, 1, 1));
        std::sort(found.begin(), found.end(), [](const StoreEvent& a, const StoreEvent& b) {
            return std::tie(a.start, a.id) < std::tie(b.start, b.id);
        });
        return found;
    }

    [[nodiscard]] static QStringList digestFiles() {
        QStringList found;
        QDirIterator files(AppPaths::cacheDirectory(), {QStringLiteral("*.digests")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            found.append(files.next());
        }
        return found;
    }

    // The digests of the store's one calendar, after the store ended.
    [[nodiscard]] QString digestFile() {
        m_store.reset();
        const QStringList files = digestFiles();
        EXPECT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
        return files.value(0);
    }

    // Rewrites a text in the kept digests (texts are kept as UTF-8) and their closing hash: what a restart
    // shows then tells whether the digests or the files were read.
    static void replaceInDigests(const QString& path, const QString& from, const QString& to) {
        constexpr auto kChecksum = QCryptographicHash::Blake2b_160;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll().chopped(QCryptographicHash::hashLength(kChecksum));
        const qsizetype at = bytes.indexOf(from.toUtf8());
        ASSERT_GE(at, 0);
        bytes.replace(at, from.toUtf8().size(), to.toUtf8());
        bytes += QCryptographicHash::hash(bytes, kChecksum);
        file.seek(0);
        file.write(bytes);
    }

    [[nodiscard]] static QStringList titlesOf(const QList<StoreEvent>& events) {
        QStringList titles;
        for (const StoreEvent& event : events) {
            titles.append(event.title.value_or(QString()));
        }
        titles.removeDuplicates();
        titles.sort();
        return titles;
    }

    // A file of one event on 5 March 2024.
    static QByteArray oneEvent(const QByteArray& uid, const QByteArray& summary) {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:" + uid +
               "\r\nDTSTART:20240305T010000Z\r\nDTEND:20240305T020000Z\r\nSUMMARY:" + summary +
               "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }

    // The most memory the process held at once so far.
    static double peakResidentMegabytes() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_maxrss) / 1024.0;
    }

    QString m_calendar;
};

TEST_F(VdirStoreDigestsTest, ARestartReadsTheSameEventsFromTheKeptDigests) {
    const QList<StoreEvent> parsed = everything();
    ASSERT_GT(parsed.size(), 20);
    ASSERT_TRUE(titlesOf(parsed).contains(QStringLiteral("Moved")));
    ASSERT_TRUE(std::any_of(parsed.cbegin(), parsed.cend(), [](const StoreEvent& event) {
        return event.alarms && event.alarms->value(0).marksNoAlerts;
    })) << "an event whose alerts were turned off";
    const QString digests = digestFile();
    EXPECT_EQ(QFileInfo(digests).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    reopen();
    EXPECT_EQ(everything(), parsed);

    // The digests, not the files, gave that: a text changed in them shows.
    m_store.reset();
    replaceInDigests(digests, QStringLiteral("Digest check"), QStringLiteral("Digest chec!"));
    reopen();
    EXPECT_TRUE(titlesOf(everything()).contains(QStringLiteral("Digest chec!")));
}

// A collection another program made without a kind file counts as a calendar until it is read: the list
// reads none of its files. The read that finds to-dos only tells the list to change; from the next start
// on, its kept digests name it a list before anything of it is read. The to-do lists themselves read it.
TEST_F(VdirStoreDigestsTest, ACollectionWithoutAKindFileIsAListOnceReadOrOnceItsDigestsSaySo) {
    const QString todos = QStringLiteral("todoman");
    makeFolder(todos);
    putFile(todos, QStringLiteral("milk.ics"), kTodoFile);
    const auto isCalendar = [this](const QString& id) {
        const QList<StoreCalendar> calendars = store().eventCalendars();
        return std::any_of(calendars.cbegin(), calendars.cend(),
                           [&id](const StoreCalendar& calendar) { return calendar.id == id; });
    };
    ASSERT_TRUE(isCalendar(todos)) << "not read yet";

    // Read by a load before anyone listens (as at a start), told as soon as someone does.
    EXPECT_TRUE(store().events({todos}, tokyo(2024, 1, 1), tokyo(2025, 1, 1)).isEmpty());
    QList<StoreChanges> told;
    store().watchChanges([&told](const StoreChanges& changes) { told.append(changes); });
    ASSERT_TRUE(QTest::qWaitFor([&told] { return !told.isEmpty(); }, kTestPatienceMs));
    EXPECT_TRUE(told.last().calendarListChanged);
    EXPECT_FALSE(isCalendar(todos));
    ASSERT_TRUE(isCalendar(m_calendar));

    m_store.reset();  // the digests are saved as the store ends
    ASSERT_EQ(digestFiles().size(), 1) << "the to-dos' (the other calendar was not read)";
    reopen();
    EXPECT_FALSE(isCalendar(todos)) << "its kept digests hold to-dos only";
    EXPECT_TRUE(isCalendar(m_calendar));

    // Without digests, the to-do lists read it: a list of another tool is one at once.
    m_store.reset();
    QDir(AppPaths::cacheDirectory()).removeRecursively();
    reopen();
    EXPECT_TRUE(isCalendar(todos));
    const QList<StoreReminderList> lists = store().reminderLists();
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists.first().id, todos);
    EXPECT_FALSE(isCalendar(todos)) << "read now";
}

TEST_F(VdirStoreDigestsTest, FilesChangedAddedOrRemovedWhileNotRunningAreReadAgain) {
    (void)everything();
    const QString digests = digestFile();
    // The same size, written again: only the file's times tell the change.
    QByteArray changed = kOwnZoneFile;
    changed.replace("Digest check", "Digest chock");
    putFile(m_calendar, QStringLiteral("own-zone.ics"), changed);
    ASSERT_TRUE(
        QFile::remove(root() + QLatin1Char('/') + m_calendar + QStringLiteral("/rfc5545_alarms.ics")));
    putFile(m_calendar, QStringLiteral("added.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:added\r\n"
            "DTSTART:20240305T010000Z\r\nDTEND:20240305T020000Z\r\nSUMMARY:Added\r\nEND:VEVENT\r\nEND:"
            "VCALENDAR\r\n");
    reopen();
    const QList<StoreEvent> restarted = everything();
    const QStringList titles = titlesOf(restarted);
    EXPECT_TRUE(titles.contains(QStringLiteral("Digest chock")));
    EXPECT_FALSE(titles.contains(QStringLiteral("Digest check")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Added")));
    // Exactly what parsing every file gives.
    m_store.reset();
    ASSERT_TRUE(QFile::remove(digests));
    reopen();
    EXPECT_EQ(restarted, everything());
}

TEST_F(VdirStoreDigestsTest, DamagedDigestsAreReadAsNoneAndWrittenAgain) {
    const QList<StoreEvent> parsed = everything();
    const QString digests = digestFile();
    QFile file(digests);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    QByteArray flipped = whole;
    for (qsizetype at = flipped.size() / 3; at < flipped.size(); at += 97) {
        flipped[at] = char(~flipped[at]);
    }
    const QList<QByteArray> damaged = {
        QByteArray(),   whole.left(10), whole.left(whole.size() / 2), whole.left(whole.size() - 1),
        whole + "tail", flipped};
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        reopen();
        EXPECT_EQ(everything(), parsed);
        m_store.reset();
        EXPECT_EQ(QFileInfo(digests).size(), whole.size()) << "written again whole";
    }
}

TEST_F(VdirStoreDigestsTest, DigestsOfAnotherTimeZoneAreNotUsed) {
    const QList<StoreEvent> inTokyo = everything();
    const QString digests = digestFile();
    setAppTimeZone(QStringLiteral("Europe/Berlin"));
    reopen();
    const QList<StoreEvent> inBerlin = everything();
    setAppTimeZone(QStringLiteral("Asia/Tokyo"));
    const auto floatingStart = [](const QList<StoreEvent>& events) {
        for (const StoreEvent& event : events) {
            if (event.title == QStringLiteral("Floating")) {
                return event.start.toUTC();
            }
        }
        return QDateTime();
    };
    EXPECT_EQ(floatingStart(inTokyo), QDateTime(QDate(2024, 3, 5), QTime(23, 0), Qt::UTC));
    EXPECT_EQ(floatingStart(inBerlin), QDateTime(QDate(2024, 3, 6), QTime(7, 0), Qt::UTC));
}

// What a read takes from a file counts for the file's times only when the read began at least one stamp
// step after the file's change: a write within the same step would leave the same times. Only such reads
// are kept for the next start.
TEST_F(VdirStoreDigestsTest, OnlyFilesReadAStampStepAfterTheirChangeAreKept) {
    (void)everything();  // the other files read first: each read below takes only the new one
    constexpr qint64 kMillisecond = 1'000'000;
    constexpr qint64 kChangedInASecond = 1'709'251'200'000'000'000 + 500 * kMillisecond;
    constexpr qint64 kChangedOnASecond = 1'709'251'200'000'000'000;
    struct Case {
        const char* what;
        qint64 changedNs;
        std::optional<qint64> folderStepNs;  // none: a file system of unknown step
        qint64 readAfterNs;
        bool kept;
    };
    const Case cases[] = {
        {"read as it changes, 4 ms stamps", kChangedInASecond, 4 * kMillisecond, 0, false},
        {"read 3 ms after, 4 ms stamps", kChangedInASecond, 4 * kMillisecond, 3 * kMillisecond, false},
        {"read 4 ms after, 4 ms stamps", kChangedInASecond, 4 * kMillisecond, 4 * kMillisecond, true},
        {"read 1.5 s after, stamps of whole seconds", kChangedOnASecond, 4 * kMillisecond,
         1500 * kMillisecond, false},
        {"read 2 s after, stamps of whole seconds", kChangedOnASecond, 4 * kMillisecond, 2000 * kMillisecond,
         true},
        {"read 1 s after, a file system of unknown step", kChangedInASecond, FileStamps::kUnknownStepNs,
         1000 * kMillisecond, false},
        {"read 2 s after, a file system of unknown step", kChangedInASecond, FileStamps::kUnknownStepNs,
         2000 * kMillisecond, true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray name = "fresh-" + QByteArray::number(++number) + ".ics";
        const QByteArray summary = "Fresh " + QByteArray::number(number);
        reopen();
        m_stamps->shownTimes.insert(name, {c.changedNs, c.changedNs});
        m_stamps->stepNs = c.folderStepNs;
        m_stamps->now = c.changedNs + c.readAfterNs;
        putFile(m_calendar, QString::fromLatin1(name), oneEvent(name, summary));
        ASSERT_TRUE(titlesOf(everything()).contains(QString::fromLatin1(summary)));
        QFile file(digestFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.contains(QByteArray("Digest check"))) << "the files read long after their change";
        EXPECT_EQ(bytes.contains(summary), c.kept);
        ASSERT_TRUE(QFile::remove(root() + QLatin1Char('/') + m_calendar + QLatin1Char('/') +
                                  QString::fromLatin1(name)));
        m_stamps->now.reset();
        m_stamps->stepNs.reset();
    }
}

// A sync tool writes a file twice within one stamp step, the same size both times: the times do not
// tell, so the first read, begun within that step, is read again at the next listing, and the digests
// kept for the next start hold the second text.
TEST_F(VdirStoreDigestsTest, AFileWrittenTwiceWithinOneStampStepShowsItsSecondText) {
    (void)everything();
    constexpr qint64 kChanged = 1'709'251'200'123'000'000;
    const QString name = QStringLiteral("twice.ics");
    const auto text = [](const QByteArray& summary) { return oneEvent("twice", summary); };
    m_stamps->shownTimes.insert(name.toLatin1(), {kChanged, kChanged});
    m_stamps->stepNs = 4'000'000;
    m_stamps->now = kChanged + 1'000'000;
    putFile(m_calendar, name, text("First"));
    ASSERT_TRUE(titlesOf(everything()).contains(QStringLiteral("First")));

    putFile(m_calendar, name, text("Again"));  // the same size and, on this file system, the same times
    m_stamps->now = kChanged + 10'000'000'000;
    QStringList titles = titlesOf(everything());
    EXPECT_TRUE(titles.contains(QStringLiteral("Again")));
    EXPECT_FALSE(titles.contains(QStringLiteral("First")));

    (void)digestFile();
    reopen();
    titles = titlesOf(everything());
    EXPECT_TRUE(titles.contains(QStringLiteral("Again")));
    EXPECT_FALSE(titles.contains(QStringLiteral("First")));
}

// A file replaced by one of the same size and modification time (a copy that keeps the times) differs
// in its change time: it is read again while the store runs, not only at the next start.
TEST_F(VdirStoreDigestsTest, AFileReplacedUnderItsModificationTimeIsReadAgain) {
    constexpr qint64 kModified = 1'600'000'000'000'000'000;
    const QString name = QStringLiteral("copied.ics");
    const auto text = [](const QByteArray& summary) { return oneEvent("copied", summary); };
    m_stamps->shownTimes.insert(name.toLatin1(), {kModified, kModified + 5'000'000'000});
    putFile(m_calendar, name, text("Before"));
    ASSERT_TRUE(titlesOf(everything()).contains(QStringLiteral("Before")));
    m_stamps->shownTimes.insert(name.toLatin1(), {kModified, kModified + 9'000'000'000});
    putFile(m_calendar, name, text("Copied"));
    const QStringList titles = titlesOf(everything());
    EXPECT_TRUE(titles.contains(QStringLiteral("Copied")));
    EXPECT_FALSE(titles.contains(QStringLiteral("Before")));
}

// Kept digests whose counts ask for more elements than the rest of the file could hold (made so, with a
// valid closing hash) are read as none: the calendar reads its files, and the count asks for no memory.
TEST_F(VdirStoreDigestsTest, DigestsWhoseCountsExceedTheirBytesAreReadAsNone) {
    const QList<StoreEvent> parsed = everything();
    const QString digests = digestFile();
    constexpr auto kChecksum = QCryptographicHash::Blake2b_160;
    QFile file(digests);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll().chopped(QCryptographicHash::hashLength(kChecksum));
    file.close();
    // The first file's entry: its name after its length, size, modification and change times, inode,
    // then the count of its items.
    const QByteArray name = "exchange_pacific_standard_time.ics";
    const quint32 nameLength = quint32(name.size());
    const qsizetype nameAt =
        bytes.indexOf(QByteArray(reinterpret_cast<const char*>(&nameLength), sizeof nameLength) + name);
    ASSERT_GE(nameAt, 0);
    const qsizetype countAt = nameAt + qsizetype(sizeof nameLength) + name.size() + 4 * 8;
    // 2 MiB more to read, and a count of as many elements as there are bytes left.
    bytes.insert(countAt + 4, QByteArray(2 * 1024 * 1024, '\0'));
    const quint32 count = quint32(bytes.size() - countAt - 4);
    bytes.replace(countAt, 4, QByteArray(reinterpret_cast<const char*>(&count), sizeof count));
    bytes += QCryptographicHash::hash(bytes, kChecksum);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    const double peakBefore = peakResidentMegabytes();
    reopen();
    EXPECT_EQ(everything(), parsed);
    // Each element takes hundreds of bytes: trusting the count would have asked for gigabytes.
    EXPECT_LT(peakResidentMegabytes() - peakBefore, 256.0);
}

}  // namespace

namespace {

QByteArray singleEvent(const QByteArray& uid, const QByteArray& start, const QByteArray& extra = {}) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTART:" + start + "\r\nDTEND:" + start + "\r\nSUMMARY:" + uid + "\r\n" + extra +
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The first read after a start (every file new) takes the files that can show in its days; the next read
// takes the ones it left, on the calling thread (few files) and on the workers (many) alike.
TEST_F(VdirStoreTest, AFirstReadLeavesFilesOutsideItsDaysToTheNextRead) {
    const QString calendarId = grantedCalendar();
    for (const int farFiles : {3, 200}) {
        SCOPED_TRACE(farFiles);
        for (const QString& file : icsFiles(calendarId)) {
            QFile::remove(root() + QLatin1Char('/') + calendarId + QLatin1Char('/') + file);
        }
        for (int i = 0; i < farFiles; ++i) {
            putFile(calendarId, QStringLiteral("far-%1.ics").arg(i),
                    singleEvent("far-" + QByteArray::number(i), "20210610T010000Z"));
        }
        putFile(calendarId, QStringLiteral("near.ics"), singleEvent("near", "20240305T010000Z"));
        putFile(calendarId, QStringLiteral("weekly.ics"),
                singleEvent("weekly", "20200106T010000Z", "RRULE:FREQ=WEEKLY;COUNT=300\r\n"));
        reopen();
        const QList<StoreEvent> firstRead = eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
        QStringList march;
        for (const StoreEvent& event : firstRead) {
            march.append(event.title.value_or(QString()));
        }
        march.removeDuplicates();
        EXPECT_EQ(march, (QStringList{QStringLiteral("weekly"), QStringLiteral("near")}));
        const QList<StoreEvent> years = eventsIn(calendarId, tokyo(2021, 1, 1), tokyo(2025, 1, 1));
        const qsizetype far = std::count_if(years.begin(), years.end(), [](const StoreEvent& event) {
            return event.title->startsWith(QStringLiteral("far-"));
        });
        EXPECT_EQ(far, farFiles);
        const auto farEvent = std::find_if(years.begin(), years.end(), [](const StoreEvent& event) {
            return event.title == QStringLiteral("far-0");
        });
        ASSERT_NE(farEvent, years.end());
        EXPECT_EQ(store().event(farEvent->id), *farEvent);
        EXPECT_EQ(eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1)), firstRead);
    }
}

}  // namespace

}  // namespace vdir_store_digests_test
