/*
 * Gives a local file's thumbnail from the freedesktop cache, matched by absolute path and
 * modification time. Otherwise it decodes a scaled image and writes it back to that cache with the
 * file's size.
 */
#include "thumbnails/LocalThumbnail.h"

#include "thumbnails/FreedesktopThumbnail.h"
#include "thumbnails/ThumbnailImage.h"

#include <QDateTime>
#include <QFileInfo>

QImage localThumbnail(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    // Whole seconds, and the same value is used for both the lookup and the write, so a later read
    // finds what was written.
    const qint64 mtime = info.lastModified().toSecsSinceEpoch();
    const QImage cached = FreedesktopThumbnail::read(info.absoluteFilePath(), mtime);
    if (!cached.isNull())
        return cached;
    const QImage image = scaledImageFile(path);
    // The cache's own files get no thumbnails of their own.
    const QString cacheRoot = QFileInfo(FreedesktopThumbnail::folder(QString())).absoluteFilePath();
    if (!image.isNull() && !info.absoluteFilePath().startsWith(cacheRoot))
        FreedesktopThumbnail::write(image, info.absoluteFilePath(), mtime, info.size());
    return image;
}
