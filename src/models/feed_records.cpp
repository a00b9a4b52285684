#include "models/feed_records.h"

#include "foundation/latin_digits.h"
#include "foundation/locale_settings.h"

#include <QLocale>

#include <cmath>

QString StockQuote::priceText() const {
    const int fractionDigits = std::abs(price) < 1000 ? 2 : 0;
    const QString text =
        withLatinDigits(QLocale(LocaleSettings::shared().code()).toString(price, 'f', fractionDigits));
    if (text.isEmpty()) {
        return QString::number(price, 'g', QLocale::FloatingPointShortest);
    }
    return text;
}
