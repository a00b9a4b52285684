/*
 * Answers requests from three maps keyed by path, which the handler reads anew each time, so a
 * test may change them between two requests. The checks run in a fixed order: browser header,
 * redirect, bare status, then resource, and the first that applies decides the answer. The feed
 * and page builders only make bytes; these are reachable once they are stored under a path.
 */
#include "support/fake_news_server.h"

namespace {

QByteArray escaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

}  // namespace

FakeNewsServer::FakeNewsServer() {
    setHandler([this](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
        if (!request.header("User-Agent").startsWith("Mozilla/5.0")) {
            return ScriptedResponse{403, "<html><body>Forbidden</body></html>", "text/html"};
        }
        // A path that is also in `statuses` or `resources` still redirects, as this lookup comes
        // first. A target such as "/b" gets this server's address in front, and a whole address
        // goes out as it is.
        if (const auto target = redirects.constFind(request.path); target != redirects.cend()) {
            const QString location = target->startsWith(u'/') ? url(*target) : *target;
            return ScriptedResponse{302, {}, "text/html", {{"Location", location.toUtf8()}}};
        }
        if (const auto status = statuses.constFind(request.path); status != statuses.cend()) {
            return ScriptedResponse{*status, {}, "text/html"};
        }
        const auto resource = resources.constFind(request.path);
        if (resource == resources.cend()) {
            return ScriptedResponse{404, "<!DOCTYPE html><html><body><h1>404 Not Found</h1></body></html>",
                                    "text/html; charset=utf-8"};
        }
        // Either header is enough for a 304, and its value is not compared with anything. The
        // check follows the resource lookup, so an unknown path stays a 404 even for a conditional
        // request.
        if (!request.header("If-Modified-Since").isEmpty() || !request.header("If-None-Match").isEmpty()) {
            return ScriptedResponse{304, {}, resource->contentType};
        }
        ScriptedResponse answer{200, resource->body, resource->contentType};
        // Only the full 200 answer carries the resource's delay; the answers above leave `delayMs`
        // alone.
        answer.delayMs = resource->delayMs;
        return answer;
    });
}

QByteArray FakeNewsServer::rssFeed(int count) const {
    QByteArray feed =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Fake</title>";
    // Items count from 1, and a `count` of 0 gives a channel without items. The link is escaped
    // because it stands inside XML text.
    for (int i = 1; i <= count; ++i) {
        feed += "<item><title>Headline " + QByteArray::number(i) + "</title><link>" +
                escaped(url(QStringLiteral("/article/%1").arg(i))) +
                "</link><source>Fake Times</source><pubDate>Sat, 12 Dec 2026 23:15:00 GMT</pubDate></item>";
    }
    return feed + "</channel></rss>";
}

QByteArray FakeNewsServer::articlePage(const QString& title, const QString& imageURL,
                                       const QString& description) {
    return "<!DOCTYPE html><html><head><meta property=\"og:title\" content=\"" + escaped(title) +
           "\"><meta property=\"og:image\" content=\"" + escaped(imageURL) +
           "\"><meta property=\"og:description\" content=\"" + escaped(description) +
           "\"></head><body></body></html>";
}

void FakeNewsServer::serveFeed(const QString& path, const QByteArray& body, int delayMs) {
    resources.insert(path, Resource{body, "application/rss+xml; charset=utf-8", delayMs});
}

void FakeNewsServer::servePage(const QString& path, const QByteArray& body, const QByteArray& contentType,
                               int delayMs) {
    resources.insert(path, Resource{body, contentType, delayMs});
}

int FakeNewsServer::hits(const QString& path) const {
    int count = 0;
    for (const RecordedRequest& request : requests()) {
        // Whole paths are compared, so "/article/10" does not count for "/article/1".
        count += request.path == path ? 1 : 0;
    }
    return count;
}
