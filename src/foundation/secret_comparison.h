#pragma once

#include <QString>

// Whether two secret values (an OAuth state, a token) are equal, in a time that does not depend on where
// they first differ, so that a peer cannot guess a value piece by piece from how fast it is refused.
// Only the lengths may show.
[[nodiscard]] bool sameSecret(const QString& a, const QString& b);
