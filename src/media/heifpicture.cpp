/*
 * Opens a HEIF file through libheif, checks its primary image and either reports the image's size
 * and alpha or decodes it into a QImage. Both public calls go through openPrimary, which gives
 * back a handle only after the size check, so no pixels are decoded for a picture that is refused.
 * The libheif objects are held by owning pointers, and each failure leaves one line in problem and
 * returns false.
 */
#include "heifpicture.h"

#include <QFile>

#include <libheif/heif.h>

#include <memory>

namespace {

// Pictures beyond this many pixels are refused before libheif allocates them.
constexpr qint64 kMaxPixels = qint64(16384) * 16384;

struct ContextFree {
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleFree {
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageFree {
    void operator()(heif_image *image) const { heif_image_release(image); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleFree>;
using Image = std::unique_ptr<heif_image, ImageFree>;

QString said(const heif_error &error)
{
    return QString::fromUtf8(error.message ? error.message : "unknown error");
}

// The primary image's handle of the file, or a problem.
Handle openPrimary(const QString &path, Context &context, QString &problem)
{
    context.reset(heif_context_alloc());
    if (!context) {
        problem = QStringLiteral("libheif could not start");
        return Handle();
    }
    // libheif takes the path as a plain C string, so it is put into the file system's encoding;
    // the byte array must outlive the call.
    const QByteArray name = QFile::encodeName(path);
    heif_error error = heif_context_read_from_file(context.get(), name.constData(), nullptr);
    if (error.code != heif_error_Ok) {
        problem = QStringLiteral("the HEIC file is damaged or cut short (%1)").arg(said(error));
        return Handle();
    }
    heif_image_handle *handle = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &handle);
    if (error.code != heif_error_Ok) {
        problem = QStringLiteral("the HEIC file holds no picture (%1)").arg(said(error));
        return Handle();
    }
    Handle owned(handle);
    // The first factor is widened to 64 bits so the product cannot overflow int: 65536 x 65536
    // would not fit in 32 bits.
    const qint64 pixels = qint64(heif_image_handle_get_width(handle)) * heif_image_handle_get_height(handle);
    if (pixels <= 0 || pixels > kMaxPixels) {
        problem = QStringLiteral("the HEIC picture's size (%1 x %2) is not one a picture has")
                      .arg(heif_image_handle_get_width(handle)).arg(heif_image_handle_get_height(handle));
        return Handle();
    }
    return owned;
}

} // namespace

bool HeifPicture::peek(const QString &path, QSize &size, bool &alpha, QString &problem)
{
    // Declared before the handle, so it is destroyed after it.
    Context context;
    const Handle handle = openPrimary(path, context, problem);
    if (!handle)
        return false;
    size = QSize(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
    alpha = heif_image_handle_has_alpha_channel(handle.get());
    return true;
}

bool HeifPicture::read(const QString &path, QImage &image, QString &problem)
{
    Context context;
    const Handle handle = openPrimary(path, context, problem);
    if (!handle)
        return false;
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    heif_image *decoded = nullptr;
    // Interleaved RGB matches QImage's 24 and 32 bit layouts byte for byte, which is what lets the
    // plane be used without a copy.
    const heif_error error = heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                                               alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                               nullptr);
    if (error.code != heif_error_Ok) {
        problem = QStringLiteral("the HEIC picture cannot be decoded (%1)").arg(said(error));
        return false;
    }
    // Frees the decoded image on the early return below; release() at the end hands that duty to
    // the QImage.
    Image owned(decoded);
    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    // A row may be padded but not shorter than its pixels: 100 pixels with alpha need a stride of
    // at least 400 bytes.
    if (!pixels || width <= 0 || height <= 0 || stride < width * (alpha ? 4 : 3)) {
        problem = QStringLiteral("the HEIC picture decoded to nothing");
        return false;
    }
    // The picture stays in libheif's plane, released with the last copy of the image: a
    // phone's picture is held once, not twice.
    image = QImage(pixels, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888,
                   [](void *plane) { heif_image_release(static_cast<heif_image *>(plane)); }, owned.release());
    return true;
}
