/*
 * Decides whether names in a local folder compare with or without case: first from the folder's
 * own case-folding flag read through an ioctl, then from the file system type of its mount.
 */
#include "model/LocalNameComparison.h"

#include "drives/MountQuery.h"
#include "model/transfer/DestinationComparison.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

bool foldsCase(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened counts as not folding, so the mount's type decides.
    if (fd < 0)
        return false;
    int flags = 0;
    const bool folds = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
    ::close(fd);
    return folds;
}

} // namespace

NameComparison localNameComparison(const QString &folder)
{
    if (foldsCase(folder))
        return NameComparison::caseless();
    // With no mount found, an empty type is passed on.
    const std::optional<DriveRules::MountState> mount = MountQuery::query(folder);
    return fileSystemNameComparison(mount ? mount->fsType : QString());
}
