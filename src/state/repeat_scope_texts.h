#pragma once

#include "models/repeat_scope.h"

#include <QList>
#include <QString>

#include <utility>

// The answers of the scope question about an occurrence of a series, in the order they are offered:
// "This event only", "This and all future events", "All events".
[[nodiscard]] QList<std::pair<QString, RepeatScope>> repeatScopeChoices();

// The title and question asked before an occurrence of a series is deleted.
[[nodiscard]] QString deleteRepeatingEventTitle();
[[nodiscard]] QString deleteRepeatingEventQuestion();
