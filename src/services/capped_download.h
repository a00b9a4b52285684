#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// What a request read with a body limit gave. A reply whose declared length or streamed body passes
// the limit is aborted at once and gives no body.
struct CappedDownload {
    // The HTTP status, when the reply carried one (then the body of any status is here).
    std::optional<int> status;
    QByteArray body;
    // The Content-Type header as the server sent it ("text/calendar; charset=ISO-8859-1"), or empty.
    QString contentType;
    // The ETag and Last-Modified headers as the server sent them, or empty.
    QByteArray entityTag;
    QByteArray lastModified;
    // The address the body came from, after any redirect the request's policy followed.
    QUrl finalUrl;
    bool tooLarge = false;
    // The transport failure of a reply without a status (NoError otherwise).
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // The reply's own text for that failure.
    QString errorText;
    // The failure was the abort of a ReplyTimeout armed in `onStarted`.
    bool timedOut = false;

    [[nodiscard]] bool isSuccess() const { return !tooLarge && status && *status >= 200 && *status <= 299; }
};

// GETs `request` through `network`, reading at most `maxBytes` of body. `onStarted` sees the reply
// before it is awaited, e.g. to arm a ReplyTimeout or a total time limit; an abort from there leaves
// `error` set (and no status). The reply is deleted when the task ends.
[[nodiscard]] QCoro::Task<CappedDownload> cappedDownload(QNetworkAccessManager& network,
                                                         QNetworkRequest request, qint64 maxBytes,
                                                         std::function<void(QNetworkReply&)> onStarted = {});

// The same for any method, sending `body` with POST, PUT and other methods (a DELETE only when the body
// is not empty).
[[nodiscard]] QCoro::Task<CappedDownload> cappedRequest(QNetworkAccessManager& network, QByteArray method,
                                                        QNetworkRequest request, QByteArray body,
                                                        qint64 maxBytes,
                                                        std::function<void(QNetworkReply&)> onStarted = {});

// The Content-Type of the last answer in `header`: Qt joins those of every answer along a redirect
// chain with ", " ("text/html, text/calendar; charset=utf-8" gives "text/calendar; charset=utf-8").
[[nodiscard]] QString lastContentType(const QString& header);

// The charset parameter of a Content-Type value ("text/html; charset=Shift_JIS" gives "Shift_JIS"),
// without quotes, or empty.
[[nodiscard]] QString charsetOfContentType(const QString& contentType);
