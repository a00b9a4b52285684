#pragma once

#include <QVideoFrame>

// A copy of `frame` in memory of its own: the same format, size and pixels, nothing shared with the
// media back end. An invalid frame, or one that cannot be read, gives an invalid frame.
[[nodiscard]] QVideoFrame copyVideoFrame(const QVideoFrame& frame);
