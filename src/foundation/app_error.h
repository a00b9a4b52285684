#pragma once

#include "foundation/printf_format.h"

#include <QList>
#include <QString>

#include <exception>

// Base of every error a service throws. It carries its description as a Japanese/English pair (format
// strings when arguments are given); the text chooser picks and formats it when the description is
// asked for, so a stored error follows the interface language in effect at that moment.
class AppError : public std::exception {
public:
    AppError(QString japanese, QString english, QList<FormatArg> arguments = {});

    [[nodiscard]] QString description() const;
    [[nodiscard]] const QString& japanese() const { return m_japanese; }
    [[nodiscard]] const QString& english() const { return m_english; }
    [[nodiscard]] const char* what() const noexcept override { return m_englishUtf8.constData(); }

private:
    QString m_japanese;
    QString m_english;
    QList<FormatArg> m_arguments;
    QByteArray m_englishUtf8;
};

// The description of any caught error: an AppError's localised pair, another exception's text, or a
// generic text for anything else.
[[nodiscard]] QString errorDescription(const std::exception_ptr& error);
