#include "thumbnails/ThumbnailImage.h"

#include "thumbnails/ExifPreview.h"

#include <QBuffer>
#include <QImageReader>
#include <QTransform>

namespace {

QImage readScaled(QImageReader &reader)
{
    // Qt's own allocation limit refuses an image whose header asks for absurd dimensions.
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > thumbnailSide || full.height() > thumbnailSide))
        reader.setScaledSize(full.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // A reader that cannot scale while reading hands back the whole image.
    if (image.width() > thumbnailSide || image.height() > thumbnailSide)
        image = image.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// The EXIF orientation's turn and mirror, applied to an image read as stored.
QImage upright(const QImage &image, int orientation)
{
    const bool mirror = orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
    const int degrees = (orientation == 3 || orientation == 4) ? 180
        : (orientation == 6 || orientation == 7)               ? 90
        : (orientation == 5 || orientation == 8)               ? 270
                                                               : 0;
    QImage result = mirror ? image.mirrored(true, false) : image;
    if (degrees != 0)
        result = result.transformed(QTransform().rotate(degrees));
    return result;
}

} // namespace

QImage scaledImage(QByteArrayView bytes, int orientation)
{
    QByteArray copy = bytes.toByteArray();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The preview has no orientation of its own: the photo's is applied to it.
    reader.setAutoTransform(false);
    const QImage image = readScaled(reader);
    return image.isNull() ? image : upright(image, orientation);
}

QImage scaledImageFile(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return readScaled(reader);
}

QImage thumbnailFromHead(QByteArrayView head)
{
    const ExifPreview preview = exifPreview(head);
    if (preview.jpeg.isEmpty())
        return {};
    return scaledImage(preview.jpeg, preview.orientation);
}
