#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

// Thumbnails are made at the freedesktop "normal" size: the longer side at most this.
inline constexpr int thumbnailSide = 128;

// Decodes an image scaled while it is read, so a large photo never lies whole in memory;
// `orientation` (EXIF, 1–8) turns it upright. Null when the bytes are no image Qt reads.
QImage scaledImage(QByteArrayView bytes, int orientation = 1);
// The same for a file on this computer; the file's own EXIF orientation is applied.
QImage scaledImageFile(const QString &path);

// A thumbnail from a phone file's first bytes: its EXIF preview, upright. Null when it has none.
QImage thumbnailFromHead(QByteArrayView head);
