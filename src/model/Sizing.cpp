/*
 * Gives the byte size of a local path: a file's own size, or the sum of every regular file
 * anywhere beneath a folder.
 */
#include "model/Sizing.h"

#include <QDirIterator>
#include <QFileInfo>

namespace Sizing {

qint64 local(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    if (!info.isDir())
        return info.size();
    qint64 total = 0;
    // Hidden and system files count too; only files are listed, and subfolders are descended into.
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        // Links add nothing, whatever they point at.
        if (entry.isSymLink() || !entry.isFile())
            continue;
        total += entry.size();
    }
    return total;
}

}
