#include "services/capped_download.h"

#include "services/reply_timeout.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"

#include <gtest/gtest.h>

namespace capped_download_test {

namespace {

using namespace std::chrono_literals;

ScriptedResponse answer(int status, QByteArray body, QByteArray contentType = "text/plain") {
    ScriptedResponse response;
    response.status = status;
    response.body = std::move(body);
    response.contentType = std::move(contentType);
    return response;
}

CappedDownload get(FakeHttpServer& server, const QString& path, qint64 maxBytes,
                   std::function<void(QNetworkReply&)> onStarted = {}) {
    QNetworkAccessManager network;
    return awaitTask(
        cappedDownload(network, QNetworkRequest(QUrl(server.url(path))), maxBytes, std::move(onStarted)));
}

TEST(CappedDownload, GivesStatusBodyAndContentTypeOfAnyAnswer) {
    FakeHttpServer server;
    server.on("GET", "/ok", answer(200, "hello", "text/calendar; charset=ISO-8859-1"));
    server.on("GET", "/missing", answer(404, "no such page", "text/html"));

    const CappedDownload ok = get(server, "/ok", 100);
    ASSERT_TRUE(ok.status.has_value());
    EXPECT_EQ(*ok.status, 200);
    EXPECT_TRUE(ok.isSuccess());
    EXPECT_EQ(ok.body, "hello");
    EXPECT_EQ(ok.contentType, "text/calendar; charset=ISO-8859-1");
    EXPECT_EQ(charsetOfContentType(ok.contentType), "ISO-8859-1");

    const CappedDownload missing = get(server, "/missing", 100);
    ASSERT_TRUE(missing.status.has_value());
    EXPECT_EQ(*missing.status, 404);
    EXPECT_FALSE(missing.isSuccess());
    EXPECT_EQ(missing.body, "no such page");
}

TEST(CappedDownload, ABodyAtTheLimitIsReadAndOneByteMoreIsNot) {
    FakeHttpServer server;
    server.on("GET", "/ten", answer(200, QByteArray(10, 'x')));
    EXPECT_EQ(get(server, "/ten", 10).body.size(), 10);
    const CappedDownload over = get(server, "/ten", 9);
    EXPECT_TRUE(over.tooLarge);
    EXPECT_FALSE(over.isSuccess());
    EXPECT_TRUE(over.body.isEmpty());
}

TEST(CappedDownload, ABodyCutShortOrAbortedHasNoStatus) {
    FakeHttpServer server;
    ScriptedResponse cut = answer(200, QByteArray(4000, 'x'));
    cut.cutOffAfterBytes = 200;
    server.on("GET", "/cut", cut);
    ScriptedResponse hanging = answer(200, "late");
    hanging.hang = true;
    server.on("GET", "/hang", hanging);

    const CappedDownload cutShort = get(server, "/cut", 1 << 20);
    EXPECT_FALSE(cutShort.status.has_value());
    EXPECT_NE(cutShort.error, QNetworkReply::NoError);
    EXPECT_FALSE(cutShort.isSuccess());

    bool timedOut = false;
    const CappedDownload silent = get(server, "/hang", 100, [&timedOut](QNetworkReply& reply) {
        ReplyTimeout::arm(&reply, 100ms);
        QObject::connect(&reply, &QNetworkReply::finished, [&] { timedOut = ReplyTimeout::expired(reply); });
    });
    EXPECT_FALSE(silent.status.has_value());
    EXPECT_EQ(silent.error, QNetworkReply::OperationCanceledError);
    EXPECT_TRUE(timedOut);
    EXPECT_TRUE(silent.timedOut) << "the result says so too";
    EXPECT_FALSE(cutShort.timedOut);
}

TEST(CappedDownload, AnyMethodSendsItsBodyUnderTheSameLimit) {
    FakeHttpServer server;
    server.on("POST", "/items", answer(201, "created"));
    server.on("DELETE", "/items/1", answer(200, QByteArray(50, 'x')));
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(server.url(QStringLiteral("/items"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const CappedDownload created = awaitTask(cappedRequest(network, "POST", request, R"({"a":1})", 100));
    EXPECT_EQ(created.status, 201);
    EXPECT_EQ(created.body, "created");
    ASSERT_EQ(server.requestsTo("POST", "/items").size(), 1);
    EXPECT_EQ(server.requestsTo("POST", "/items")[0].body, R"({"a":1})");

    const CappedDownload deleted = awaitTask(cappedRequest(
        network, "DELETE", QNetworkRequest(QUrl(server.url(QStringLiteral("/items/1")))), {}, 10));
    EXPECT_EQ(server.requestsTo("DELETE", "/items/1").size(), 1);
    EXPECT_TRUE(deleted.tooLarge);
}

TEST(CappedDownload, TheContentTypeIsTheLastAnswers) {
    const struct {
        const char* header;
        const char* last;
    } rows[] = {
        {"text/calendar", "text/calendar"},
        {"text/calendar; charset=utf-8", "text/calendar; charset=utf-8"},
        {"text/html, text/html; charset=utf-8", "text/html; charset=utf-8"},
        {"text/html,text/calendar", "text/calendar"},
        {"text/html; charset=utf-8, text/calendar; charset=\"a, b\"", "text/calendar; charset=\"a, b\""},
        {"", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(lastContentType(QString::fromLatin1(row.header)), QString::fromLatin1(row.last))
            << row.header;
    }
}

TEST(CappedDownload, CharsetOfContentTypes) {
    EXPECT_EQ(charsetOfContentType(QStringLiteral("text/html; charset=\"Shift_JIS\"")), "Shift_JIS");
    EXPECT_EQ(charsetOfContentType(QStringLiteral("text/html;CHARSET=utf-8; q=1")), "utf-8");
    EXPECT_EQ(charsetOfContentType(QStringLiteral("text/html")), "");
    EXPECT_EQ(charsetOfContentType(QString()), "");
}

}  // namespace

}  // namespace capped_download_test
