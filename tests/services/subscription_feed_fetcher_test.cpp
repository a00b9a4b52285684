/*
 * Runs SubscriptionFeedFetcher against a fake HTTP server and checks what comes back for good,
 * failing, unchanged, oversized and oddly encoded feeds. A subscription's address is first turned
 * into a web address or refused; a fetch then yields an outcome, the events read, a reason for
 * failure and the validators for the next request. Most tests script the server, fetch once and
 * look at both the result and what the server recorded. The tests on logging share one message
 * log, so they pick out their own lines by a distinctive subscription name.
 */
#include "services/subscription_feed_fetcher.h"

#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/sync_log_messages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace subscription_feed_fetcher_test {

namespace {

using namespace std::chrono_literals;

// Two events that differ on purpose: a timed one with a two-byte UTF-8 letter in its summary, and
// an all-day one without an end. Other tests count on there being exactly two, and the charset
// test replaces the first summary by its exact bytes.
const QByteArray kFeed =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
    "BEGIN:VEVENT\r\nUID:first@example.com\r\nDTSTART:20240501T090000Z\r\nDTEND:20240501T100000Z\r\n"
    "SUMMARY:Caf\xc3\xa9 meeting\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:second@example.com\r\nDTSTART;VALUE=DATE:20240502\r\nSUMMARY:Holiday\r\nEND:"
    "VEVENT\r\n"
    "END:VCALENDAR\r\n";

// The address is passed on exactly as given, blanks included, so that the fetcher has to do the
// trimming itself. Tests that compare calendars pass their own id, since it ends up in the events'
// calendarId.
CalendarSubscription subscriptionAt(const QString& address, const QString& id = QStringLiteral("SUB-1")) {
    return CalendarSubscription{id, QStringLiteral("Feed"), address, QStringLiteral("#EA4335"), true};
}

ScriptedResponse calendarAnswer(QByteArray body, int status = 200) {
    ScriptedResponse response;
    response.status = status;
    response.body = std::move(body);
    response.contentType = "text/calendar; charset=utf-8";
    return response;
}

// Keeps only the events. An empty list can therefore mean a failure as well as a feed with nothing
// in it; tests that must tell these apart await fetchSubscription() themselves.
QList<CalendarEvent> fetch(SubscriptionFeedFetcher& fetcher, const CalendarSubscription& subscription) {
    return awaitTask(fetcher.fetchSubscription(subscription)).feed.events;
}

TEST(SubscriptionFeedFetcher, ReadsTheFeedWithTheSubscriptionsCalendarAccountAndColour) {
    FakeHttpServer server;
    server.on("GET", QStringLiteral("/cal/basic.ics"), calendarAnswer(kFeed));
    SubscriptionFeedFetcher fetcher;
    // Spaces and tabs around the address are not part of it.
    const QList<CalendarEvent> events = fetch(
        fetcher, subscriptionAt(QStringLiteral(" \t") + server.url(QStringLiteral("/cal/basic.ics")) + u' '));

    // Stops the test here if the count is wrong, because the lines below index into the list.
    ASSERT_EQ(events.size(), 2);
    // The event id is the feed's UID behind a fixed prefix, while the calendar id below is the
    // subscription's id behind the same prefix.
    EXPECT_EQ(events[0].id, QStringLiteral("sub::first@example.com"));
    EXPECT_EQ(events[0].summary, QStringLiteral("Café meeting"));
    EXPECT_EQ(events[1].id, QStringLiteral("sub::second@example.com"));
    EXPECT_TRUE(events[1].isAllDay);
    for (const CalendarEvent& event : events) {
        EXPECT_EQ(event.calendarId, QStringLiteral("sub::SUB-1"));
        EXPECT_EQ(event.accountEmail, QStringLiteral("subscription"));
        EXPECT_EQ(event.colorHex, QStringLiteral("#EA4335"));
    }
    // A single request, and without credentials or cookies: the host of a feed is told nothing
    // about the user's accounts.
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest& request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_TRUE(request.header("authorization").isEmpty());
    EXPECT_TRUE(request.header("cookie").isEmpty());
}

TEST(SubscriptionFeedFetcher, FeedsFetchedAtOnceKeepTheirOwnCalendars) {
    FakeHttpServer server;
    ScriptedResponse slow = calendarAnswer(kFeed);
    // The delay makes the feed asked for first answer last. If the fetcher kept the current
    // subscription in one shared place, the second fetch would overwrite it and the slow events
    // would carry calendar B.
    slow.delayMs = 200;
    server.on("GET", QStringLiteral("/slow.ics"), slow);
    server.on("GET", QStringLiteral("/fast.ics"), calendarAnswer(kFeed));
    SubscriptionFeedFetcher fetcher;
    QCoro::Task<SubscriptionFetch> first = fetcher.fetchSubscription(
        subscriptionAt(server.url(QStringLiteral("/slow.ics")), QStringLiteral("A")));
    QCoro::Task<SubscriptionFetch> second = fetcher.fetchSubscription(
        subscriptionAt(server.url(QStringLiteral("/fast.ics")), QStringLiteral("B")));
    // Both fetches are already under way here; the later one is awaited first, while the other is
    // still held back by its delay.
    const QList<CalendarEvent> fast = awaitTask(std::move(second)).feed.events;
    const QList<CalendarEvent> slowEvents = awaitTask(std::move(first)).feed.events;
    ASSERT_EQ(fast.size(), 2);
    ASSERT_EQ(slowEvents.size(), 2);
    EXPECT_EQ(fast[0].calendarId, QStringLiteral("sub::B"));
    EXPECT_EQ(slowEvents[0].calendarId, QStringLiteral("sub::A"));
}

TEST(SubscriptionFeedFetcher, AFailingFeedGivesNoEventsAndSaysWhy) {
    struct Case {
        const char* what;
        ScriptedResponse response;
        const char* failure;  // the start of the reason, empty: any
    };
    // The answers that need more than a body and a status are built here, so that the table below
    // stays one line a case.
    ScriptedResponse dropped;
    dropped.dropConnection = true;
    ScriptedResponse cutShort = calendarAnswer(kFeed);
    cutShort.cutOffAfterBytes = 120;  // the status line and part of the body
    // The redirect has no body of its own, so events could come only from following it to the
    // local file.
    ScriptedResponse redirectToFile = calendarAnswer({}, 302);
    redirectToFile.headers = {{"Location", "file:///etc/hostname"}};
    ScriptedResponse page;
    page.body = "<html><body>Please sign in</body></html>";
    page.contentType = "text/html";
    // The 404 and 500 cases carry a perfectly readable feed, so only the status can be what makes
    // them fail.
    const QList<Case> cases{
        {"a page with a success status", page, "カレンダーではない応答です (HTTP 200, text/html)"},
        {"not found", calendarAnswer(kFeed, 404), "HTTP 404"},
        {"server error", calendarAnswer(kFeed, 500), "HTTP 500"},
        {"connection dropped", dropped, ""},
        {"body cut short", cutShort, ""},
        {"redirect to a local file", redirectToFile, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server and fetcher for each case keep the connection count, and any state of the
        // network layer, from reaching into the next one.
        FakeHttpServer server;
        server.on("GET", QStringLiteral("/feed.ics"), c.response);
        SubscriptionFeedFetcher fetcher;
        const SubscriptionFetch fetched =
            awaitTask(fetcher.fetchSubscription(subscriptionAt(server.url(QStringLiteral("/feed.ics")))));
        EXPECT_EQ(fetched.outcome, SubscriptionFetch::Outcome::failed);
        EXPECT_TRUE(fetched.feed.events.isEmpty());
        EXPECT_FALSE(fetched.failure.isEmpty());
        EXPECT_TRUE(fetched.failure.startsWith(QString::fromUtf8(c.failure)))
            << fetched.failure.toStdString();
        // Shows that the failure came from talking to the server and not from refusing the
        // address. It is a lower bound because the network layer may open more than one
        // connection.
        EXPECT_GE(server.connectionCount(), 1);
    }
}

// The validators of the answer read come back; sent with the next request, an unchanged feed answers
// 304 and is reported unchanged without a body to read.
TEST(SubscriptionFeedFetcher, AConditionalRequestCarriesTheValidatorsOfTheFeedRead) {
    FakeHttpServer server;
    const QByteArray tag = "\"v1\"";
    const QByteArray modified = "Wed, 01 May 2024 09:00:00 GMT";
    // Answers by If-None-Match alone. The first request has no such header and gets the full feed
    // with both validators; the second sends the tag and gets 304.
    server.setHandler([&](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
        if (request.header("if-none-match") == tag) {
            ScriptedResponse unchanged = calendarAnswer({}, 304);
            // Only the tag is repeated here; Last-Modified is left out of the 304.
            unchanged.headers = {{"ETag", tag}};
            return unchanged;
        }
        ScriptedResponse full = calendarAnswer(kFeed);
        full.headers = {{"ETag", tag}, {"Last-Modified", modified}};
        return full;
    });
    SubscriptionFeedFetcher fetcher;
    const CalendarSubscription subscription = subscriptionAt(server.url(QStringLiteral("/feed.ics")));

    const SubscriptionFetch first = awaitTask(fetcher.fetchSubscription(subscription));
    ASSERT_EQ(first.outcome, SubscriptionFetch::Outcome::read);
    EXPECT_EQ(first.feed.events.size(), 2);
    // Both validators come back exactly as the server wrote them, the quotes of the tag included,
    // since the server compares the tag byte for byte.
    EXPECT_EQ(first.validators, (FeedValidators{tag, modified}));
    EXPECT_TRUE(server.requests().first().header("if-none-match").isEmpty());

    // The caller carries the validators from one fetch to the next; a fetch without them is
    // unconditional, as the first request showed.
    const SubscriptionFetch second = awaitTask(fetcher.fetchSubscription(subscription, first.validators));
    EXPECT_EQ(second.outcome, SubscriptionFetch::Outcome::unchanged);
    EXPECT_TRUE(second.feed.events.isEmpty());
    ASSERT_EQ(server.requests().size(), 2);
    // Both headers are sent together. The handler looks only at the tag, so the date has to be
    // checked separately.
    EXPECT_EQ(server.requests().last().header("if-modified-since"), modified);
}

TEST(SubscriptionFeedFetcher, OnlyWebAddressesAreFetched) {
    struct Case {
        QString urlString;
        // No value means that the address is refused.
        std::optional<QUrl> address;
    };
    const QList<Case> cases{
        {QStringLiteral("https://example.com/a.ics"), QUrl(QStringLiteral("https://example.com/a.ics"))},
        {QStringLiteral("http://example.com/a.ics"), QUrl(QStringLiteral("http://example.com/a.ics"))},
        {QStringLiteral(" webcal://example.com/p/a.ics?x=1\t"),
         QUrl(QStringLiteral("https://example.com/p/a.ics?x=1"))},
        // Only the lower-case scheme is rewritten; the other stays webcal, which is not fetched.
        {QStringLiteral("WEBCAL://example.com/a.ics"), std::nullopt},
        {QStringLiteral("file:///etc/passwd"), std::nullopt},
        {QStringLiteral("qrc:/symbols/calendar.svg"), std::nullopt},
        {QStringLiteral("ftp://example.com/a.ics"), std::nullopt},
        {QStringLiteral("data:text/calendar,BEGIN:VCALENDAR"), std::nullopt},
        {QStringLiteral("/etc/passwd"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubscriptionFeedFetcher::feedAddress(subscriptionAt(c.urlString)), c.address)
            << c.urlString.toStdString();
    }

    // A refused address sends nothing anywhere and gives no events.
    SubscriptionFeedFetcher fetcher;
    // A real, readable feed is written to disk, so that the empty result below can come only from
    // refusing the address and not from a missing file.
    QTemporaryDir folder;
    QFile local(folder.filePath(QStringLiteral("feed.ics")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write(kFeed);
    // Closing flushes the bytes; until then the file might still look empty to a reader.
    local.close();
    EXPECT_TRUE(fetch(fetcher, subscriptionAt(QUrl::fromLocalFile(local.fileName()).toString())).isEmpty());
}

TEST(SubscriptionFeedFetcher, WebcalIsFetchedOverTls) {
    FakeHttpServer server;  // plain HTTP: it never sees a request, only a TLS handshake it cannot read
    server.on("GET", QStringLiteral("/feed.ics"), calendarAnswer(kFeed));
    SubscriptionFeedFetcher fetcher;
    // The server never completes the TLS handshake, so this limit is what bounds the wait.
    fetcher.setTransferTimeout(500ms);
    // Built by hand from the port because the scheme has to be webcal.
    const QString address = QStringLiteral("webcal://127.0.0.1:%1/feed.ics").arg(server.port());
    EXPECT_TRUE(fetch(fetcher, subscriptionAt(address)).isEmpty());
    // A connection without a readable request shows that TLS was tried and that the fetcher did
    // not fall back to plain HTTP, which this server would have answered with two events.
    EXPECT_GE(server.connectionCount(), 1);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(SubscriptionFeedFetcher, AFeedThatSendsNothingTimesOut) {
    FakeHttpServer server;
    ScriptedResponse silent;
    silent.hang = true;
    server.on("GET", QStringLiteral("/feed.ics"), silent);
    SubscriptionFeedFetcher fetcher;
    // Short, so that the test does not sit through the fetcher's usual limit.
    fetcher.setTransferTimeout(300ms);
    EXPECT_TRUE(fetch(fetcher, subscriptionAt(server.url(QStringLiteral("/feed.ics")))).isEmpty());
    // On a busy machine the limit may end the fetch before the server has read the request.
    EXPECT_LE(server.requests().size(), 1) << "not tried again";
}

TEST(SubscriptionFeedFetcher, ABodyOverTheLimitFailsThatFeedOnly) {
    FakeHttpServer server;
    QByteArray padded = kFeed;
    // The 402 extra bytes go in after both events are complete. A fetcher that merely cut the body
    // at the limit would still find two events, so an empty list shows that the whole feed was
    // given up.
    padded.insert(padded.indexOf("END:VCALENDAR"), QByteArray(400, 'X') + "\r\n");
    server.on("GET", QStringLiteral("/big.ics"), calendarAnswer(padded));
    server.on("GET", QStringLiteral("/small.ics"), calendarAnswer(kFeed));
    SubscriptionFeedFetcher fetcher;
    // The limit is the exact size of the plain feed: one byte less and the small feed below would
    // fail too.
    fetcher.setMaxBodyBytes(kFeed.size());
    EXPECT_TRUE(fetch(fetcher, subscriptionAt(server.url(QStringLiteral("/big.ics")))).isEmpty());
    // A body of exactly the limit is read, and the fetcher goes on serving other feeds.
    EXPECT_EQ(fetch(fetcher, subscriptionAt(server.url(QStringLiteral("/small.ics")))).size(), 2);
}

TEST(SubscriptionFeedFetcher, ABodyThatIsNotUtf8IsReadInItsCharsetOrAGuessAndLogged) {
    struct Case {
        const char* what;
        QByteArray contentType;
        QByteArray summary;  // as sent
        QString read;
        // A piece of text that the log line must contain: the charset used for reading, or U+FFFD
        // where broken bytes were replaced instead.
        QString charsetLogged;
    };
    // The first case tells two close charsets apart: byte 0x80 is the euro sign in windows-1252
    // but a control character in ISO-8859-1. Some summaries are split into several literals
    // because a hex escape swallows every hex digit after it: without the split, the C after \xB0
    // would become part of the escape.
    const QList<Case> cases{
        {"charset of the Content-Type", "text/calendar; charset=\"windows-1252\"", "Caf\xe9 \x80 5",
         QStringLiteral("Café € 5"), QStringLiteral("windows-1252")},
        {"no charset", "text/calendar", "Caf\xe9", QStringLiteral("Café"), QStringLiteral("ISO-8859-1")},
        {"a charset no decoder knows", "text/calendar; charset=x-unknown", "Caf\xe9", QStringLiteral("Café"),
         QStringLiteral("ISO-8859-1")},
        {"UTF-8 named but broken", "text/calendar; charset=utf-8", "Caf\xe9", QStringLiteral("Café"),
         QStringLiteral("ISO-8859-1")},
        {"Shift_JIS, not named", "text/calendar", "\x89\xEF\x8B\x63", QStringLiteral("会議"),
         QStringLiteral("Shift_JIS")},
        {"UTF-8 with a stray byte", "text/calendar; charset=utf-8", "\xE4\xBC\x9A\xE8\xAD\xB0 \xE9",
         QStringLiteral("会議 \uFFFD"), QStringLiteral("U+FFFD")},
        // A capital with a mark before a letter is a Big5 pair, a sign before a space a half-width kana:
        // read in their context, they are German.
        {"German in Latin-1, not named", "text/calendar", "\xC4rzte \xA9 Firma",
         QStringLiteral("Ärzte © Firma"), QStringLiteral("ISO-8859-1")},
        {"a temperature in Windows-1252, not named", "text/calendar",
         "Temperatur 21\xB0"
         "C \x96 drau\xDF"
         "en",
         QStringLiteral("Temperatur 21°C – draußen"), QStringLiteral("windows-1252")},
        // Two marked letters opening a word are one kanji in EUC-JP, two paragraph signs one hanzi in Big5.
        {"Finnish in Latin-1, not named", "text/calendar", "\xC4\xE4nestys", QStringLiteral("Äänestys"),
         QStringLiteral("ISO-8859-1")},
        {"paragraph signs in Windows-1252, not named", "text/calendar", "\xA7\xA7 12-14 BGB",
         QStringLiteral("§§ 12-14 BGB"), QStringLiteral("ISO-8859-1")},
        {"UTF-8 names beside a Latin-1 one", "text/calendar", "M\xC3\xBCller, J\xC3\xBCrgen, K\xF6ln",
         QStringLiteral("Müller, Jürgen, K\uFFFDln"), QStringLiteral("U+FFFD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHttpServer server;
        // Works on a copy, because kFeed is shared and constant. Only the first event's summary
        // changes, and the rest of the feed is plain ASCII, so these bytes alone decide how the
        // body is read.
        ScriptedResponse answer = calendarAnswer(QByteArray(kFeed).replace("Caf\xc3\xa9 meeting", c.summary));
        // Replaces the utf-8 type that calendarAnswer() sets, which would otherwise name a charset
        // in every case.
        answer.contentType = c.contentType;
        server.on("GET", QStringLiteral("/feed.ics"), answer);
        SubscriptionFeedFetcher fetcher;
        CalendarSubscription subscription = subscriptionAt(server.url(QStringLiteral("/feed.ics")));
        subscription.name = QStringLiteral("Old feed 81c4");
        // Lines of earlier cases stay in the log under the same name, so they are counted before
        // the fetch; exactly one more must appear.
        const int logged = syncLogMessages().filter(QStringLiteral("Old feed 81c4")).size();
        const QList<CalendarEvent> events = fetch(fetcher, subscription);
        ASSERT_EQ(events.size(), 2);
        EXPECT_EQ(events[0].summary, c.read);
        const QStringList lines = syncLogMessages().filter(QStringLiteral("Old feed 81c4"));
        ASSERT_EQ(lines.size(), logged + 1);
        EXPECT_TRUE(lines.last().contains(c.charsetLogged)) << lines.last().toStdString();
    }
}

// Neither event can be read: the first has a start that is not in iCalendar form, the second has
// none. They are reported together in a single line that gives their number, not in one line each.
TEST(SubscriptionFeedFetcher, AFeedWhoseEventsAllFailToReadIsLoggedOnce) {
    FakeHttpServer server;
    server.on("GET", QStringLiteral("/feed.ics"),
              calendarAnswer(
                  "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:2024-05-01 09:00\r\nEND:VEVENT\r\n"
                  "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:no start\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
    server.on("GET", QStringLiteral("/empty.ics"), calendarAnswer("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
    SubscriptionFeedFetcher fetcher;
    CalendarSubscription subscription = subscriptionAt(server.url(QStringLiteral("/feed.ics")));
    // A name no other test uses, so that the filter below finds only this feed's lines.
    subscription.name = QStringLiteral("Broken feed 6e0f");
    EXPECT_TRUE(fetch(fetcher, subscription).isEmpty());
    const QStringList lines = syncLogMessages().filter(QStringLiteral("Broken feed 6e0f"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("VEVENT 2件"))) << lines.first().toStdString();

    // A feed without events says nothing.
    subscription = subscriptionAt(server.url(QStringLiteral("/empty.ics")));
    // An empty feed gives the same empty list as the broken one; only the absence of a log line
    // tells them apart.
    subscription.name = QStringLiteral("Empty feed 6e0f");
    EXPECT_TRUE(fetch(fetcher, subscription).isEmpty());
    EXPECT_TRUE(syncLogMessages().filter(QStringLiteral("Empty feed 6e0f")).isEmpty());
}

}  // namespace

}  // namespace subscription_feed_fetcher_test
