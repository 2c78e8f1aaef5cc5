#include "platform/InstancePresence.h"

#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QMutex>

#include <fcntl.h>
#include <unistd.h>

namespace {

QMutex lock;
// The lock file, kept open for the life of the process: closing any descriptor of it would
// drop the process's record lock.
int lockFd = -1;
bool announced = false;

// The lock file's descriptor, opened on first use; -1 when it cannot be.
int lockFile()
{
    if (lockFd >= 0)
        return lockFd;
    const PrivateFolder folder = PrivateFolder::runtime();
    if (!folder.usable())
        return -1;
    const QByteArray path = QFile::encodeName(QDir(folder.path).filePath(QStringLiteral("tessary-copies.lock")));
    lockFd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    return lockFd;
}

flock firstByte(short type)
{
    flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    return range;
}

} // namespace

void InstancePresence::announce()
{
    QMutexLocker locker(&lock);
    if (announced || lockFile() < 0)
        return;
    flock shared = firstByte(F_RDLCK);
    announced = ::fcntl(lockFd, F_SETLK, &shared) == 0;
}

bool InstancePresence::othersMayWrite()
{
    QMutexLocker locker(&lock);
    if (lockFile() < 0)
        return true;
    flock wanted = firstByte(F_WRLCK);
    if (::fcntl(lockFd, F_GETLK, &wanted) != 0)
        return true;
    return wanted.l_type != F_UNLCK;
}
