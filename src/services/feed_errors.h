#pragma once

#include "foundation/app_error.h"

// Failures of the information feeds' clients. The application state swallows them; their texts only
// reach logs and tests.

// A failure of the forecast service.
class WeatherError : public AppError {
public:
    enum class Kind {
        badResponse,  // no HTTP answer with a status from 200 to 299, or one too long to read
        noLocation,
    };

    explicit WeatherError(Kind kind);
    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// A failure of the quote and price-history services.
class StockQuoteError : public AppError {
public:
    enum class Kind {
        badResponse,  // no usable HTTP answer, or no address could be formed
        empty,        // an answer came but held no usable quote or price points
    };

    explicit StockQuoteError(Kind kind);
    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// A failure of the news feed or link-preview reader that is not the transport's own.
class NewsError : public AppError {
public:
    enum class Kind {
        badResponse,  // no usable address, no answer from 200 to 299, a body too long or not readable
    };

    explicit NewsError(Kind kind = Kind::badResponse);
    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// An answer whose body is not the JSON record the client reads. `detail` says what was wrong.
class FeedDecodingError : public AppError {
public:
    explicit FeedDecodingError(QString detail);
    [[nodiscard]] const QString& detail() const { return m_detail; }

private:
    QString m_detail;
};
