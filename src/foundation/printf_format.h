#pragma once

#include <QList>
#include <QString>

#include <variant>

// One argument of a printf-style format: an integer, a real or a text.
class FormatArg {
public:
    FormatArg(int value) : m_value(static_cast<qlonglong>(value)) {}
    FormatArg(long value) : m_value(static_cast<qlonglong>(value)) {}
    FormatArg(long long value) : m_value(static_cast<qlonglong>(value)) {}
    FormatArg(unsigned value) : m_value(static_cast<qlonglong>(value)) {}
    FormatArg(double value) : m_value(value) {}
    FormatArg(const QString& value) : m_value(value) {}
    FormatArg(const char* value) : m_value(QString::fromUtf8(value)) {}

    using Value = std::variant<qlonglong, double, QString>;
    [[nodiscard]] const Value& value() const { return m_value; }

private:
    Value m_value;
};

// Formats `format` like printf without a locale (ASCII digits, "." as decimal separator), with "%@"
// for any argument as text. Knows flags (- + space 0 #), width, precision, the length modifiers
// h hh l ll q L z j t (which change nothing), the conversions d i u x X o c f F e E g G @ s, "%%",
// and positional arguments ("%2$d").
//
// Format strings come from translation tables that nobody checks, so every input gives a defined text:
// - a conversion with no argument left (or a position past the end) is written out as it stands;
// - a text given to a number conversion is inserted as text; a real given to an integer conversion
//   is truncated towards zero (NaN gives 0, out-of-range values saturate); an integer given to a real
//   conversion is converted; any argument given to "%@" or "%s" is written as its plain text;
// - an unknown or unfinished conversion is written out as it stands.
[[nodiscard]] QString formatPrintf(const QString& format, const QList<FormatArg>& arguments);
