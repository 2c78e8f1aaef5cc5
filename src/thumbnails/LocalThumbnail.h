#pragma once

#include <QImage>
#include <QString>

// The thumbnail of an image on this computer: from the shared freedesktop cache when it holds
// a current one, else decoded (scaled while read) and added to that cache. Null when the file
// is no image Qt reads. Blocking: meant for the thread pool.
QImage localThumbnail(const QString &path);
