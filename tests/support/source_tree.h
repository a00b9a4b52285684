#pragma once

#include <QString>

// The path of a file or folder of the source tree, e.g. "tests/logic/fixtures/ics/".
[[nodiscard]] QString sourceTreePath(const QString& relative = {});
