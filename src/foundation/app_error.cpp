#include "foundation/app_error.h"

#include "foundation/text_chooser.h"

AppError::AppError(QString japanese, QString english)
    : m_japanese(std::move(japanese)), m_english(std::move(english)), m_englishUtf8(m_english.toUtf8()) {}

QString AppError::description() const { return L(m_japanese, m_english); }
