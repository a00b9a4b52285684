/*
 * Tests the client of the booking service against a fake server and a fake keyring. Registering an
 * account trades its refresh token for an owner token, which is kept in one keyring item, a JSON
 * map from account to token. Later requests look the token up there and send it as a bearer token,
 * and static decoders turn the replies into values. The tests compare three sides: what the server
 * recorded, what the keyring holds, and the English text of the error. Many of them register an
 * account first, because a request without a stored token is refused before it is sent.
 */
#include "services/booking_link_service.h"

#include "platform/secret_store.h"
#include "services/network_error.h"
#include "support/await_task.h"
#include "support/fake_booking_server.h"
#include "support/locale_scopes.h"
#include "support/slow_secret_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace booking_link_service_test {

namespace {

using namespace std::chrono_literals;

// These serve as keys of the stored map. enabledAccounts() is expected to list this one before
// kBob.
const QString kAlice = QStringLiteral("alice@example.com");
const QString kBob = QStringLiteral("bob@example.com");

class BookingClient : public ::testing::Test {
protected:
    // Makes both accounts known to the server with the refresh tokens the tests register with. The
    // second calendar has no colour, so decoding an absent value is covered too.
    BookingClient() {
        m_server.addGoogleConnection(
            kAlice, QStringLiteral("rt-alice"),
            {{QStringLiteral("primary"), QStringLiteral("Alice"), true, QStringLiteral("#33AA55")},
             {QStringLiteral("team"), QStringLiteral("Team & Co"), false, std::nullopt}});
        m_server.addGoogleConnection(kBob, QStringLiteral("rt-bob"), {});
    }

    // The stored map as a JSON object, or nothing without an item.
    [[nodiscard]] std::optional<QJsonObject> storedMap() {
        // Reads the items directly and not through the service, so it also works while failLoads
        // is set, as the keyring failure test needs.
        const std::optional<QByteArray> item = m_keyring.items().item(BookingLinkService::kKeychainService,
                                                                      BookingLinkService::kKeychainAccount);
        // No item and an empty map are different results: removing the last account must leave the
        // latter.
        if (!item) {
            return std::nullopt;
        }
        return QJsonDocument::fromJson(*item).object();
    }
    // Puts raw bytes in place without the service, so a test can start from data the service would
    // not write itself.
    void storeItem(const QByteArray& data) {
        m_keyring.items().setItem(BookingLinkService::kKeychainService, BookingLinkService::kKeychainAccount,
                                  data);
    }

    // Runs a request and returns the error's English description; fails the test when it succeeds.
    template <typename T>
    std::string failureOf(QCoro::Task<T> task) {
        // Descriptions depend on the interface language, so it is set to English until the text
        // has been taken in the handler below. Only AppError is caught; another exception leaves
        // this function and fails the test.
        InterfaceLanguage english(QStringLiteral("en"));
        try {
            awaitTask(std::move(task));
        } catch (const AppError& error) {
            return error.description().toStdString();
        }
        // ADD_FAILURE does not stop the test. The empty text returned next then also fails the
        // caller's comparison.
        ADD_FAILURE() << "the request succeeded";
        return {};
    }

    // The service is given this server's root and a pointer to the keyring, so both are declared
    // before it and are destroyed after it.
    FakeBookingServer m_server;
    SlowSecretStore m_keyring{5ms};
    BookingLinkService m_service{m_server.root(), &m_keyring};
};

TEST_F(BookingClient, RegisteringSendsTheRefreshTokenAndKeepsTheOwnerTokenOfEachAccount) {
    awaitTask(m_service.registerAccount(kAlice, QStringLiteral("rt-alice")));
    const QList<RecordedRequest> registrations = m_server.requestsTo("POST", "/api/register");
    ASSERT_EQ(registrations.size(), 1);
    // The body holds the refresh token alone; the account is not sent.
    EXPECT_EQ(QJsonDocument::fromJson(registrations[0].body).object(),
              (QJsonObject{{"refreshToken", "rt-alice"}}));
    EXPECT_EQ(registrations[0].header("Content-Type"), "application/json");
    // There is no owner token to send yet, as this very reply brings it.
    EXPECT_TRUE(registrations[0].header("Authorization").isEmpty());

    awaitTask(m_service.registerAccount(kBob, QStringLiteral("rt-bob")));
    EXPECT_EQ(storedMap(),
              (QJsonObject{{kAlice, m_server.ownerToken(kAlice)}, {kBob, m_server.ownerToken(kBob)}}));
    // Registering again replaces the account's token and keeps the other.
    const QString first = m_server.ownerToken(kAlice);
    awaitTask(m_service.registerAccount(kAlice, QStringLiteral("rt-alice")));
    // The server hands out a new token per registration. Without this check the map comparison
    // below could pass with the old token still stored.
    EXPECT_NE(m_server.ownerToken(kAlice), first);
    EXPECT_EQ(storedMap(),
              (QJsonObject{{kAlice, m_server.ownerToken(kAlice)}, {kBob, m_server.ownerToken(kBob)}}));
    EXPECT_EQ(awaitTask(m_service.enabledAccounts()), (QStringList{kAlice, kBob}));

    // A refresh token the service does not accept stores nothing.
    EXPECT_EQ(
        failureOf(m_service.registerAccount(QStringLiteral("carol@example.com"), QStringLiteral("rt-x"))),
        "Authentication failed. Turn the booking page off and on again.");
    // Still the two accounts from before; the refused one was not added.
    EXPECT_EQ(storedMap()->size(), 2);
}

TEST_F(BookingClient, AuthorisedRequestsCarryTheOwnerTokenAndABodyItsType) {
    awaitTask(m_service.registerAccount(kAlice, QStringLiteral("rt-alice")));
    const QList<BackendCalendar> calendars = BookingLinkService::decodeCalendarsResponse(awaitTask(
        m_service.authorizedRequest("GET", QStringLiteral("/api/calendars"), kAlice, std::nullopt)));
    ASSERT_EQ(calendars.size(), 2);
    EXPECT_EQ(calendars[0].backgroundColor, QStringLiteral("#33AA55"));
    EXPECT_EQ(calendars[1].backgroundColor, std::nullopt);
    // Taken right after the call, so the last recorded request is the calendar query and not the
    // registration before it.
    const RecordedRequest get = m_server.requests().last();
    EXPECT_EQ(get.header("Authorization"), "Bearer " + m_server.ownerToken(kAlice).toUtf8());
    // Passing std::nullopt as the body means that no content type is sent either.
    EXPECT_TRUE(get.header("Content-Type").isEmpty());

    BookingLinkDraft draft;
    draft.ownerName = QStringLiteral("Alice");
    draft.meetingTitle = QStringLiteral("Intro");
    draft.durationMinutes = 45;
    draft.calId = QStringLiteral("primary");
    draft.busyCalIds = {QStringLiteral("team"), QStringLiteral("primary")};
    draft.workStartHour = 9;
    draft.workEndHour = 18;
    draft.daysAhead = 7;
    draft.weekdaysOnly = false;
    // authorizedRequest() takes the body as finished bytes, so the draft is serialised here.
    const QByteArray body = QJsonDocument(draft.requestBody()).toJson(QJsonDocument::Compact);
    const BookingLink created = BookingLinkService::decodeLinkResponse(
        awaitTask(m_service.authorizedRequest("POST", QStringLiteral("/api/links"), kAlice, body)));
    EXPECT_EQ(m_server.requests().last().header("Content-Type"), "application/json");
    // The decoded reply must equal the link the server keeps, so a field lost on the way back
    // would show here. The list request below checks the same link through the other decoder.
    EXPECT_EQ(m_server.links(kAlice), QList<BookingLink>{created});
    EXPECT_EQ(created.meetingTitle, QStringLiteral("Intro"));
    EXPECT_EQ(BookingLinkService::decodeLinksResponse(awaitTask(
                  m_service.authorizedRequest("GET", QStringLiteral("/api/links"), kAlice, std::nullopt))),
              QList<BookingLink>{created});
}

TEST_F(BookingClient, AnAccountWithoutOwnerTokenIsRefusedBeforeAnyRequest) {
    // Here the keyring has no item at all. After the registration of kBob there is a map, but
    // without this account, and the answer must be the same.
    EXPECT_EQ(
        failureOf(m_service.authorizedRequest("GET", QStringLiteral("/api/links"), kAlice, std::nullopt)),
        "The booking page is not turned on for this account.");
    awaitTask(m_service.registerAccount(kBob, QStringLiteral("rt-bob")));
    // Counted after that registration, so an unchanged number proves that the refused call sent
    // nothing.
    const qsizetype sent = m_server.requests().size();
    EXPECT_EQ(
        failureOf(m_service.authorizedRequest("GET", QStringLiteral("/api/links"), kAlice, std::nullopt)),
        "The booking page is not turned on for this account.");
    EXPECT_EQ(m_server.requests().size(), sent);
}

TEST_F(BookingClient, FailedRepliesReadAsTheServiceWroteThem) {
    awaitTask(m_service.registerAccount(kAlice, QStringLiteral("rt-alice")));
    struct Case {
        int status;
        QByteArray body;
        const char* description;
    };
    // Status 401 gives a fixed sentence whatever the body says. Otherwise a text under "error" is
    // shown alone, as in "database down". If that key is absent, is no text (42) or the body is no
    // object, the whole body is shown. Bytes that are not valid text leave the message empty, and
    // a 302 counts as a failure and is not followed.
    const Case cases[] = {
        {401, R"({"error":"token expired"})",
         "Authentication failed. Turn the booking page off and on again."},
        {500, R"({"error":"database down"})", "Server error (500): database down"},
        {500, R"({"detail":"database down"})", R"(Server error (500): {"detail":"database down"})"},
        {502, R"({"error":42})", R"(Server error (502): {"error":42})"},
        {500, R"(["error"])", R"(Server error (500): ["error"])"},
        {500, "", "Server error (500): "},
        {503, "\xff\xfe not text", "Server error (503): "},
        {302, "", "Server error (302): "},
    };
    for (const Case& c : cases) {
        // Set anew in each round, because it replaces only the next matching reply.
        m_server.failNext("GET", QStringLiteral("/api/links"), c.status, c.body);
        EXPECT_EQ(
            failureOf(m_service.authorizedRequest("GET", QStringLiteral("/api/links"), kAlice, std::nullopt)),
            c.description)
            << c.status << " " << c.body.toStdString();
    }
    // No answer at all is the network's failure.
    BookingLinkService nowhere(QUrl(QStringLiteral("http://127.0.0.1:1")), &m_keyring);
    // This client shares the keyring, so the token is found and the call gets as far as the
    // connection. The error type and kind are checked here, not a text.
    try {
        awaitTask(nowhere.authorizedRequest("GET", QStringLiteral("/api/links"), kAlice, std::nullopt));
        ADD_FAILURE() << "a request without a server succeeded";
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::connectionRefused);
    }
}

TEST_F(BookingClient, RepliesMustHoldEveryKey) {
    // A registration that says "not ok" but carries every key still counts.
    m_server.failNext("POST", QStringLiteral("/api/register"), 200,
                      R"({"ok":false,"ownerId":"o","email":"someone@else","ownerToken":"tok","extra":1})");
    awaitTask(m_service.registerAccount(kAlice, QStringLiteral("rt-alice")));
    // Stored under the account that was asked for, not under the email in the reply.
    EXPECT_EQ(storedMap(), (QJsonObject{{kAlice, "tok"}}));

    // "ownerToken" is left out, and the message names the four required keys together without
    // saying which one failed.
    m_server.failNext("POST", QStringLiteral("/api/register"), 200,
                      R"({"ok":true,"ownerId":"o","email":"b"})");
    EXPECT_EQ(
        failureOf(m_service.registerAccount(kBob, QStringLiteral("rt-bob"))),
        "The response could not be read: \"ok\", \"ownerId\", \"email\" or \"ownerToken\" is missing or has "
        "the wrong type");
    EXPECT_EQ(storedMap(), (QJsonObject{{kAlice, "tok"}})) << "the keyring stays as it was";

    QJsonObject withoutCreation = toJson(sampleBookingLink(QStringLiteral("l2")));
    // The incomplete link comes second in the array, which is why the error below names index 1.
    // One bad link makes the whole list fail.
    withoutCreation.remove(QStringLiteral("createdAt"));
    const QByteArray links =
        QJsonDocument(QJsonObject{{"links", QJsonArray({toJson(sampleBookingLink(QStringLiteral("l1"))),
                                                        withoutCreation})}})
            .toJson(QJsonDocument::Compact);
    // failureOf() wants a task, but the decoder is an ordinary function, so a small coroutine
    // wraps it. The body is passed as a parameter because a coroutine copies its parameters into
    // its own frame, while captures would stay in the temporary lambda.
    EXPECT_EQ(failureOf([](QByteArray body) -> QCoro::Task<> {
                  (void)BookingLinkService::decodeLinksResponse(body);
                  co_return;
              }(links)),
              "The response could not be read: \"links\"[1]: a key is missing or has the wrong type");
    EXPECT_EQ(failureOf([]() -> QCoro::Task<> {
                  (void)BookingLinkService::decodeCalendarsResponse("not json");
                  co_return;
              }()),
              "The response could not be read: the data is not valid JSON (illegal value at offset 1)");

    // A reply past the limit is not read.
    m_server.failNext("GET", QStringLiteral("/api/calendars"), 200,
                      QByteArray(BookingLinkService::kMaxReplyBytes + 1, ' '));
    // One byte over the limit of 4194304. The message speaks of the size and not of invalid JSON,
    // so the size is what stops the reply.
    EXPECT_EQ(
        failureOf(m_service.authorizedRequest("GET", QStringLiteral("/api/calendars"), kAlice, std::nullopt)),
        "The response could not be read: the reply is larger than 4194304 bytes");
}

TEST_F(BookingClient, TwoRegistrationsAnsweredTogetherKeepBothTokens) {
    // Holds the replies back so that both registrations are under way at once. Each has to add its
    // token to the one shared map. If both read the old map and then saved, the later save would
    // drop the other's token.
    m_server.delayRegistrations(50);
    // A QCoro task starts running when it is created, so both are already going before the first
    // await.
    QCoro::Task<> alice = m_service.registerAccount(kAlice, QStringLiteral("rt-alice"));
    QCoro::Task<> bob = m_service.registerAccount(kBob, QStringLiteral("rt-bob"));
    awaitTask(std::move(alice));
    awaitTask(std::move(bob));
    EXPECT_EQ(storedMap(),
              (QJsonObject{{kAlice, m_server.ownerToken(kAlice)}, {kBob, m_server.ownerToken(kBob)}}));

    // A removal that overlaps a registration keeps the registration.
    QCoro::Task<> again = m_service.registerAccount(kAlice, QStringLiteral("rt-alice"));
    QCoro::Task<> removal = m_service.removeOwnerToken(kBob);
    awaitTask(std::move(again));
    awaitTask(std::move(removal));
    // Two changes to one item: the token of kAlice is renewed and that of kBob is gone. Saving a
    // map read too early would undo one of them.
    EXPECT_EQ(storedMap(), (QJsonObject{{kAlice, m_server.ownerToken(kAlice)}}));
}

TEST_F(BookingClient, AKeyringThatCannotBeReadChangesNothing) {
    awaitTask(m_service.registerAccount(kAlice, QStringLiteral("rt-alice")));
    const std::optional<QJsonObject> before = storedMap();
    // The count of saves is compared as well, since writing the same content again would not show
    // in the map.
    const int saves = m_keyring.saves;
    m_keyring.failLoads = true;
    // The four calls run one after the other while the list is built, before the first comparison.
    // They cover writing as well as reading, and a failed load must not be taken for an empty map.
    for (const std::string& failure :
         {failureOf(m_service.registerAccount(kBob, QStringLiteral("rt-bob"))),
          failureOf(m_service.removeOwnerToken(kAlice)), failureOf(m_service.enabledAccounts()),
          failureOf(
              m_service.authorizedRequest("GET", QStringLiteral("/api/links"), kAlice, std::nullopt))}) {
        EXPECT_EQ(failure, "The keyring operation failed.");
    }
    EXPECT_EQ(m_keyring.saves, saves) << "nothing is written over the other accounts' tokens";
    EXPECT_EQ(storedMap(), before);

    m_keyring.failLoads = false;
    // Now the map can be read but not written back: the removal has to report that, and the old
    // token stays.
    m_keyring.failSaves = true;
    EXPECT_EQ(failureOf(m_service.removeOwnerToken(kAlice)), "The keyring operation failed.");
    EXPECT_EQ(storedMap(), before);
}

TEST_F(BookingClient, StoredDataThatIsNoMapOfTextsReadsAsNone) {
    // Three ways to be unusable: no JSON, an object whose value is a number, and JSON that is an
    // array.
    for (const QByteArray& data :
         {QByteArray("not json"), QByteArray(R"({"a@example.com": 5})"), QByteArray("[]")}) {
        storeItem(data);
        EXPECT_EQ(awaitTask(m_service.enabledAccounts()), QStringList()) << data.toStdString();
    }
    // The item still holds "[]" from the last round, so registering replaces unusable data with a
    // proper map.
    awaitTask(m_service.registerAccount(kAlice, QStringLiteral("rt-alice")));
    EXPECT_EQ(storedMap(), (QJsonObject{{kAlice, m_server.ownerToken(kAlice)}}));

    // Removing the last account leaves an empty map behind.
    awaitTask(m_service.removeOwnerToken(kAlice));
    // Compared with an empty object and not with std::nullopt: the item itself stays.
    EXPECT_EQ(storedMap(), QJsonObject());
    EXPECT_EQ(awaitTask(m_service.enabledAccounts()), QStringList());
    // The one request is the registration; the removal happens in the keyring alone.
    EXPECT_EQ(m_server.requests().size(), 1) << "the service is not told";
}

TEST_F(BookingClient, DeletingEveryLinkListsThemAnewAndTakesAMissingOneAsDeleted) {
    awaitTask(m_service.registerAccount(kAlice, QStringLiteral("rt-alice")));
    awaitTask(m_service.registerAccount(kBob, QStringLiteral("rt-bob")));
    // The id holds a slash, a question mark and a space, which would change the path if they were
    // sent as they are.
    m_server.addLink(kAlice, sampleBookingLink(QStringLiteral("a/1?x y")));
    m_server.addLink(kAlice, sampleBookingLink(QStringLiteral("a2")));
    m_server.addLink(kBob, sampleBookingLink(QStringLiteral("b1")));
    // The first link goes between the list and its deletion.
    m_server.failNext("DELETE", QStringLiteral("/api/links/a/1?x y"), 404, R"({"error":"link not found"})");

    // Must not throw although the first deletion is answered with 404.
    awaitTask(m_service.deleteAllLinks(kAlice));
    const QList<RecordedRequest> deletions = m_server.requestsTo("DELETE", QStringLiteral("/api/links/a2"));
    ASSERT_EQ(deletions.size(), 1);
    QByteArrayList targets;
    // Goes through the raw targets, which show the escapes as they were sent and also the order of
    // the deletions.
    for (const RecordedRequest& request : m_server.requests()) {
        if (request.method == "DELETE") {
            targets.append(request.target);
        }
    }
    // The slash becomes %2F, the question mark %3F and the space %20. The second target shows that
    // the work went on after the 404.
    EXPECT_EQ(targets, (QByteArrayList{"/api/links/a%2F1%3Fx%20y", "/api/links/a2"}))
        << "one path segment each";
    // The prepared 404 answered in place of a real deletion, so this link is still on the server,
    // while a2 is gone.
    EXPECT_TRUE(m_server.links(kAlice).size() == 1 &&
                m_server.links(kAlice)[0].id == QStringLiteral("a/1?x y"));
    // Deleting for one account leaves the links of the other alone.
    EXPECT_EQ(m_server.links(kBob).size(), 1);

    // Any other failure stops at once.
    m_server.failNext("DELETE", QStringLiteral("/api/links/b1"), 500, R"({"error":"try later"})");
    // Unlike a 404, a 500 reaches the caller, and the link stays.
    EXPECT_EQ(failureOf(m_service.deleteAllLinks(kBob)), "Server error (500): try later");
    EXPECT_EQ(m_server.links(kBob).size(), 1);
}

TEST_F(BookingClient, ABuildWithoutServiceFailsAtOnce) {
    // std::nullopt in place of the server's address stands for a build without the service.
    BookingLinkService none(std::nullopt, &m_keyring);
    EXPECT_FALSE(none.hasService());
    EXPECT_EQ(failureOf(none.registerAccount(kAlice, QStringLiteral("rt-alice"))),
              "This build has no booking service.");
    // With a token in the keyring, the error below cannot come from an account that is not turned
    // on.
    storeItem(R"({"alice@example.com":"tok"})");
    EXPECT_EQ(failureOf(none.authorizedRequest("GET", QStringLiteral("/api/links"), kAlice, std::nullopt)),
              "This build has no booking service.");
    EXPECT_TRUE(m_server.requests().isEmpty());
    // Asked of the fixture's own client, which has an address: the host comes without scheme or
    // port.
    EXPECT_EQ(m_service.host(), QStringLiteral("127.0.0.1"));
}

}  // namespace

}  // namespace booking_link_service_test
