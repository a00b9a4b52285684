#include "foundation/printf_format.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

struct Directive {
    bool leftAlign = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool zeroPad = false;
    bool alternate = false;
    int width = 0;
    int precision = -1;
    QChar conversion;
};

QString plainText(const FormatArg::Value& value) {
    if (const auto* integer = std::get_if<qlonglong>(&value)) {
        return QString::number(*integer);
    }
    if (const auto* real = std::get_if<double>(&value)) {
        return QString::number(*real, 'g', 15);
    }
    return std::get<QString>(value);
}

qlonglong asInteger(double real) {
    if (std::isnan(real)) {
        return 0;
    }
    if (real >= static_cast<double>(std::numeric_limits<qlonglong>::max())) {
        return std::numeric_limits<qlonglong>::max();
    }
    if (real <= static_cast<double>(std::numeric_limits<qlonglong>::min())) {
        return std::numeric_limits<qlonglong>::min();
    }
    return static_cast<qlonglong>(real);
}

QString signPrefix(bool negative, const Directive& directive) {
    if (negative) {
        return QStringLiteral("-");
    }
    if (directive.plusSign) {
        return QStringLiteral("+");
    }
    if (directive.spaceSign) {
        return QStringLiteral(" ");
    }
    return {};
}

// Pads sign + digits to the width: zeros go between the sign and the digits.
QString padNumber(const QString& sign, QString digits, const Directive& directive, bool zeroPadAllowed) {
    const int length = sign.size() + digits.size();
    if (length >= directive.width) {
        return sign + digits;
    }
    const int fill = directive.width - length;
    if (directive.leftAlign) {
        return sign + digits + QString(fill, QLatin1Char(' '));
    }
    if (directive.zeroPad && zeroPadAllowed) {
        return sign + QString(fill, QLatin1Char('0')) + digits;
    }
    return QString(fill, QLatin1Char(' ')) + sign + digits;
}

QString padText(const QString& text, const Directive& directive) {
    if (text.size() >= directive.width) {
        return text;
    }
    const QString fill(directive.width - text.size(), QLatin1Char(' '));
    return directive.leftAlign ? text + fill : fill + text;
}

QString formatInteger(qlonglong value, const Directive& directive) {
    const char c = directive.conversion.toLatin1();
    QString digits;
    QString sign;
    if (c == 'd' || c == 'i') {
        const bool negative = value < 0;
        const quint64 magnitude = negative ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
        digits = QString::number(magnitude);
        sign = signPrefix(negative, directive);
    } else {
        const auto bits = static_cast<quint64>(value);
        const int base = (c == 'x' || c == 'X') ? 16 : (c == 'o' ? 8 : 10);
        digits = QString::number(bits, base);
        if (c == 'X') {
            digits = digits.toUpper();
        }
        if (directive.alternate && bits != 0 && base == 16) {
            sign = c == 'X' ? QStringLiteral("0X") : QStringLiteral("0x");
        } else if (directive.alternate && base == 8 && !digits.startsWith(QLatin1Char('0'))) {
            digits.prepend(QLatin1Char('0'));
        }
    }
    if (directive.precision >= 0) {
        if (directive.precision == 0 && value == 0) {
            digits.clear();
        }
        if (digits.size() < directive.precision) {
            digits.prepend(QString(directive.precision - digits.size(), QLatin1Char('0')));
        }
    }
    return padNumber(sign, digits, directive, directive.precision < 0);
}

QString formatReal(double value, const Directive& directive) {
    const char c = directive.conversion.toLatin1();
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    const QString sign = signPrefix(negative && !std::isnan(value), directive);
    const bool upper = c == 'F' || c == 'E' || c == 'G';
    if (std::isnan(value) || std::isinf(value)) {
        QString word = std::isnan(value) ? QStringLiteral("nan") : QStringLiteral("inf");
        return padNumber(sign, upper ? word.toUpper() : word, directive, false);
    }
    const int precision = directive.precision < 0 ? 6 : directive.precision;
    // std::to_chars rounds the exact binary value like printf ("%.0f" of 2.5 is "2", "%.2f" of 0.125 is
    // "0.12") and, unlike snprintf, never reads the C locale.
    std::chars_format format = std::chars_format::general;
    if (c == 'f' || c == 'F') {
        format = std::chars_format::fixed;
    } else if (c == 'e' || c == 'E') {
        format = std::chars_format::scientific;
    }
    std::string buffer(static_cast<size_t>(precision) + 400, '\0');
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, format,
                      format == std::chars_format::general && precision == 0 ? 1 : precision);
    if (error != std::errc()) {
        return padNumber(sign, QStringLiteral("0"), directive, true);
    }
    QString digits = QString::fromLatin1(buffer.data(), end - buffer.data());
    if (upper) {
        digits = digits.toUpper();
    }
    return padNumber(sign, digits, directive, true);
}

QString formatArgument(const FormatArg::Value& value, const Directive& directive) {
    const char c = directive.conversion.toLatin1();
    if (c == '@' || c == 's') {
        QString text = plainText(value);
        if (c == 's' && directive.precision >= 0) {
            text.truncate(directive.precision);
        }
        return padText(text, directive);
    }
    if (const auto* text = std::get_if<QString>(&value)) {
        return padText(*text, directive);
    }
    if (c == 'c') {
        const qlonglong code = std::holds_alternative<qlonglong>(value) ? std::get<qlonglong>(value)
                                                                        : asInteger(std::get<double>(value));
        const char32_t point = (code > 0 && code <= 0x10FFFF) ? static_cast<char32_t>(code) : U'\uFFFD';
        return padText(QString::fromUcs4(&point, 1), directive);
    }
    const bool realConversion = QStringLiteral("fFeEgG").contains(directive.conversion);
    if (realConversion) {
        const double real = std::holds_alternative<double>(value)
                                ? std::get<double>(value)
                                : static_cast<double>(std::get<qlonglong>(value));
        return formatReal(real, directive);
    }
    const qlonglong integer = std::holds_alternative<qlonglong>(value) ? std::get<qlonglong>(value)
                                                                       : asInteger(std::get<double>(value));
    return formatInteger(integer, directive);
}

bool isLengthModifier(QChar c) {
    return c == QLatin1Char('h') || c == QLatin1Char('l') || c == QLatin1Char('q') || c == QLatin1Char('L') ||
           c == QLatin1Char('z') || c == QLatin1Char('j') || c == QLatin1Char('t');
}

bool isConversion(QChar c) {
    return QStringLiteral("diuxXocfFeEgG@s").contains(c);
}

// Reads a run of ASCII digits at `pos`; returns -1 when there is none. Large values are capped.
int readNumber(const QString& text, qsizetype& pos) {
    int number = -1;
    while (pos < text.size() && text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9')) {
        const int digit = text[pos].unicode() - '0';
        number = number < 0 ? digit : std::min(number * 10 + digit, 10000);
        ++pos;
    }
    return number;
}

}  // namespace

QString formatPrintf(const QString& format, const QList<FormatArg>& arguments) {
    QString out;
    out.reserve(format.size() + 16);
    qsizetype nextSequential = 0;
    qsizetype pos = 0;
    while (pos < format.size()) {
        const QChar ch = format[pos];
        if (ch != QLatin1Char('%')) {
            out.append(ch);
            ++pos;
            continue;
        }
        const qsizetype start = pos;
        ++pos;
        if (pos < format.size() && format[pos] == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            ++pos;
            continue;
        }
        Directive directive;
        qsizetype position = -1;
        {
            qsizetype probe = pos;
            const int number = readNumber(format, probe);
            if (number > 0 && probe < format.size() && format[probe] == QLatin1Char('$')) {
                position = number - 1;
                pos = probe + 1;
            }
        }
        for (; pos < format.size(); ++pos) {
            const QChar flag = format[pos];
            if (flag == QLatin1Char('-')) {
                directive.leftAlign = true;
            } else if (flag == QLatin1Char('+')) {
                directive.plusSign = true;
            } else if (flag == QLatin1Char(' ')) {
                directive.spaceSign = true;
            } else if (flag == QLatin1Char('0')) {
                directive.zeroPad = true;
            } else if (flag == QLatin1Char('#')) {
                directive.alternate = true;
            } else {
                break;
            }
        }
        directive.width = std::max(readNumber(format, pos), 0);
        if (pos < format.size() && format[pos] == QLatin1Char('.')) {
            ++pos;
            directive.precision = std::max(readNumber(format, pos), 0);
        }
        while (pos < format.size() && isLengthModifier(format[pos])) {
            ++pos;
        }
        if (pos >= format.size() || !isConversion(format[pos])) {
            // Not a conversion we know: keep the text as it stands, including the character after it.
            const qsizetype end = std::min(pos + 1, format.size());
            out.append(QStringView(format).mid(start, end - start));
            pos = end;
            continue;
        }
        directive.conversion = format[pos];
        ++pos;
        const qsizetype index = position >= 0 ? position : nextSequential++;
        if (index >= arguments.size()) {
            out.append(QStringView(format).mid(start, pos - start));
            continue;
        }
        out.append(formatArgument(arguments[index].value(), directive));
    }
    return out;
}
