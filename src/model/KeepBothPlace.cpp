#include "model/KeepBothPlace.h"

#include "model/transfer/Naming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Step { placed, taken, failed };

// Renames `from` to `to` only when `to` is free. errno says why on failure.
Step renameIfFree(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return Step::placed;
    if (errno == EEXIST)
        return Step::taken;
    if (errno != EINVAL && errno != ENOSYS)
        return Step::failed;
    // A file system without that rename: a hard link is made only on a free name.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return Step::placed;
    }
    if (errno == EEXIST)
        return Step::taken;
    if (errno != EPERM && errno != EOPNOTSUPP)
        return Step::failed;
    // Neither (FAT, exFAT): look, then rename; only another program could slip in between.
    struct stat info {};
    if (::lstat(to.constData(), &info) == 0)
        return Step::taken;
    return ::rename(from.constData(), to.constData()) == 0 ? Step::placed : Step::failed;
}

} // namespace

PlacedFile placeKeepingBoth(const QString &temporary, const QString &destination)
{
    const QFileInfo target(destination);
    const QString folder = target.path();
    const QString name = target.fileName();
    const QByteArray from = QFile::encodeName(temporary);
    QSet<QString> taken;
    QString candidate = name;
    for (;;) {
        const QString path = QDir(folder).filePath(candidate);
        switch (renameIfFree(from, QFile::encodeName(path))) {
        case Step::placed:
            return {path, std::nullopt};
        case Step::failed:
            return {QString(), QString::fromLocal8Bit(std::strerror(errno))};
        case Step::taken:
            break;
        }
        if (taken.isEmpty()) {
            const QStringList present =
                QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            taken = QSet<QString>(present.cbegin(), present.cend());
        }
        taken.insert(candidate);
        candidate = uniqueName(name, taken);
    }
}
