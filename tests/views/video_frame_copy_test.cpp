/*
 * Fills video frames with a computed byte pattern, copies them with copyVideoFrame and compares
 * the two as QImages. The same check runs for pixel formats with three planes, two planes and one
 * plane, since each plane has its own stride and line count. Two further tests cover what the
 * picture alone can't show: that the copy has its own memory, and that an invalid frame stays
 * invalid.
 */
#include "engines/video/video_frame_copy.h"

#include <QImage>
#include <QVideoFrameFormat>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace video_frame_copy_test {

namespace {

// A frame whose every byte is set from its plane, line and column, so a line copied to the wrong place,
// a plane left out or a line cut short shows in the image.
QVideoFrame patternedFrame(QVideoFrameFormat::PixelFormat pixelFormat, QSize size) {
    QVideoFrame frame(QVideoFrameFormat(size, pixelFormat));
    if (!frame.map(QVideoFrame::WriteOnly)) {
        // The default frame is invalid, so the caller's isValid() check reports a failed mapping.
        return {};
    }
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        const int stride = frame.bytesPerLine(plane);
        // The line count comes from the plane's mapped size, because a chroma plane can have fewer
        // lines than the picture is high.
        for (int row = 0; row < frame.mappedBytes(plane) / stride; ++row) {
            for (int column = 0; column < stride; ++column) {
                // Plane 1, row 2, column 3 gives 71 + 26 + 21 = 118. The remainder by 251 keeps
                // the value within a byte.
                frame.bits(plane)[row * stride + column] = uchar((plane * 71 + row * 13 + column * 7) % 251);
            }
        }
    }
    frame.unmap();
    return frame;
}

struct FrameCase {
    QVideoFrameFormat::PixelFormat pixelFormat;
    const char* name;
    friend void PrintTo(const FrameCase& frameCase, std::ostream* out) { *out << frameCase.name; }
};

class VideoFrameCopy : public testing::TestWithParam<FrameCase> {};

TEST_P(VideoFrameCopy, TheCopyShowsThePicturesPixels) {
    const QVideoFrame original = patternedFrame(GetParam().pixelFormat, QSize(38, 22));
    ASSERT_TRUE(original.isValid());

    const QVideoFrame copy = copyVideoFrame(original);

    ASSERT_TRUE(copy.isValid());
    EXPECT_EQ(copy.pixelFormat(), original.pixelFormat());
    EXPECT_EQ(copy.size(), original.size());
    const QImage expected = original.toImage();
    const QImage copied = copy.toImage();
    // Two null images compare equal, so a failed conversion has to stop the test before the
    // comparison.
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(copied, expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoFrameCopy,
                         testing::Values(FrameCase{QVideoFrameFormat::Format_YUV420P, "three planes"},
                                         FrameCase{QVideoFrameFormat::Format_NV12, "two planes"},
                                         FrameCase{QVideoFrameFormat::Format_BGRA8888, "one plane"}),
                         [](const testing::TestParamInfo<FrameCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts no spaces in parameter names: "three planes"
                             // becomes "three_planes".
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(VideoFrameCopyEdges, TheCopySharesNothingWithTheOriginal) {
    QVideoFrame original = patternedFrame(QVideoFrameFormat::Format_BGRA8888, QSize(8, 8));
    const QVideoFrame copy = copyVideoFrame(original);
    const QImage before = copy.toImage();

    ASSERT_TRUE(original.map(QVideoFrame::WriteOnly));
    std::fill(original.bits(0), original.bits(0) + original.mappedBytes(0), uchar(0));
    original.unmap();

    EXPECT_EQ(copy.toImage(), before);
    // Shows that the zeros did reach the original; otherwise the check above would prove nothing.
    EXPECT_NE(original.toImage(), before);
}

TEST(VideoFrameCopyEdges, AnInvalidFrameGivesAnInvalidCopy) {
    EXPECT_FALSE(copyVideoFrame(QVideoFrame()).isValid());
}

}  // namespace

}  // namespace video_frame_copy_test
