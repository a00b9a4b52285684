#pragma once

#include "foundation/app_error.h"

#include <QString>
#include <QStringList>

// A failure of the remote side of the Google Calendar interface. The description is formatted each
// time it is asked for, so it follows the interface language of that moment.
class CalendarAPIError : public AppError {
public:
    enum class Kind {
        http,    // status and body text; status -1 with "no response" when no HTTP answer came
        decode,  // the answer could not be read
    };

    [[nodiscard]] static CalendarAPIError http(int status, const QString& body);
    [[nodiscard]] static CalendarAPIError noResponse() { return http(-1, QStringLiteral("no response")); }
    [[nodiscard]] static CalendarAPIError decode(const QString& text);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int status() const { return m_status; }
    // The body text of `http`, the decoder's text of `decode`.
    [[nodiscard]] const QString& text() const { return m_text; }
    // The reasons Google names in the body of `http`, in its error form
    // {"error": {"errors": [{"reason": ...}, ...]}}; none when the body is not in that form.
    [[nodiscard]] QStringList reasons() const;

private:
    CalendarAPIError(Kind kind, int status, QString text);

    Kind m_kind;
    int m_status;
    QString m_text;
};
