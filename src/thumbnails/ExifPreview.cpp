#include "thumbnails/ExifPreview.h"

#include "thumbnails/HeifExif.h"

#include <libexif/exif-data.h>

#include <memory>

namespace {

struct ExifDataFree
{
    void operator()(ExifData *data) const { exif_data_unref(data); }
};

// `bytes` is a JPEG's head or an EXIF block behind its "Exif\0\0" marker: libexif finds the
// block in either.
ExifPreview previewIn(QByteArrayView bytes)
{
    ExifPreview preview;
    const std::unique_ptr<ExifData, ExifDataFree> data(exif_data_new());
    if (!data)
        return preview;
    // Only the preview is wanted: libexif is not to add or repair tags while it loads the block.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char *>(bytes.data()), unsigned(bytes.size()));
    if (ExifEntry *entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
        entry && entry->format == EXIF_FORMAT_SHORT && entry->components == 1 && entry->data && entry->size >= 2) {
        const int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
        if (value >= 1 && value <= 8)
            preview.orientation = value;
    }
    if (!data->data || data->size < 4)
        return preview;
    const QByteArrayView jpeg(reinterpret_cast<const char *>(data->data), qsizetype(data->size));
    if (uchar(jpeg.at(0)) == 0xFF && uchar(jpeg.at(1)) == 0xD8)
        preview.jpeg = jpeg.toByteArray();
    return preview;
}

} // namespace

ExifPreview exifPreview(QByteArrayView head)
{
    if (head.size() >= 4 && uchar(head.at(0)) == 0xFF && uchar(head.at(1)) == 0xD8)
        return previewIn(head);
    // A HEIF photo keeps its EXIF block as an item of its own, without the marker.
    const QByteArray block = heifExifBlock(head);
    if (block.isEmpty())
        return {};
    return previewIn(QByteArray("Exif\0\0", 6) + block);
}
