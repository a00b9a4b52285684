// Writes to files that hold several versions of one event, or events without UID: a change or a
// removal acts on the event the reads show, and on that one only.
#include "support/sync_log_messages.h"
#include "vdir_store_fixture.h"

namespace vdir_calendar_store_versions_test {

namespace {

// Puts the shared header and END:VCALENDAR around the components. They must end with their own
// newline, since the closing line is appended straight after them. Line ends are converted only
// once the text is whole, so callers write a bare \n; a \r\n passed in would come out as \r\r\n.
QByteArray calendarFile(const QByteArray& components) {
    QByteArray text =
        "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Other tool//EN\n" + components + "END:VCALENDAR\n";
    return text.replace("\n", "\r\n");
}

// Copies the start, end and all-day flag of the event as read, so an update with this draft asks
// for a new title and no new time. A start that differs afterwards was therefore shifted by the
// store.
StoreEventDraft draftFrom(const StoreEvent& event, const QString& title) {
    StoreEventDraft draft;
    draft.title = title;
    draft.start = event.start;
    draft.end = event.end;
    draft.isAllDay = event.isAllDay;
    return draft;
}

// Gives one string per event, title and ISO start joined by a space, in the order received, so a
// comparison also checks order and count. An event without a title yields a string that begins
// with the space.
QStringList titlesOf(const QList<StoreEvent>& events) {
    QStringList titles;
    for (const StoreEvent& event : events) {
        titles.append(event.title.value_or(QString()) + u' ' + event.start.toString(Qt::ISODate));
    }
    return titles;
}

class VdirVersionsTest : public VdirStoreTest {
protected:
    void SetUp() override { m_calendar = grantedCalendar(); }

    // Each call asks the store again, so a list kept from before a write can be compared with, or
    // addressed through, after it.
    QList<StoreEvent> january() { return eventsIn(m_calendar, tokyo(2026, 1, 1), tokyo(2026, 2, 1)); }

    QString m_calendar;
};

// SEQUENCE 2 meets on Tuesdays, the older SEQUENCE 1 on Mondays; 13 January was moved, twice written.
const QByteArray kTwoVersions = calendarFile(
    "BEGIN:VEVENT\nUID:team@x\nSEQUENCE:1\nDTSTART:20260105T010000Z\nDTEND:20260105T020000Z\n"
    "RRULE:FREQ=WEEKLY;COUNT=3\nSUMMARY:old version\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:team@x\nSEQUENCE:2\nDTSTART:20260106T010000Z\nDTEND:20260106T020000Z\n"
    "RRULE:FREQ=WEEKLY;COUNT=3\nSUMMARY:new version\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:team@x\nRECURRENCE-ID:20260113T010000Z\nSEQUENCE:2\n"
    "DTSTART:20260113T030000Z\nDTEND:20260113T040000Z\nSUMMARY:moved\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:team@x\nRECURRENCE-ID:20260113T010000Z\nSEQUENCE:2\n"
    "DTSTART:20260113T030000Z\nDTEND:20260113T040000Z\nSUMMARY:moved\nEND:VEVENT\n");

TEST_F(VdirVersionsTest, AChangeToTheSeriesActsOnTheVersionShown) {
    putFile(m_calendar, QStringLiteral("team.ics"), kTwoVersions);
    const QList<StoreEvent> before = january();
    // Three and not six or seven: the newer series gives 6, 13 and 20 January, the moved entry
    // takes the place of the 13th and counts once although written twice, and the Mondays 5, 12
    // and 19 of the older version stay out.
    ASSERT_EQ(before.size(), 3);
    const StoreEvent first = before.first();
    ASSERT_EQ(first.title, QStringLiteral("new version"));

    // The first occurrence is also the start of the series, so its unchanged start leaves the
    // weekly dates where they were.
    store().updateEvent(first.id, draftFrom(first, QStringLiteral("renamed")), StoreSpan::allEvents);
    const QStringList after = titlesOf(january());
    // The moved occurrence is a VEVENT of its own and keeps its title and its 03:00 start. An "old
    // version" entry here would mean that the write had let the older series show through.
    EXPECT_EQ(after, (QStringList{QStringLiteral("renamed 2026-01-06T01:00:00Z"),
                                  QStringLiteral("moved 2026-01-13T03:00:00Z"),
                                  QStringLiteral("renamed 2026-01-20T01:00:00Z")}));
}

TEST_F(VdirVersionsTest, RemovingAChangedOccurrenceRemovesEveryVersionOfIt) {
    putFile(m_calendar, QStringLiteral("team.ics"), kTwoVersions);
    const QList<StoreEvent> before = january();
    ASSERT_EQ(before.size(), 3);
    ASSERT_EQ(before[1].title, QStringLiteral("moved"));

    store().removeEvent(before[1].id, StoreSpan::thisEvent);
    // Two things must not come back on 13 January: the second copy of the moved entry, and the
    // 01:00 occurrence that the weekly rule would yield again if the overriding entries were
    // merely deleted.
    EXPECT_EQ(titlesOf(january()), (QStringList{QStringLiteral("new version 2026-01-06T01:00:00Z"),
                                                QStringLiteral("new version 2026-01-20T01:00:00Z")}));
}

// Two events without UID: each is its own, and a write gives both a UID so that neither is taken for
// the other later.
TEST_F(VdirVersionsTest, EventsWithoutUidAreChangedAndRemovedOneByOne) {
    putFile(m_calendar, QStringLiteral("plain.ics"),
            calendarFile(
                "BEGIN:VEVENT\nDTSTART:20260105T010000Z\nDTEND:20260105T020000Z\nSUMMARY:A\nEND:VEVENT\n"
                "BEGIN:VEVENT\nDTSTART:20260106T010000Z\nDTEND:20260106T020000Z\nSUMMARY:B\nEND:VEVENT\n"
                "BEGIN:VEVENT\nDTSTART:20260107T010000Z\nDTEND:20260107T020000Z\nSUMMARY:C\nEND:VEVENT\n"));
    const QList<StoreEvent> before = january();
    ASSERT_EQ(titlesOf(before),
              (QStringList{QStringLiteral("A 2026-01-05T01:00:00Z"), QStringLiteral("B 2026-01-06T01:00:00Z"),
                           QStringLiteral("C 2026-01-07T01:00:00Z")}));

    // The middle event is changed, so a mix-up with the neighbour on either side would show in the
    // titles.
    store().updateEvent(before[1].id, draftFrom(before[1], QStringLiteral("B changed")),
                        StoreSpan::thisEvent);
    EXPECT_EQ(titlesOf(january()), (QStringList{QStringLiteral("A 2026-01-05T01:00:00Z"),
                                                QStringLiteral("B changed 2026-01-06T01:00:00Z"),
                                                QStringLiteral("C 2026-01-07T01:00:00Z")}));
    const QByteArray written = fileText(m_calendar, QStringLiteral("plain.ics"));
    // The line break in the pattern ties the match to the start of a line. Three matches mean that
    // A and C got a UID as well, though only B was updated.
    EXPECT_EQ(written.count("\r\nUID:"), 3) << written.toStdString();

    // The identifiers read before the write still name the same events.
    store().removeEvent(before[0].id, StoreSpan::thisEvent);
    EXPECT_EQ(titlesOf(january()), (QStringList{QStringLiteral("B changed 2026-01-06T01:00:00Z"),
                                                QStringLiteral("C 2026-01-07T01:00:00Z")}));
    // This identifier has now outlived two writes, the update of B and the removal of A. The fatal
    // check keeps the next line from reading an empty optional.
    ASSERT_TRUE(store().event(before[2].id));
    EXPECT_EQ(store().event(before[2].id)->title, QStringLiteral("C"));
}

// A change gives an event without UID one of its own; an undo puts the file back as it was, without it.
// The event's old identifier names it again, so it can be changed and removed as before.
TEST_F(VdirVersionsTest, AnEventWithoutUidCanBeChangedAgainAfterItsChangeWasUndone) {
    putFile(m_calendar, QStringLiteral("plain.ics"),
            calendarFile(
                "BEGIN:VEVENT\nDTSTART:20260105T010000Z\nDTEND:20260105T020000Z\nSUMMARY:A\nEND:VEVENT\n"));
    const QList<StoreEvent> before = january();
    ASSERT_EQ(before.size(), 1);
    // Taken before the first write, this is the state without UID; both undo steps below hand back
    // this same copy.
    const std::optional<StoreItemFile> asItWas = store().eventFile(before[0].id);
    ASSERT_TRUE(asItWas);

    store().updateEvent(before[0].id, draftFrom(before[0], QStringLiteral("A changed")),
                        StoreSpan::thisEvent);
    // Shows that the update did add a UID; without that the undo would have nothing to take away
    // and the rest would prove little.
    ASSERT_TRUE(fileText(m_calendar, QStringLiteral("plain.ics")).contains("\r\nUID:"));
    store().replaceCalendarFile(*asItWas);
    ASSERT_EQ(january(), before);

    store().updateEvent(before[0].id, draftFrom(before[0], QStringLiteral("A again")), StoreSpan::thisEvent);
    EXPECT_EQ(titlesOf(january()), QStringList{QStringLiteral("A again 2026-01-05T01:00:00Z")});
    // The second undo removes the UID again, so the removal starts from the same state as the
    // second change did.
    store().replaceCalendarFile(*asItWas);
    store().removeEvent(before[0].id, StoreSpan::thisEvent);
    EXPECT_TRUE(january().isEmpty());
}

TEST_F(VdirVersionsTest, LoopingLinksAndOversizedFilesAreSkippedAndNamedOnce) {
    const QString folder = root() + QLatin1Char('/') + m_calendar;
    // QFile::link takes the target first and the link's name second. This makes loop-a point to
    // loop-b before that exists, and the next call closes the circle.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/loop-b.ics"), folder + QStringLiteral("/loop-a.ics")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/loop-a.ics"), folder + QStringLiteral("/loop-b.ics")));
    {
        // The inner block closes the file before the store reads the folder.
        QFile big(folder + QStringLiteral("/big.ics"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // That is 16777217 bytes, one more than 16 MiB; resizing sets the length without writing
        // any content.
        ASSERT_TRUE(big.resize(16 * 1024 * 1024 + 1));
    }
    putFile(m_calendar, QStringLiteral("good.ics"),
            calendarFile("BEGIN:VEVENT\nUID:good\nDTSTART:20260105T010000Z\nSUMMARY:good\nEND:VEVENT\n"));
    // Lines logged earlier are left out by remembering the count and looking only at what follows
    // it.
    const qsizetype before = syncLogMessages().size();
    // Two reads are needed: both must skip the bad files and still return the good one, while a
    // message repeated by the second read would raise the counts below to two.
    for (int read = 0; read < 2; ++read) {
        EXPECT_EQ(titlesOf(january()), QStringList{QStringLiteral("good 2026-01-05T01:00:00Z")});
    }
    const QStringList lines = syncLogMessages().mid(before);
    EXPECT_EQ(lines.filter(QStringLiteral("/loop-a.ics")).size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("/loop-b.ics")).size(), 1);
    EXPECT_EQ(lines.filter(m_calendar + QStringLiteral("/big.ics")).size(), 1);
}

}  // namespace

}  // namespace vdir_calendar_store_versions_test
