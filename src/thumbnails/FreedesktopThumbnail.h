#pragma once

#include <QImage>
#include <QString>

// The freedesktop.org shared thumbnail cache, which the desktop's file managers and image
// viewers fill and read: ~/.cache/thumbnails/normal (128 px) and large (256 px), one PNG per
// file named by the MD5 of the file's URI, valid while its Thumb::URI and Thumb::MTime text
// keys match the file.
namespace FreedesktopThumbnail {

// The file's URI as GLib writes it ("file://" and the path, each byte outside letters,
// digits and -_.!~*'()/:@&=+$, escaped as %XX), the text the cache's names are made from.
QString uri(const QString &path);
// The cache file's name: the MD5 of the URI in lower-case hexadecimal, and ".png".
QString fileName(const QString &uri);
// $XDG_CACHE_HOME/thumbnails (or ~/.cache/thumbnails) and the size's folder.
QString folder(const QString &size);

// Whether a cached thumbnail still stands for the file: both keys present and matching.
bool isCurrent(const QString &thumbUri, const QString &thumbMTime, const QString &uri, qint64 mtime);

// The cached thumbnail of the file, normal size first, or a null image.
QImage read(const QString &path, qint64 mtime);
// Adds the file's normal-size thumbnail to the cache as the standard writes it: a PNG with
// Thumb::URI, Thumb::MTime and Thumb::Size, written under a temporary name and renamed, for
// the user alone (file 0600, folders 0700). False when it could not be written.
bool write(const QImage &thumbnail, const QString &path, qint64 mtime, qint64 size);

} // namespace FreedesktopThumbnail
