/*
 * Checks that a stock price is printed with the separators and the number of decimals that the
 * interface language and the size of the price call for.
 */
#include "models/feed_records.h"

#include "support/locale_scopes.h"

#include <gtest/gtest.h>

namespace feed_records_test {

namespace {

StockQuote priced(double price) {
    StockQuote quote;
    quote.symbol = QStringLiteral("X");
    quote.price = price;
    return quote;
}

TEST(StockQuotePriceText, FollowsTheInterfaceLanguagesNumberFormat) {
    // The unrounded size picks the decimals: two below 1000, none from 1000 up. The sign does not
    // count, so -1500.4 loses its decimals as well.
    const struct {
        const char* language;
        double price;
        const char* text;
    } cases[] = {
        {"en", 999.5, "999.50"},
        {"en", 1234.56, "1,235"},
        {"en", 0.5, "0.50"},
        {"en", 0, "0.00"},
        {"en", 38123.9, "38,124"},
        {"en", 1000, "1,000"},
        {"en", 999.996, "1,000.00"},  // below 1000 before rounding: two fraction digits
        {"en", -1500.4, "-1,500"},
        {"en", 1234567.0, "1,234,567"},
        {"ja", 151.234, "151.23"},
        {"ja", 38123.9, "38,124"},
        {"de", 999.5, "999,50"},
        {"de", 1234.56, "1.235"},
        // Latin digits in Arabic too, with the signs the language writes them with.
        {"ar", 999.5, "999.50"},
        {"ar", 38123.9, "38,124"},
    };
    for (const auto& c : cases) {
        // Made afresh for each row, and alive until that row's text has been compared.
        InterfaceLanguage language(QString::fromLatin1(c.language));
        EXPECT_EQ(priced(c.price).priceText(), QString::fromUtf8(c.text)) << c.language << " " << c.price;
    }
}

}  // namespace

}  // namespace feed_records_test
