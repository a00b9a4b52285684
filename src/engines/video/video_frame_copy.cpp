#include "engines/video/video_frame_copy.h"

#include <QVideoFrameFormat>

#include <algorithm>
#include <cstring>

QVideoFrame copyVideoFrame(const QVideoFrame& frame) {
    QVideoFrame source(frame);
    if (!source.isValid() || !source.map(QVideoFrame::ReadOnly)) {
        return {};
    }
    QVideoFrame copy(source.surfaceFormat());
    if (!copy.map(QVideoFrame::WriteOnly)) {
        source.unmap();
        return {};
    }
    const bool samePlanes = copy.planeCount() == source.planeCount();
    for (int plane = 0; samePlanes && plane < source.planeCount(); ++plane) {
        const int sourceStride = source.bytesPerLine(plane);
        const int copyStride = copy.bytesPerLine(plane);
        if (sourceStride <= 0 || copyStride <= 0) {
            continue;
        }
        // Strides may differ (the decoder pads its lines); each line is copied up to the shorter one.
        const int rows =
            std::min(source.mappedBytes(plane) / sourceStride, copy.mappedBytes(plane) / copyStride);
        const int lineBytes = std::min(sourceStride, copyStride);
        for (int row = 0; row < rows; ++row) {
            std::memcpy(copy.bits(plane) + qsizetype(row) * copyStride,
                        source.bits(plane) + qsizetype(row) * sourceStride, size_t(lineBytes));
        }
    }
    copy.unmap();
    source.unmap();
    if (!samePlanes) {
        return {};
    }
    copy.setStartTime(source.startTime());
    copy.setEndTime(source.endTime());
    return copy;
}
