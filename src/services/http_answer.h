#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

class QNetworkReply;

// The HTTP answer of a finished request: any status, with its body.
struct HttpAnswer {
    int status = 0;
    QByteArray body;

    [[nodiscard]] bool isSuccess() const { return status >= 200 && status <= 299; }
};

// Awaits `reply` (deleted when the task ends) and gives its status and body. A reply without an HTTP status
// (no answer came, or the address was no web address) throws NetworkError.
[[nodiscard]] QCoro::Task<HttpAnswer> httpAnswerOf(QNetworkReply* reply);

// The body as UTF-8 text, or the empty text when it is not valid UTF-8.
[[nodiscard]] QString utf8TextOrEmpty(const QByteArray& body);
