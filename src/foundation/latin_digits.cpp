#include "foundation/latin_digits.h"

namespace {

constexpr char16_t kArabicDecimalSeparator = u'\u066B';
constexpr char16_t kArabicThousandsSeparator = u'\u066C';

}  // namespace

icu::Locale icuLocaleOf(const QString& code) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(code.toStdString(), status);
    if (U_FAILURE(status) || locale.isBogus()) {
        locale = icu::Locale(code.toUtf8().constData());
    }
    status = U_ZERO_ERROR;
    locale.setKeywordValue("numbers", "latn", status);
    return locale;
}

QString withLatinDigits(QString text) {
    for (QChar& c : text) {
        if (c.unicode() < 0x80) {
            continue;
        }
        if (c.category() == QChar::Number_DecimalDigit) {
            c = QChar(u'0' + c.digitValue());
        } else if (c == kArabicDecimalSeparator) {
            c = QLatin1Char('.');
        } else if (c == kArabicThousandsSeparator) {
            c = QLatin1Char(',');
        }
    }
    return text;
}
