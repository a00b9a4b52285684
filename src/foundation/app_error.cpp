#include "foundation/app_error.h"

#include "foundation/text_chooser.h"

AppError::AppError(QString japanese, QString english, QList<FormatArg> arguments)
    : m_japanese(std::move(japanese)),
      m_english(std::move(english)),
      m_arguments(std::move(arguments)),
      m_englishUtf8((m_arguments.isEmpty() ? m_english : formatPrintf(m_english, m_arguments)).toUtf8()) {}

QString AppError::description() const {
    if (m_arguments.isEmpty()) {
        return L(m_japanese, m_english);
    }
    return LfList(m_japanese, m_english, m_arguments);
}

QString errorDescription(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppError& appError) {
        return appError.description();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return L(QStringLiteral("不明なエラーが発生しました。"),
                 QStringLiteral("An unknown error occurred."));
    }
}
