#pragma once

#include <QtGlobal>

#include <optional>

// The most memory this process has held resident at once since its program started (the kernel's
// high-water mark, VmHWM), in bytes; none when the system does not tell. Not getrusage's ru_maxrss: that
// one keeps, across an exec, the peak of the process image before it, that is of the program that
// started this one.
[[nodiscard]] std::optional<qint64> peakResidentBytes();
