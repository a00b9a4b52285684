/*
 * Stands in for three web services by answering HTTP requests from data a test sets on the server
 * objects. Each constructor installs one handler, which returns `std::nullopt` for a method or
 * path it does not serve and otherwise builds an answer. The handlers read the public members when
 * a request arrives, so a test can change them between requests. The forecast server checks the
 * query before it looks at `scripted`, while the chart and CSV servers let `scripted` win over
 * their own lookups. `ScopedEndpoint` is independent of the servers and only swaps an environment
 * variable for the length of a scope.
 */
#include "support/fake_feed_servers.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Only absence becomes null: an optional holding 0 is written as 0, and one holding an empty
// string as a string.
template <typename T>
QJsonValue orNull(const std::optional<T>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

ScriptedResponse forecastError(const QString& reason) {
    return {400, json(QJsonObject{{"error", true}, {"reason", reason}})};
}

// The error sits in the same "chart" envelope as a successful answer, with `result` null.
// Successes fill `result` and set `error` to null, so a client can tell the two apart from the
// body alone.
ScriptedResponse chartError(int status, const QString& code, const QString& description) {
    return {
        status,
        json(QJsonObject{
            {"chart", QJsonObject{{"result", QJsonValue::Null},
                                  {"error", QJsonObject{{"code", code}, {"description", description}}}}}})};
}

// Null entries keep their place, so index i still belongs to timestamp i: {1.5, nullopt, 2}
// becomes [1.5, null, 2].
QJsonArray numbers(const QList<std::optional<double>>& values) {
    QJsonArray array;
    for (const std::optional<double>& value : values) {
        array.append(orNull(value));
    }
    return array;
}

// Both lists are matched exactly, case included.
const QStringList kRanges = {"1d", "5d", "1mo", "3mo", "6mo", "1y", "2y", "5y", "10y", "ytd", "max"};
const QStringList kIntervals = {"1m", "2m", "5m", "15m", "30m", "60m", "90m",
                                "1h", "1d", "5d", "1wk", "1mo", "3mo"};
const QString kChartPrefix = QStringLiteral("/v8/finance/chart/");

}  // namespace

// The old value must be read before `qputenv` replaces it. A variable that is set but empty is
// remembered as such, which is why being set is tested separately from the value.
ScopedEndpoint::ScopedEndpoint(const char* variable, const QString& root) : m_variable(variable) {
    if (qEnvironmentVariableIsSet(variable)) {
        m_previous = qgetenv(variable);
    }
    qputenv(variable, root.toUtf8());
}

// The environment belongs to the whole process, so nested scopes for one variable must end in
// reverse order. With an outer scope setting A and an inner one setting B, the inner destructor
// brings back A and the outer one the value from before both.
ScopedEndpoint::~ScopedEndpoint() {
    if (m_previous) {
        qputenv(m_variable.constData(), *m_previous);
    } else {
        qunsetenv(m_variable.constData());
    }
}

// Turns the list of days into parallel arrays: index i of every "daily" array comes from
// `days[i]`, so each day must append to all six. Only "timezone" and "daily" follow the arguments;
// the coordinates, UTC offset and current conditions are fixed. An empty list gives empty arrays.
QJsonObject FakeForecastServer::answer(const QString& zone, const QList<Day>& days) {
    QJsonArray time, code, high, low, humidity, wind;
    for (const Day& day : days) {
        time.append(day.date);
        code.append(orNull(day.code));
        high.append(orNull(day.tempMax));
        low.append(orNull(day.tempMin));
        humidity.append(orNull(day.humidity));
        wind.append(orNull(day.wind));
    }
    return QJsonObject{
        {"latitude", 35.7},
        {"longitude", 139.7},
        {"generationtime_ms", 0.05},
        {"utc_offset_seconds", 32400},
        {"timezone", zone},
        {"timezone_abbreviation", "JST"},
        {"elevation", 40.0},
        {"current_units", QJsonObject{{"temperature_2m", "°C"}}},
        {"current", QJsonObject{{"time", "2026-04-15T12:00"},
                                {"interval", 900},
                                {"temperature_2m", 18.4},
                                {"relative_humidity_2m", 55},
                                {"weather_code", 2},
                                {"wind_speed_10m", 3.2}}},
        {"daily_units", QJsonObject{{"time", "iso8601"}}},
        {"daily", QJsonObject{{"time", time},
                              {"weather_code", code},
                              {"temperature_2m_max", high},
                              {"temperature_2m_min", low},
                              {"relative_humidity_2m_mean", humidity},
                              {"wind_speed_10m_max", wind}}},
    };
}

FakeForecastServer::FakeForecastServer() {
    // The handler keeps `this`, so the server object must stay at its address for as long as the
    // handler can be called.
    setHandler([this](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
        if (request.method != "GET" || request.path != u"/v1/forecast") {
            return std::nullopt;
        }
        // A missing parameter reads as empty text, which fails the conversion just as a malformed
        // number does, so both get the same 400.
        bool latitudeOk = false;
        bool longitudeOk = false;
        const double latitude =
            request.query.queryItemValue(QStringLiteral("latitude")).toDouble(&latitudeOk);
        const double longitude =
            request.query.queryItemValue(QStringLiteral("longitude")).toDouble(&longitudeOk);
        if (!latitudeOk || !longitudeOk) {
            return forecastError(
                QStringLiteral("Parameter 'latitude' and 'longitude' must have the same number of elements"));
        }
        // The limits themselves are accepted: 90 passes and 90.5 is refused.
        if (latitude < -90 || latitude > 90) {
            return forecastError(
                QStringLiteral("Latitude must be in range of -90 to 90°. Given: %1.").arg(latitude));
        }
        if (longitude < -180 || longitude > 180) {
            return forecastError(
                QStringLiteral("Longitude must be in range of -180 to 180°. Given: %1.").arg(longitude));
        }
        // The parameter is optional. 16 passes and 17 gets a 400.
        if (request.query.hasQueryItem(QStringLiteral("forecast_days")) &&
            request.query.queryItemValue(QStringLiteral("forecast_days")).toInt() > 16) {
            return forecastError(QStringLiteral("Forecast days is invalid. Allowed range 0 to 16."));
        }
        // Comes after the checks, so a malformed query still gets its 400 while an answer is
        // scripted.
        if (scripted) {
            return *scripted;
        }
        return ScriptedResponse{200, json(forecast)};
    });
}

FakeChartServer::FakeChartServer() {
    setHandler([this](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
        if (request.method != "GET" || !request.path.startsWith(kChartPrefix)) {
            return std::nullopt;
        }
        // Comes before the range and symbol checks, so even an unsupported range gets the scripted
        // answer.
        if (scripted) {
            return *scripted;
        }
        const QString symbol = request.path.mid(kChartPrefix.size());
        const QString range = request.query.queryItemValue(QStringLiteral("range"));
        const QString interval = request.query.queryItemValue(QStringLiteral("interval"));
        // A missing range or interval reads as empty text, which is in neither list, so leaving
        // one out also gives a 422.
        if (!kRanges.contains(range) || !kIntervals.contains(interval)) {
            return chartError(422, QStringLiteral("Unprocessable Entity"),
                              QStringLiteral("Invalid input - interval=%1 is not supported").arg(interval));
        }
        // A symbol known only by its quote gets a 404 for other ranges, and one known only by its
        // history gets that history for 1d/1d as well.
        if (range == u"1d" && interval == u"1d" && quotes.contains(symbol)) {
            // `operator[]` would insert a default entry for an unknown symbol, so the `contains`
            // test has to come first.
            const Quote& quote = quotes[symbol];
            QJsonObject meta{{"symbol", symbol}, {"exchangeName", "NMS"}, {"instrumentType", "EQUITY"}};
            // Absent fields are left out of "meta" altogether, whereas an absent price still
            // appears as a null in the "close" array below.
            const auto put = [&meta](const char* key, const QJsonValue& value) {
                if (!value.isNull()) {
                    meta.insert(QLatin1String(key), value);
                }
            };
            put("regularMarketPrice", orNull(quote.price));
            put("chartPreviousClose", orNull(quote.chartPreviousClose));
            put("previousClose", orNull(quote.previousClose));
            put("shortName", orNull(quote.shortName));
            put("currency", orNull(quote.currency));
            QJsonObject result{
                {"meta", meta},
                {"timestamp", QJsonArray{1776211200}},
                {"indicators", QJsonObject{{"quote", QJsonArray{QJsonObject{
                                                         {"close", QJsonArray{orNull(quote.price)}}}}}}}};
            ScriptedResponse response{200,
                                      json(QJsonObject{{"chart", QJsonObject{{"result", QJsonArray{result}},
                                                                             {"error", QJsonValue::Null}}}})};
            response.delayMs = quote.delayMs;
            return response;
        }
        if (histories.contains(symbol)) {
            const History& history = histories[symbol];
            QJsonArray timestamps;
            for (const qint64 timestamp : history.timestamps) {
                timestamps.append(timestamp);
            }
            // The lists are not padded or cut to the number of timestamps; a test that wants a
            // well-formed history must give them equal lengths.
            QJsonObject quote;
            if (history.open)
                quote.insert("open", numbers(*history.open));
            if (history.high)
                quote.insert("high", numbers(*history.high));
            if (history.low)
                quote.insert("low", numbers(*history.low));
            if (history.close)
                quote.insert("close", numbers(*history.close));
            QJsonObject result{{"meta", QJsonObject{{"symbol", symbol}, {"currency", "JPY"}}},
                               {"timestamp", timestamps},
                               {"indicators", QJsonObject{{"quote", QJsonArray{quote}}}}};
            ScriptedResponse response{200,
                                      json(QJsonObject{{"chart", QJsonObject{{"result", QJsonArray{result}},
                                                                             {"error", QJsonValue::Null}}}})};
            response.delayMs = history.delayMs;
            return response;
        }
        return chartError(404, QStringLiteral("Not Found"),
                          QStringLiteral("No data found, symbol may be delisted"));
    });
}

// Read back from the recorded requests, not from the handler, so symbols that were answered with
// an error count too and repeated ones appear once per request.
QStringList FakeChartServer::askedSymbols() const {
    QStringList symbols;
    for (const RecordedRequest& request : requests()) {
        if (request.path.startsWith(kChartPrefix)) {
            symbols.append(request.path.mid(kChartPrefix.size()));
        }
    }
    return symbols;
}

FakeCsvQuoteServer::FakeCsvQuoteServer() {
    setHandler([this](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
        if (request.method != "GET" || request.path != u"/q/l/") {
            return std::nullopt;
        }
        if (scripted) {
            return *scripted;
        }
        // Full decoding is needed because the default form may leave some characters
        // percent-encoded, and the lookup in `closes` compares the exact text.
        const QString symbol = request.query.queryItemValue(QStringLiteral("s"), QUrl::FullyDecoded);
        QByteArray body = "Symbol,Date,Time,Open,High,Low,Close,Volume\r\n";
        if (closes.contains(symbol)) {
            // Two fixed decimals, never an exponent: 182.5 becomes "182.50". Of the fields after
            // the symbol, only the close follows the test's data.
            const QByteArray close = QByteArray::number(closes[symbol], 'f', 2);
            body += symbol.toUpper().toUtf8() + ",2026-04-14,22:00:09,181.99,182.76,180.17," + close +
                    ",48213876\r\n";
        } else {
            // Seven "N/D" fields after the symbol match the eight header columns. The status stays
            // 200, so a client learns of the unknown symbol only from the fields.
            body += symbol.toUpper().toUtf8() + ",N/D,N/D,N/D,N/D,N/D,N/D,N/D\r\n";
        }
        return ScriptedResponse{200, body, "text/csv"};
    });
}
