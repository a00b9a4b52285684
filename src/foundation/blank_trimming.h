#pragma once

#include <QChar>
#include <QString>

// Spaces and tabs, as opposed to line breaks: the tab and every space separator (U+0020, U+00A0,
// U+3000, ...).
[[nodiscard]] bool isSpaceOrTab(QChar c);

// The text without spaces and tabs at either end; line breaks stay.
[[nodiscard]] QString trimmedOfSpacesAndTabs(const QString& text);
