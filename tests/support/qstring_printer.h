#pragma once

#include <QString>

#include <ostream>

// GoogleTest shows a QString in failure messages as its UTF-8 text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
