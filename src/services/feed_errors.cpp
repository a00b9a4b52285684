#include "services/feed_errors.h"

WeatherError::WeatherError(Kind kind)
    : AppError(QStringLiteral("天気を取得できませんでした。"),
               QStringLiteral("The weather could not be loaded.")),
      m_kind(kind) {}

StockQuoteError::StockQuoteError(Kind kind)
    : AppError(QStringLiteral("株価を取得できませんでした。"),
               QStringLiteral("The stock prices could not be loaded.")),
      m_kind(kind) {}

NewsError::NewsError(Kind kind)
    : AppError(QStringLiteral("ニュースを取得できませんでした。"),
               QStringLiteral("The news could not be loaded.")),
      m_kind(kind) {}

FeedDecodingError::FeedDecodingError(QString detail)
    : AppError(QStringLiteral("応答を読み取れませんでした。"),
               QStringLiteral("The answer could not be read.")),
      m_detail(std::move(detail)) {}
