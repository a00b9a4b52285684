#include "engines/documents/heic_reader.h"

#include <QFile>

#include <libheif/heif.h>

#include <cmath>
#include <memory>

namespace {

// A decoded HEIC picture is refused beyond this many bytes, as Qt refuses other formats beyond its
// allocation limit.
constexpr qint64 kLargestDecodedHeicBytes = 256LL * 1024 * 1024;

struct HeifContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HeifHandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct HeifImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};

}  // namespace

QImage readHeicFile(const QString& path) {
    std::unique_ptr<heif_context, HeifContextDeleter> context(heif_context_alloc());
    if (!context ||
        heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr).code !=
            heif_error_Ok) {
        return {};
    }
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) {
        return {};
    }
    std::unique_ptr<heif_image_handle, HeifHandleDeleter> handle(rawHandle);
    const qint64 width = heif_image_handle_get_width(handle.get());
    const qint64 height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0 || width * height * 4 > kLargestDecodedHeicBytes) {
        return {};
    }
    heif_image* rawImage = nullptr;
    // Rotation and mirroring stored in the file are applied by the decoder.
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr)
            .code != heif_error_Ok) {
        return {};
    }
    std::unique_ptr<heif_image, HeifImageDeleter> image(rawImage);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int decodedWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int decodedHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!plane || decodedWidth <= 0 || decodedHeight <= 0) {
        return {};
    }
    // Copied: the plane belongs to the decoded image.
    return QImage(plane, decodedWidth, decodedHeight, stride, QImage::Format_RGB888).copy();
}
