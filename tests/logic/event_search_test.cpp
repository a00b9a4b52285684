// Finding events by typed words: trimming, the searchable text, matching, nearest-first order, repeated
// events and the limit.
#include "logic/event_search.h"

#include <QTimeZone>

#include <functional>

#include <gtest/gtest.h>

namespace event_search_test {

namespace {

// A fixed moment in UTC, passed to each search as the current time, so the distances do not depend
// on the day or the zone of the run.
const QDateTime kNow(QDate(2026, 4, 15), QTime(12, 0), QTimeZone::utc());

// An hour-long event that starts the given minutes after kNow, or before it when negative.
// Calendar and account are the same for all, so events differ in identity only by id unless a test
// changes more.
CalendarEvent event(const QString& id, const QString& summary, qint64 minutesFromNow = 0) {
    CalendarEvent e;
    e.id = id;
    e.calendarId = QStringLiteral("primary");
    e.accountEmail = QStringLiteral("me@example.com");
    e.summary = summary;
    e.start = kNow.addSecs(minutesFromNow * 60);
    e.end = e.start.addSecs(3600);
    return e;
}

QStringList ids(const QList<CalendarEvent>& events) {
    QStringList result;
    for (const CalendarEvent& e : events) {
        result.append(e.id);
    }
    return result;
}

// Trimming stops at the first character it does not take: in "\r\n lunch" the space stays because
// the line break before it is kept. A query of blanks alone becomes empty.
TEST(EventSearch, TrimmingTakesTabsAndSpaceSeparatorsButNotLineBreaks) {
    const struct {
        QString query;
        QString trimmed;
    } cases[] = {
        {QStringLiteral(" \t会議 東京\t "), QStringLiteral("会議 東京")},
        {QStringLiteral("\u3000東京\u3000"), QStringLiteral("東京")},
        {QStringLiteral("\u00A0\u2003lunch\u202F\u205F"), QStringLiteral("lunch")},
        {QStringLiteral("\nlunch\n"), QStringLiteral("\nlunch\n")},
        {QStringLiteral("\r\n lunch"), QStringLiteral("\r\n lunch")},
        {QStringLiteral(" \u3000\t"), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trimSearchQuery(c.query), c.trimmed) << c.query.toStdString();
    }
}

// The comparison is exact, spaces included, because the runs of spaces show where tags were
// replaced and parts were joined.
TEST(EventSearch, SearchableTextJoinsTitlePlaceCleanNotesAndGuestsLowerCased) {
    CalendarEvent e = event(QStringLiteral("1"), QStringLiteral("Team Sync"));
    e.location = QStringLiteral("Tokyo Office");
    // Each tag becomes one space, so "office" is followed by two: the joining one and that of <p>.
    // &lt;3&gt; ends as <3> and is not dropped as a tag, &amp;lt; is decoded once to &lt;, and
    // &apos; stays as written.
    e.description =
        QStringLiteral("<p>Plans &amp; <b>Notes</b></p>&lt;3&gt;&quot;&#39;&nbsp;x&apos;&amp;lt;");
    // A guest adds the address and then the name. A null name and an absent one both add nothing,
    // not even a space.
    e.attendees = {
        Attendee{QStringLiteral("Alice@Example.com"), QStringLiteral("Alice A"), {}, false, false, false},
        Attendee{QStringLiteral("bob@example.com"), QString(), {}, false, false, false},
        Attendee{QStringLiteral("carol@example.com"), std::nullopt, {}, false, false, false}};

    EXPECT_EQ(searchableText(e),
              QStringLiteral("team sync tokyo office  plans &  notes  <3>\"' x&apos;&lt; "
                             "alice@example.com alice a bob@example.com carol@example.com"));
}

TEST(EventSearch, SearchableTextKeepsAnEmptyTitleAndSkipsEmptyParts) {
    // An empty title still takes its place at the front, so each text expected below starts with
    // the joining space, whereas an empty place adds no space of its own.
    CalendarEvent e = event(QStringLiteral("1"), QString());
    e.location = QString();
    // <notes> becomes a space between the two already there, which makes three. The lone "<" in "a
    // < b" has no closing bracket and stays.
    e.description = QStringLiteral("Plain <notes> stay? no: a < b");
    EXPECT_EQ(searchableText(e), QStringLiteral(" plain   stay? no: a < b"));

    // An ampersand that begins no entity is left alone, so R&D remains searchable as typed.
    e.description = QStringLiteral("R&D review");
    e.location = QStringLiteral("Room 1");
    EXPECT_EQ(searchableText(e), QStringLiteral(" room 1 r&d review"));

    e.description = QStringLiteral("plain notes, kept as they are");
    EXPECT_EQ(searchableText(e), QStringLiteral(" room 1 plain notes, kept as they are"));
}

// One row of the matching table: shape changes an otherwise plain event titled "Untitled", and the
// query is then run against it.
struct MatchCase {
    const char* why;
    QString query;
    std::function<void(CalendarEvent&)> shape;
    bool matches;
};

// Words are looked for as substrings of the lower-cased text, each on its own, so their order and
// the field they stand in do not matter.
TEST(EventSearch, AnEventMatchesWhenItsTextHoldsEveryWord) {
    // The query is split at space separators but not at tabs: "a\tb" is one word and is not found
    // in "a b". With no words left, as for blanks alone, nothing matches, even though every word
    // of an empty list would trivially occur.
    const MatchCase cases[] = {
        {"words split at an ideographic space, in any order", QStringLiteral("会議\u3000東京"),
         [](CalendarEvent& e) { e.summary = QStringLiteral("東京で会議"); }, true},
        {"every word must occur", QStringLiteral("会議 大阪"),
         [](CalendarEvent& e) { e.summary = QStringLiteral("東京で会議"); }, false},
        {"case does not matter", QStringLiteral("TOKYO"),
         [](CalendarEvent& e) { e.location = QStringLiteral("tokyo office"); }, true},
        {"a word inside a longer word", QStringLiteral("eet"),
         [](CalendarEvent& e) { e.summary = QStringLiteral("Meeting"); }, true},
        {"a tab is part of a word", QStringLiteral("a\tb"),
         [](CalendarEvent& e) { e.summary = QStringLiteral("a b"); }, false},
        {"a word only inside a tag of HTML notes", QStringLiteral("href"),
         [](CalendarEvent& e) { e.description = QStringLiteral("<a href=\"https://x.example\">Link</a>"); },
         false},
        {"the text between tags", QStringLiteral("link"),
         [](CalendarEvent& e) { e.description = QStringLiteral("<a href=\"https://x.example\">Link</a>"); },
         true},
        {"&amp; is searched as &", QStringLiteral("r&d"),
         [](CalendarEvent& e) { e.description = QStringLiteral("R&amp;D"); }, true},
        {"the entity's own letters are gone", QStringLiteral("amp"),
         [](CalendarEvent& e) { e.description = QStringLiteral("R&amp;D"); }, false},
        {"a guest's address", QStringLiteral("alice@"),
         [](CalendarEvent& e) {
             e.attendees = {Attendee{QStringLiteral("alice@example.com"), {}, {}, false, false, false}};
         },
         true},
        {"a guest's name", QStringLiteral("smith"),
         [](CalendarEvent& e) {
             e.attendees = {Attendee{
                 QStringLiteral("b@example.com"), QStringLiteral("Bob Smith"), {}, false, false, false}};
         },
         true},
        {"the account is not searched", QStringLiteral("me@example.com"), [](CalendarEvent&) {}, false},
        {"the calendar is not searched", QStringLiteral("primary"), [](CalendarEvent&) {}, false},
        {"spaces only", QStringLiteral("  \u3000 "),
         [](CalendarEvent& e) { e.summary = QStringLiteral("  "); }, false},
    };
    for (const MatchCase& c : cases) {
        // Calendar and account are filled in by event(), so the two cases with an empty shape look
        // for values the event really has.
        CalendarEvent e = event(QStringLiteral("1"), QStringLiteral("Untitled"));
        c.shape(e);
        // With a single event and a limit of 20, the size can only be 0 or 1 and tells directly
        // whether it matched.
        EXPECT_EQ(searchEvents({e}, c.query, kNow, 20).size(), c.matches ? 1 : 0) << c.why;
    }
}

TEST(EventSearch, TheNearestTwentyComeFirstPastAndFutureAlike) {
    QList<CalendarEvent> events;
    // 30 matches, 1 to 30 hours away, alternating before and after now, listed farthest first.
    for (int hours = 30; hours >= 1; --hours) {
        // Even hours lie after now and odd ones before, so no two matches are equally far away and
        // the expected order is unique.
        const int sign = hours % 2 == 0 ? 1 : -1;
        events.append(
            event(QStringLiteral("h%1").arg(sign * hours), QStringLiteral("Standup"), sign * hours * 60));
    }
    // This event starts exactly now and would come first if the words were not checked, so its
    // absence shows that matching comes before ranking.
    events.append(event(QStringLiteral("other"), QStringLiteral("Lunch"), 0));

    const QList<CalendarEvent> found = searchEvents(events, QStringLiteral("standup"), kNow, 20);

    // Hours 1 to 20 are kept and 21 to 30 dropped. The input runs farthest first, so taking the
    // first twenty without sorting would start at 30.
    ASSERT_EQ(found.size(), 20);
    EXPECT_EQ(ids(found).mid(0, 4), (QStringList{"h-1", "h2", "h-3", "h4"}));
    EXPECT_EQ(found.last().id, QStringLiteral("h20"));
}

// All four events are 60 minutes from now. Sorting has to be stable, or the order of the input
// would be lost.
TEST(EventSearch, EqualDistancesKeepTheirOrderAndRepeatedEventsAppearOnce) {
    CalendarEvent before = event(QStringLiteral("b"), QStringLiteral("Review"), -60);
    CalendarEvent after = event(QStringLiteral("a"), QStringLiteral("Review"), 60);
    CalendarEvent copy = after;  // the same event once more, from another fetch
    copy.summary = QStringLiteral("Review (copy)");
    CalendarEvent elsewhere = after;  // the same identifier in another calendar is another event
    elsewhere.calendarId = QStringLiteral("team");

    const QList<CalendarEvent> found =
        searchEvents({after, before, copy, elsewhere}, QStringLiteral("review"), kNow, 20);

    ASSERT_EQ(found.size(), 3);
    // Whole events are compared, not just ids: the first of the repeats stays, so the title is
    // "Review" and not "Review (copy)".
    EXPECT_EQ(found[0], after);
    EXPECT_EQ(found[1], before);
    EXPECT_EQ(found[2], elsewhere);
}

// Three copies of the nearest event come first. Cutting to 2 before removing repeats would leave
// only "1", while the expected answer is "1" and "2".
TEST(EventSearch, TheLimitCutsAfterRepeatsAreRemoved) {
    const CalendarEvent first = event(QStringLiteral("1"), QStringLiteral("Sync"), 10);
    const QList<CalendarEvent> events{first, first, first,
                                      event(QStringLiteral("2"), QStringLiteral("Sync"), 20)};
    EXPECT_EQ(ids(searchEvents(events, QStringLiteral("sync"), kNow, 2)), (QStringList{"1", "2"}));
    EXPECT_TRUE(searchEvents(events, QStringLiteral("sync"), kNow, 0).isEmpty());
}

}  // namespace

}  // namespace event_search_test
