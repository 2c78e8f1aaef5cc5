#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The preview a camera stores in a photo's EXIF block, read with libexif from the file's first
// bytes: a JPEG's block lies within its first 64 KiB or so, a HEIF photo's where its `iloc`
// box says (found by heifExifBlock).
struct ExifPreview
{
    QByteArray jpeg;     // the embedded JPEG; empty when there is none or it is not whole
    int orientation = 1; // the EXIF orientation of the photo (1–8), which the preview shares
};

// Never trusts the block: libexif bounds every offset, and a preview that does not start as a
// JPEG does or lies past the bytes given is no preview.
ExifPreview exifPreview(QByteArrayView head);
