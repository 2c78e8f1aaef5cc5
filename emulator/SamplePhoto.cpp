/*
 * Draws a seeded landscape with QPainter and encodes it as JPEG. It then splices an EXIF APP1
 * segment, built with libexif, in right after the start-of-image marker. The optional thumbnail is
 * a second, smaller JPEG of the same picture placed in the EXIF data. Zero-byte padding is
 * appended last.
 */
#include "SamplePhoto.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <libexif/exif-data.h>

#include <cstdlib>

namespace {

QImage picture(const SamplePhotoOptions &options)
{
    QImage image(options.width, options.height, QImage::Format_RGB32);
    // Example: seed 3 gives hue 141. At the default size the sun then sits at x = 1600 * 5 / 9 =
    // 888 with radius 1200 / 8 = 150.
    const int hue = (options.seed * 47) % 360;
    QLinearGradient sky(0, 0, 0, options.height);
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 120));
    QPainter painter(&image);
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A sun and a few hills, placed by the seed, so every photo looks different.
    painter.setBrush(QColor::fromHsv((hue + 180) % 360, 160, 255));
    const int r = options.height / 8;
    painter.drawEllipse(QPoint(options.width * (2 + options.seed % 6) / 9, options.height / 4), r, r);
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(QColor::fromHsv((hue + 90 + 30 * i) % 360, 180, 90 + 40 * i));
        const int cx = options.width * ((options.seed * (i + 3)) % 10) / 10;
        // The centres lie below the bottom edge, at 11/10 to 13/10 of the height, so only the tops
        // of these ellipses show as hills.
        painter.drawEllipse(QPoint(cx, options.height * (11 + i) / 10), options.width / 2, options.height / 2);
    }
    painter.end();
    return image;
}

QByteArray encode(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// An EXIF block ("Exif\0\0" and the TIFF structure) holding `preview` as its thumbnail.
QByteArray exifBlock(const QByteArray &preview)
{
    ExifData *data = exif_data_new();
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    // exif_data_fix adds the tags the standard requires, so an otherwise empty block is still well
    // formed.
    exif_data_fix(data);
    if (!preview.isEmpty()) {
        // The preview bytes become the thumbnail that exif_data_save_data writes into the block.
        data->data = static_cast<unsigned char *>(malloc(size_t(preview.size())));
        memcpy(data->data, preview.constData(), size_t(preview.size()));
        data->size = unsigned(preview.size());
    }
    unsigned char *saved = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &saved, &size);
    QByteArray block(reinterpret_cast<const char *>(saved), qsizetype(size));
    // The saved buffer is allocated by libexif and released here with free().
    free(saved);
    exif_data_unref(data);
    return block;
}

} // namespace

QByteArray samplePhoto(const SamplePhotoOptions &options)
{
    const QImage image = picture(options);
    QByteArray photo = encode(image, 85);
    const QByteArray exif = exifBlock(options.preview
        ? encode(image.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation), 80) : QByteArray());
    // The APP1 segment right after the start of image, as a camera writes it.
    QByteArray app1("\xFF\xE1", 2);
    // The segment length is big-endian and counts its own two bytes but not the marker: a 100-byte
    // EXIF block gives 102, written as 0x00 0x66.
    const int length = int(exif.size()) + 2;
    app1 += char(length >> 8);
    app1 += char(length & 0xFF);
    app1 += exif;
    // Offset 2 is just past the start-of-image marker.
    photo.insert(2, app1);
    // A bytes value of 0, or any value below the JPEG's size, leaves the photo unpadded.
    if (photo.size() < options.bytes)
        photo.append(QByteArray(options.bytes - photo.size(), '\0'));
    return photo;
}
