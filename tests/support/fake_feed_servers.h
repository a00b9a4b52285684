#pragma once

// Fakes of the weather and finance services, each a FakeHttpServer on 127.0.0.1 answering as the real
// service does, documented errors included. Point a client at one through its DAYMOSAIC_<NAME>_URL
// variable (ScopedEndpoint) or by passing `url()` as a host.

#include "models/feed_records.h"
#include "support/fake_http_server.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// Sets DAYMOSAIC_<name>_URL for one scope and puts the previous value back.
class ScopedEndpoint {
public:
    ScopedEndpoint(const char* variable, const QString& root);
    ~ScopedEndpoint();
    ScopedEndpoint(const ScopedEndpoint&) = delete;
    ScopedEndpoint& operator=(const ScopedEndpoint&) = delete;

private:
    QByteArray m_variable;
    std::optional<QByteArray> m_previous;
};

// The forecast service: GET /v1/forecast. Checks the query as the service does (a latitude outside
// -90..90, a longitude outside -180..180, more than 16 forecast days, a missing coordinate: 400 with
// {"error": true, "reason": ...}) and answers `forecast` (or `scripted` when set).
class FakeForecastServer : public FakeHttpServer {
public:
    FakeForecastServer();

    // One day of a forecast answer; absent values are written as null.
    struct Day {
        QString date;  // "yyyy-MM-dd"
        std::optional<int> code = 1;
        std::optional<double> tempMax = 20;
        std::optional<double> tempMin = 10;
        std::optional<int> humidity = 60;
        std::optional<double> wind = 3;
    };
    // An answer of the service for `zone` with current conditions and these days.
    [[nodiscard]] static QJsonObject answer(const QString& zone, const QList<Day>& days);

    QJsonObject forecast = answer(QStringLiteral("Asia/Tokyo"), {});
    // When set, every valid request gets this instead of `forecast`.
    std::optional<ScriptedResponse> scripted;
};

// One host of the chart API: GET /v8/finance/chart/<symbol>. A symbol it does not know gets 404 with
// the service's error record; "range=1d&interval=1d" answers the symbol's quote, other ranges its
// history; an unknown range or interval gets 422 with the error record.
class FakeChartServer : public FakeHttpServer {
public:
    FakeChartServer();

    struct Quote {
        std::optional<double> price;
        std::optional<double> chartPreviousClose;
        std::optional<double> previousClose;
        std::optional<QString> shortName;
        std::optional<QString> currency = QStringLiteral("USD");
        int delayMs = 0;
    };
    // Entries of null are written as null; an absent list leaves the key out.
    struct History {
        QList<qint64> timestamps;
        std::optional<QList<std::optional<double>>> open;
        std::optional<QList<std::optional<double>>> high;
        std::optional<QList<std::optional<double>>> low;
        std::optional<QList<std::optional<double>>> close;
        int delayMs = 0;
    };

    QHash<QString, Quote> quotes;       // by symbol as the client meant it (decoded)
    QHash<QString, History> histories;  // by symbol
    // When set, every request gets this.
    std::optional<ScriptedResponse> scripted;
    // The decoded symbols asked for, in order.
    [[nodiscard]] QStringList askedSymbols() const;
};

// The CSV quote service: GET /q/l/?s=<symbol>&f=sd2t2ohlcv&e=csv. Answers a header line and a line of
// the symbol's fields; a symbol it does not know gets its fields as "N/D", as the service does.
class FakeCsvQuoteServer : public FakeHttpServer {
public:
    FakeCsvQuoteServer();

    QHash<QString, double> closes;  // by CSV symbol ("aapl.us")
    std::optional<ScriptedResponse> scripted;
};
