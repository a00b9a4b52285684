#pragma once

#include "support/fake_http_server.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// A web server of news feeds and article pages on 127.0.0.1, answering as news sites do: a request
// without a browser "User-Agent" gets 403, an unknown path 404 with an HTML page, a conditional request
// for an unchanged resource 304. Paths are served from the maps below; `redirects` answers 302 to its
// target (a path of this server or a whole address).
class FakeNewsServer : public FakeHttpServer {
public:
    FakeNewsServer();

    struct Resource {
        QByteArray body;
        QByteArray contentType;
        int delayMs = 0;
    };

    // An RSS 2.0 feed of `count` items "Headline 1" ... linking to "/article/1" ... of this server.
    [[nodiscard]] QByteArray rssFeed(int count) const;
    // An article page with its Open Graph title, picture and description.
    [[nodiscard]] static QByteArray articlePage(const QString& title, const QString& imageURL,
                                                const QString& description);

    void serveFeed(const QString& path, const QByteArray& body, int delayMs = 0);
    void servePage(const QString& path, const QByteArray& body,
                   const QByteArray& contentType = "text/html; charset=utf-8", int delayMs = 0);

    QHash<QString, Resource> resources;  // by path
    QHash<QString, QString> redirects;   // by path
    QHash<QString, int> statuses;        // by path: answered with that status and no body

    // Requests that reached one path.
    [[nodiscard]] int hits(const QString& path) const;
};
