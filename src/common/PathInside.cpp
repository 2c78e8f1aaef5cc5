#include "common/PathInside.h"

#include <QDir>

bool isInsideFolder(const QString &path, const QString &folder)
{
    const QString cleanFolder = QDir::cleanPath(folder);
    const QString cleanPath = QDir::cleanPath(path);
    if (cleanFolder.isEmpty() || cleanPath == cleanFolder)
        return false;
    // cleanPath keeps a ".." it cannot resolve ("/.." stays); such a path is below nothing.
    if (cleanPath.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return false;
    const QString prefix = cleanFolder.endsWith(QLatin1Char('/')) ? cleanFolder : cleanFolder + QLatin1Char('/');
    return cleanPath.startsWith(prefix);
}
