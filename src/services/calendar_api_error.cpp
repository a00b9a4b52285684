#include "services/calendar_api_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kHttpJapanese = QStringLiteral("APIエラー(%1$d): %2$@");
const QString kHttpEnglish = QStringLiteral("API error (%1$d): %2$@");
const QString kDecodeJapanese = QStringLiteral("レスポンス解析エラー: %@");
const QString kDecodeEnglish = QStringLiteral("The response could not be read: %@");

}  // namespace

CalendarAPIError::CalendarAPIError(Kind kind, int status, QString text)
    : AppError(kind == Kind::http ? kHttpJapanese : kDecodeJapanese,
               kind == Kind::http ? kHttpEnglish : kDecodeEnglish,
               kind == Kind::http ? QList<FormatArg>{status, text} : QList<FormatArg>{text}),
      m_kind(kind),
      m_status(status),
      m_text(std::move(text)) {}

CalendarAPIError CalendarAPIError::http(int status, const QString& body) {
    return {Kind::http, status, body};
}

CalendarAPIError CalendarAPIError::decode(const QString& text) {
    return {Kind::decode, 0, text};
}

QStringList CalendarAPIError::reasons() const {
    QStringList found;
    if (m_kind != Kind::http) {
        return found;
    }
    const QJsonArray errors = QJsonDocument::fromJson(m_text.toUtf8())
                                  .object()
                                  .value(QStringLiteral("error"))
                                  .toObject()
                                  .value(QStringLiteral("errors"))
                                  .toArray();
    for (const QJsonValue& error : errors) {
        const QJsonValue reason = error.toObject().value(QStringLiteral("reason"));
        if (reason.isString()) {
            found.append(reason.toString());
        }
    }
    return found;
}
