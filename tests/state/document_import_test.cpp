// The document import of the state: reading a file or a page into candidates, its guards and messages,
// and adding the ticked candidates to a Google calendar on the fake server or to the local store.
#include "event_changes_fixture.h"

#include "services/document_text_reader.h"
#include "support/patient_document_reading.h"
#include "support/shared_document_reader.h"
#include "support/source_tree.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace document_import_test {

namespace {

// Reads files as the real reader does, but only once `released` is set: a read stays under way for as
// long as a test needs, however fast the worker is.
class HeldReader final : public DocumentTextReader {
public:
    HeldReader() : DocumentTextReader(patientDocumentReading()) {}
    // path is taken by value, so the coroutine keeps its own copy while the read is held and the
    // caller's string may be gone.
    QCoro::Task<DocumentReaderOutcome> readDocumentText(QString path,
                                                        QPointer<DocumentReaderStop> stop) override {
        // The co_await gives control back to the event loop between looks at the flag, which lets
        // the test act while the read waits. A test that never sets the flag would wait without
        // end.
        while (!released) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }
        co_return co_await DocumentTextReader::readDocumentText(path, std::move(stop));
    }
    bool released = false;
};

// Expected after a read that ended without finding a dated event. Damaged and missing files report
// it too, as WhatAReadReports shows.
const QString kNoEvents = QStringLiteral("No dated events were found. Try another file or page.");

class DocumentImportTest : public EventChangesFixture {
protected:
    // Writes into the fixture's temporary folder and returns the full path. The data is flushed
    // when the file object is destroyed at the return, so the caller can read it at once. A name
    // used twice replaces the earlier file.
    QString file(const QString& name, const QByteArray& bytes) {
        QFile out(m_files.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    }
    static ParsedEvent parsed(const QString& title, const QDateTime& start, const QDateTime& end) {
        ParsedEvent event;
        event.title = title;
        event.start = start;
        event.end = end;
        event.detectedDate = true;
        return event;
    }
    static DocumentEventExtractor::Candidate candidate(const ParsedEvent& event, bool enabled = true) {
        // Each candidate gets an id of its own, even when two are made from the same event.
        return {QUuid::createUuid(), event, event.title, enabled};
    }
    static QStringList titles(const QList<DocumentEventExtractor::Candidate>& candidates) {
        QStringList result;
        for (const DocumentEventExtractor::Candidate& c : candidates) {
            result.append(c.event.title);
        }
        return result;
    }

    // The folder and the files in it are deleted together with the fixture, after each test.
    QTemporaryDir m_files;
};

// Follows the whole way of an import: a file is read into candidates, the target and the ticks are
// changed as the user would, and the add turns what is ticked into requests.
TEST_F(DocumentImportTest, TickedCandidatesOfAFileBecomeGoogleEvents) {
    // Two calendars in one account, so that the chosen target can be told from the default one.
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    const CalendarInfo team =
        addGoogleCalendar(kA, QStringLiteral("team@group.calendar.google.com"), QStringLiteral("Team"));
    auto state = makeChangingState({work, team});
    // The extension is in capitals and must still be accepted. Three of the lines have a date and
    // give a candidate each. In the first of them “毎週” becomes the weekly rule and “10分前” the
    // reminder; in the second “@渋谷” becomes the location. None of these words stays in a title.
    const QString schedule =
        file(QStringLiteral("Schedule.TXT"),
             u"2024 年間予定\n3月10日 14時 定例会議 毎週 10分前\n3/11 打ち上げ @渋谷\n\n3月12日 健康診断\n"_qs
                 .toUtf8());
    awaitTask(state->importDocumentFile(schedule));
    EXPECT_EQ(titles(state->importCandidates), (QStringList{u"定例会議"_qs, u"打ち上げ"_qs, u"健康診断"_qs}));
    EXPECT_EQ(state->importTargetCalendarKey.value(), work.calendarKey()) << "the default target calendar";
    EXPECT_FALSE(state->importError->has_value());
    EXPECT_FALSE(state->importing.value());

    state->importTargetCalendarKey = team.calendarKey();
    // Index 2 is 健康診断, which leaves two candidates to be inserted.
    state->importCandidates.modify([](auto& candidates) { candidates[2].enabled = false; });
    mark();
    EXPECT_TRUE(awaitTask(state->addImportCandidates()));
    const QString events =
        QStringLiteral("POST /calendars/team@group.calendar.google.com/events?sendUpdates=none");
    EXPECT_EQ(writesSinceMark(), (QStringList{events, events}))
        << "one insert per ticked candidate, nothing else asked";
    const QList<QJsonObject> bodies = bodiesSinceMark();
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies[0].value("summary").toString(), u"定例会議"_qs);
    // Both sides are compared in UTC, so the offset in which the request writes its times does not
    // matter.
    const auto instant = [](const QJsonValue& time) {
        return QDateTime::fromString(time.toObject().value("dateTime").toString(), Qt::ISODate).toUTC();
    };
    EXPECT_EQ(instant(bodies[0].value("start")), tokyo(2024, 3, 10, 14));
    // The line names a start and no end, so the event lasts one hour, from 14:00 to 15:00.
    EXPECT_EQ(instant(bodies[0].value("end")), tokyo(2024, 3, 10, 15));
    // The file says just “every week”; the weekday comes from the date, and 10 March 2024 is a
    // Sunday.
    EXPECT_EQ(bodies[0].value("recurrence").toArray(), QJsonArray{u"RRULE:FREQ=WEEKLY;BYDAY=SU"_qs});
    // A reminder named in the line replaces the calendar's default; without one, as in the second
    // body, the default stays on.
    EXPECT_EQ(bodies[0].value("reminders").toObject(),
              (QJsonObject{{"useDefault", false},
                           {"overrides", QJsonArray{QJsonObject{{"method", "popup"}, {"minutes", 10}}}}}));
    EXPECT_EQ(bodies[1].value("summary").toString(), u"打ち上げ"_qs);
    EXPECT_EQ(bodies[1].value("location").toString(), u"渋谷"_qs);
    EXPECT_EQ(bodies[1].value("reminders").toObject(), (QJsonObject{{"useDefault", true}}));
    EXPECT_FALSE(bodies[1].contains("recurrence"));
    EXPECT_EQ(m_google.storedEvents(kA, team.id).size(), 2);
    EXPECT_TRUE(state->importCandidates->isEmpty()) << "the unticked candidate goes too";
    EXPECT_GT(listingsSinceMark(), 0) << "the period is refreshed";
    EXPECT_FALSE(state->importing.value());
    EXPECT_EQ(state->importTargetCalendarKey.value(), team.calendarKey());
}

TEST_F(DocumentImportTest, DraftRulesAndAFailureInTheMiddle) {
    // Both the title given to an untitled event and the error text depend on the interface
    // language, so it is set before the state is made.
    useLanguage(QStringLiteral("en"));
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    auto state = makeChangingState({work});
    ParsedEvent untitled =
        parsed(QString(), tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 9));  // ends before it starts
    ParsedEvent meeting = parsed(u"Sync"_qs, tokyo(2024, 3, 6, 10), tokyo(2024, 3, 6, 11));
    meeting.attendees = QStringList{u"ken@example.com"_qs};
    meeting.isZoom = true;
    ParsedEvent refused = parsed(u"Refused"_qs, tokyo(2024, 3, 7, 10), tokyo(2024, 3, 7, 11));
    // The candidate to be refused stands in the middle: the one before it shows that earlier
    // events stay, the one after it that the loop goes on.
    state->importCandidates = QList{candidate(untitled), candidate(refused), candidate(meeting)};
    // With Zoom set up, a meeting could be made for the last event. That none is asked for is then
    // a rule of the import and not a lack of settings.
    state->zoomConfigured = true;

    // The second insert is refused: the fault is set once the first one has been answered.
    const QMetaObject::Connection failSecond =
        QObject::connect(&m_google.http(), &FakeHttpServer::requestReceived, [this] {
            // The count is 1 at the first insert alone, so the fault is set once and waits for the
            // second. Set before the run, it would hit the first insert.
            if (m_google.requestsTo("POST", u"/calendars/a@example.com/events"_qs).size() == 1) {
                m_google.failNext(GoogleRequestMatch::to("POST", u"/calendars/a@example.com/events"_qs), 400);
            }
        });
    mark();
    // True although one insert fails: the result says that the add was carried out, and the
    // failure is told through errorMessage.
    EXPECT_TRUE(awaitTask(state->addImportCandidates()));
    QObject::disconnect(failSecond);
    const QList<QJsonObject> bodies = bodiesSinceMark();
    // The refused request is in the log as well, so there are three bodies but two stored events.
    ASSERT_EQ(bodies.size(), 3);
    EXPECT_EQ(bodies[0].value("summary").toString(), u"Event"_qs)
        << "an untitled event in the interface language";
    // The draft ends at 9:00 and starts at 10:00; it is sent with no length at all instead of a
    // negative one.
    EXPECT_EQ(bodies[0].value("start"), bodies[0].value("end")) << "never ending before its start";
    EXPECT_FALSE(bodies[2].contains("attendees"));
    EXPECT_FALSE(bodies[2].contains("conferenceData"));
    EXPECT_TRUE(m_zoom.asked.isEmpty()) << "imported events get no meeting";
    QStringList stored;
    for (const QJsonObject& event : m_google.storedEvents(kA, kA)) {
        stored.append(event.value("summary").toString());
    }
    EXPECT_EQ(stored, (QStringList{u"Event"_qs, u"Sync"_qs}));
    ASSERT_TRUE(state->errorMessage->has_value());
    EXPECT_TRUE(state->errorMessage->value().startsWith(u"API error (400): "_qs))
        << state->errorMessage->value().toStdString();
    EXPECT_TRUE(state->importCandidates->isEmpty());
    EXPECT_FALSE(state->importError->has_value()) << "a failed event is no failed import step";
}

TEST_F(DocumentImportTest, LocalCalendarsAndOneThatIsGone) {
    useLanguage(QStringLiteral("en"));
    const CalendarInfo local = grantedLocalCalendar();
    auto state = makeState({local});
    state->importCandidates =
        QList{candidate(parsed(u"Gym"_qs, tokyo(2024, 3, 5, 18), tokyo(2024, 3, 5, 19))),
              candidate(parsed(u"Swim"_qs, tokyo(2024, 3, 6, 18), tokyo(2024, 3, 6, 19)))};
    state->importTargetCalendarKey = local.calendarKey();
    EXPECT_TRUE(awaitTask(state->addImportCandidates()));
    QStringList titlesInStore;
    // Reads the store itself and not the state, so the events are known to have been saved and not
    // just shown.
    for (const CalendarEvent& event :
         awaitTask(m_localService.events({local.id}, tokyo(2024, 3, 1), tokyo(2024, 4, 1)))) {
        titlesInStore.append(event.summary);
    }
    // The order in which the store lists its events is not part of this test.
    titlesInStore.sort();
    EXPECT_EQ(titlesInStore, (QStringList{u"Gym"_qs, u"Swim"_qs}));
    EXPECT_FALSE(state->errorMessage->has_value());

    // A local calendar that left the store after the review: the store says so, and the loop goes on.
    CalendarInfo gone = local;
    gone.id = QStringLiteral("no-such-calendar");
    // The calendar missing from the store is the only one the state lists. Its key is therefore
    // found, no other calendar takes over, and the store has to refuse the inserts.
    state->calendars = QList<CalendarInfo>{gone};
    state->importTargetCalendarKey = gone.calendarKey();
    state->importCandidates =
        QList{candidate(parsed(u"Lost"_qs, tokyo(2024, 3, 7, 18), tokyo(2024, 3, 7, 19))),
              candidate(parsed(u"Lost too"_qs, tokyo(2024, 3, 8, 18), tokyo(2024, 3, 8, 19)))};
    // Both inserts fail, and the result is still true with the list emptied, as after a partial
    // failure.
    EXPECT_TRUE(awaitTask(state->addImportCandidates()));
    EXPECT_TRUE(state->errorMessage->has_value());
    EXPECT_TRUE(state->importCandidates->isEmpty());
}

// Separates two kinds of failure. A wrong type, a file over the limit or a bad URL is turned away
// before any reading, and the candidates stay. Once a read has begun the old candidates are gone,
// even if it finds nothing or fails.
TEST_F(DocumentImportTest, WhatAReadReports) {
    useLanguage(QStringLiteral("en"));
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    auto state = makeChangingState({work});
    state->importCandidates =
        QList{candidate(parsed(u"Kept"_qs, tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11)))};

    awaitTask(state->importDocumentFile(file(u"data.zip"_qs, "PK")));
    EXPECT_EQ(state->importError.value(), u"That file type is not supported (PDF, image, Word, Excel)."_qs);
    EXPECT_EQ(titles(state->importCandidates), QStringList{u"Kept"_qs}) << "nothing else changes";

    QFile large(m_files.filePath(u"large.html"_qs));
    // One byte over the limit: 20 * 1024 * 1024 is 20971520, the file has 20971521. resize() sets
    // the length without writing that much data from the test.
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(20LL * 1024 * 1024 + 1));
    large.close();
    awaitTask(state->importDocumentFile(large.fileName()));
    EXPECT_EQ(state->importError.value(), u"The file is too large (at most 20 MB)."_qs);
    EXPECT_EQ(titles(state->importCandidates), QStringList{u"Kept"_qs});

    awaitTask(state->importWebPage(u"ftp://example.com/plan"_qs));
    EXPECT_EQ(state->importError.value(), u"That URL is not valid."_qs);
    EXPECT_EQ(titles(state->importCandidates), QStringList{u"Kept"_qs});

    const QString fifo = m_files.filePath(u"pipe.txt"_qs);
    // Opening a named pipe for reading normally blocks until someone opens it for writing, which
    // nobody does here. The name ends in .txt, so the type check lets it through and the read has
    // to cope with it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray junk(200, '\x07');
    for (const QString& path : {fifo, file(u"broken.pdf"_qs, junk), file(u"broken.png"_qs, junk),
                                file(u"broken.xlsx"_qs, junk), m_files.filePath(u"missing.docx"_qs)}) {
        SCOPED_TRACE(path.toStdString());
        // All five paths expect the same message, so the last one is cleared to show that this
        // read set it again.
        state->importError = std::nullopt;
        awaitTask(state->importDocumentFile(path));
        EXPECT_EQ(state->importError.value(), kNoEvents);
        EXPECT_TRUE(state->importCandidates->isEmpty());
        EXPECT_FALSE(state->importing.value());
    }
    {
        // A reader that runs out of its time or fails says so, not that the file has no events.
        DocumentTextReader::Settings quick;
        // A short limit, so that the looping PDF ends the read after about two seconds instead of
        // holding up the test.
        quick.readerLimits.time = std::chrono::seconds(2);
        DocumentTextReader looping(quick);
        // The state reads through the shared reader, which this scope replaces. It ends with the
        // block, before the last read of the test.
        SharedDocumentReaderScope sharedReader(looping);
        // The source has no extension, and the import goes by it, so the copy is named .pdf.
        QFile::copy(sourceTreePath(u"fuzz/findings/document_pdf/page-tree-names-itself-among-its-kids"_qs),
                    m_files.filePath(u"loop.pdf"_qs));
        DocumentTextReader::Settings missingReader;
        // The program does not exist, so the read cannot start. plan.txt itself holds a dated
        // line, which puts the failure down to the reader and not to the file.
        missingReader.readerProgram = m_files.filePath(u"no-such-reader"_qs);
        DocumentTextReader missing(missingReader);
        for (auto [reader, path] : {std::pair{&looping, m_files.filePath(u"loop.pdf"_qs)},
                                    std::pair{&missing, file(u"plan.txt"_qs, "3/20 Party")}}) {
            SCOPED_TRACE(path.toStdString());
            sharedReader.replace(*reader);
            // Filled again for each reader, so that both rounds show the old candidates being
            // dropped.
            state->importCandidates =
                QList{candidate(parsed(u"Old"_qs, tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11)))};
            awaitTask(state->importDocumentFile(path));
            EXPECT_EQ(
                state->importError.value(),
                u"The file could not be read: it may be damaged, or reading it takes too long or too much memory."_qs);
            EXPECT_TRUE(state->importCandidates->isEmpty());
            EXPECT_FALSE(state->importing.value());
        }
    }

    awaitTask(state->importDocumentFile(file(u"ok.md"_qs, "- 3/20 *Party*")));
    EXPECT_FALSE(state->importError->has_value()) << "a later read clears the message at its start";
    EXPECT_EQ(state->importCandidates->size(), 1);
}

TEST_F(DocumentImportTest, TheTargetCalendarKeyAndItsFallback) {
    useLanguage(QStringLiteral("en"));
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    const CalendarInfo home = addGoogleCalendar(kB, kB, QStringLiteral("Home"));
    // Google has two calendars but the state lists none, the case in which no default target can
    // be found.
    auto state = makeChangingState({});
    const QString schedule = file(u"a.txt"_qs, "3/20 Party");
    awaitTask(state->importDocumentFile(schedule));
    EXPECT_EQ(state->importTargetCalendarKey.value(), QString()) << "no calendar: no key";
    // With no target the add stops before anything is sent, gives a reason and keeps the
    // candidates, so the user can try again.
    EXPECT_FALSE(awaitTask(state->addImportCandidates()));
    EXPECT_EQ(state->importError.value(), u"There is no calendar to add the events to."_qs);
    EXPECT_EQ(state->importCandidates->size(), 1) << "the candidates are kept";

    state->calendars = QList<CalendarInfo>{work, home};
    awaitTask(state->importDocumentFile(schedule));
    // The key was still empty, so this read fills it with the default calendar.
    EXPECT_EQ(state->importTargetCalendarKey.value(), work.calendarKey());
    state->importTargetCalendarKey = home.calendarKey();
    awaitTask(state->importDocumentFile(schedule));
    EXPECT_EQ(state->importTargetCalendarKey.value(), home.calendarKey())
        << "the user's choice survives a read";

    // Home is gone by the time of the add: the default calendar takes the events.
    state->calendars = QList<CalendarInfo>{work};
    // Each read replaced the list, so the one candidate of the last read is at index 0.
    state->importCandidates.modify([](auto& candidates) { candidates[0].enabled = false; });
    mark();
    EXPECT_FALSE(awaitTask(state->addImportCandidates())) << "nothing ticked: nothing at all";
    EXPECT_TRUE(writesSinceMark().isEmpty());
    EXPECT_EQ(listingsSinceMark(), 0);
    EXPECT_EQ(state->importCandidates->size(), 1);
    state->importCandidates.modify([](auto& candidates) { candidates[0].enabled = true; });
    EXPECT_TRUE(awaitTask(state->addImportCandidates()));
    // The key still names Home, yet the insert goes to Work, because Home is no longer in the
    // state's list.
    EXPECT_EQ(writesSinceMark(), QStringList{u"POST /calendars/a@example.com/events?sendUpdates=none"_qs});
    EXPECT_EQ(state->importTargetCalendarKey.value(), home.calendarKey()) << "the add never changes the key";
}

// One flag, importing, guards both reading and adding: while either is under way, a second call of
// either kind returns without doing anything.
TEST_F(DocumentImportTest, OneRunAtATime) {
    useLanguage(QStringLiteral("en"));
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    auto state = makeChangingState({work});
    state->importError = u"earlier"_qs;
    // Declared before the scope, so that it outlives it: locals are destroyed in reverse order.
    HeldReader reader;
    SharedDocumentReaderScope sharedReader(reader);
    // The task is not awaited. A QCoro task runs at once up to its first suspension, so importing
    // is already set when the call returns.
    QCoro::Task<> first = state->importDocumentFile(file(u"first.txt"_qs, "3/20 First\n3/21 Second"));
    ASSERT_TRUE(state->importing.value()) << "the read is held";
    EXPECT_FALSE(state->importError->has_value());

    // Any of these three would leave a trace if it ran: the first would bring a candidate, the
    // other two an error message.
    awaitTask(state->importDocumentFile(file(u"other.txt"_qs, "3/22 Other")));
    awaitTask(state->importWebPage(u"ftp://x"_qs));
    awaitTask(state->importDocumentFile(file(u"data.zip"_qs, "PK")));
    EXPECT_FALSE(state->importError->has_value()) << "nothing happens while a read is under way";
    mark();
    EXPECT_FALSE(awaitTask(state->addImportCandidates()));
    EXPECT_TRUE(writesSinceMark().isEmpty());

    reader.released = true;
    awaitTask(std::move(first));
    // Just the two events of first.txt; nothing of the calls made in between was queued for later.
    EXPECT_EQ(titles(state->importCandidates), (QStringList{u"First"_qs, u"Second"_qs}));
    EXPECT_FALSE(state->importing.value());

    // And while an add is under way.
    m_google.setDelay(GoogleRequestMatch::to("POST", u"/calendars/a@example.com/events"_qs), 200);
    // Started but not awaited, like the read above; the delay of 200 ms on the insert keeps it
    // under way during the next calls.
    QCoro::Task<bool> adding = state->addImportCandidates();
    ASSERT_TRUE(state->importing.value());
    awaitTask(state->importDocumentFile(file(u"late.txt"_qs, "3/23 Late")));
    EXPECT_FALSE(awaitTask(state->addImportCandidates()));
    EXPECT_TRUE(awaitTask(std::move(adding)));
    EXPECT_TRUE(state->importCandidates->isEmpty()) << "the late read did not mix its candidates in";
    // First and Second once each. Had the second add run as well, there would be four.
    EXPECT_EQ(m_google.storedEvents(kA, kA).size(), 2);
}

TEST_F(DocumentImportTest, AWebPage) {
    useLanguage(QStringLiteral("en"));
    auto state = makeChangingState({addGoogleCalendar(kA, kA, QStringLiteral("Work"))});
    ScriptedResponse page;
    page.contentType = "text/html; charset=utf-8";
    page.body =
        "<table><tr><td>3/20</td><td>Open campus</td></tr><tr><td>3/27</td><td>Concert</td></tr></table>";
    m_google.http().on("GET", u"/events.html"_qs, page);
    // Spaces before and a tab after the address, as pasted text may have them; they have to be
    // trimmed before the URL is judged.
    const QString typed = u"  "_qs + m_google.url(u"/events.html"_qs) + u"\t"_qs;
    awaitTask(state->importWebPage(typed));
    EXPECT_EQ(titles(state->importCandidates), (QStringList{u"Open campus"_qs, u"Concert"_qs}));
    // A table row becomes one line with its cells joined by a tab, so the date and the title from
    // neighbouring cells end up in one candidate.
    EXPECT_EQ(state->importCandidates->first().sourceLine, u"3/20\tOpen campus"_qs);
}

}  // namespace

}  // namespace document_import_test
