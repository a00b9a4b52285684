#include "foundation/color_text.h"

#include <algorithm>
#include <cmath>

RgbColor RgbColor::fromQColor(const QColor& color) {
    const bool isRgb = color.spec() == QColor::Rgb || color.spec() == QColor::ExtendedRgb;
    const QColor rgb = isRgb || !color.isValid() ? color : color.toRgb();
    return RgbColor{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

namespace {

int hexDigitValue(QChar character) {
    const char16_t c = character.unicode();
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// An unsigned hexadecimal number at the start of the text, after leading white space and an optional
// "0x" prefix; reading stops at the first character that is no hexadecimal digit; no digit gives 0.
quint64 scanHexadecimal(const QString& text) {
    qsizetype position = 0;
    while (position < text.size() && text.at(position).isSpace()) {
        ++position;
    }
    const bool hasPrefix = position + 2 < text.size() && text.at(position) == u'0' &&
                           (text.at(position + 1) == u'x' || text.at(position + 1) == u'X') &&
                           hexDigitValue(text.at(position + 2)) >= 0;
    if (hasPrefix) {
        position += 2;
    }
    quint64 number = 0;
    for (; position < text.size(); ++position) {
        const int digit = hexDigitValue(text.at(position));
        if (digit < 0) {
            break;
        }
        number = number * 16 + static_cast<quint64>(digit);
    }
    return number;
}

int componentByte(double component) {
    return static_cast<int>(std::clamp(std::round(component * 255.0), 0.0, 255.0));
}

}  // namespace

RgbColor colorFromHex(const QString& text) {
    QString digits = text.trimmed();
    if (digits.startsWith(u'#')) {
        digits.remove(0, 1);
    }
    const quint64 number = scanHexadecimal(digits);
    if (digits.size() != 6) {
        return kUnreadableColorTextColor;
    }
    return RgbColor{static_cast<double>((number >> 16) & 0xFF) / 255.0,
                    static_cast<double>((number >> 8) & 0xFF) / 255.0,
                    static_cast<double>(number & 0xFF) / 255.0, 1};
}

QString hexString(const RgbColor& color) {
    return QStringLiteral("#%1%2%3")
        .arg(componentByte(color.red), 2, 16, QLatin1Char('0'))
        .arg(componentByte(color.green), 2, 16, QLatin1Char('0'))
        .arg(componentByte(color.blue), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString hexString(const QColor& color) {
    return hexString(RgbColor::fromQColor(color));
}
