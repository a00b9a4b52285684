#pragma once

#include <QString>

#include <exception>

// Base of every error a service throws. It carries its description as a Japanese/English pair; the
// text chooser picks the one to show when the description is asked for, so a message stored in the UI
// follows the interface language in effect at that moment.
class AppError : public std::exception {
public:
    AppError(QString japanese, QString english);

    [[nodiscard]] QString description() const;
    [[nodiscard]] const QString& japanese() const { return m_japanese; }
    [[nodiscard]] const QString& english() const { return m_english; }
    [[nodiscard]] const char* what() const noexcept override { return m_englishUtf8.constData(); }

private:
    QString m_japanese;
    QString m_english;
    QByteArray m_englishUtf8;
};
