#include "services/calendar_api_error.h"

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
