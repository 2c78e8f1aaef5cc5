/*
 * Path and mount rules, with lookups and probing passed in as callbacks: the nearest existing
 * ancestor, read-only wording, the type behind a FUSE mount, and which mounts are network shares
 * or drives.
 */
#include "drives/DriveRules.h"

#include "drives/Drives.h"
#include "platform/PlatformTexts.h"

#include <QDir>
#include <QSet>

namespace DriveRules {

// Cleans the path, then drops its last segment until `exists` accepts it: /a/b/c with only /a
// present gives /a. The root is never checked, and a relative path with no existing ancestor ends
// empty.
QString nearestExistingPath(const QString &path, const std::function<bool(const QString &)> &exists)
{
    QString current = path.isEmpty() ? path : QDir::cleanPath(path);
    while (!current.isEmpty() && current != QLatin1String("/") && !exists(current)) {
        const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            current.clear();
        else if (slash == 0)
            current = QStringLiteral("/");
        else
            current.truncate(slash);
    }
    return current;
}

QString explanationText(const QString &path, const QList<DriveInfo> &drives,
                        const std::optional<MountState> &mount)
{
    // A listed drive words its own text; otherwise the mount's friendly type is named, with a
    // generic text when no mount is known.
    if (const auto found = Drives::drive(path, drives))
        return found->readOnlyExplanation();
    if (!mount)
        return QStringLiteral("This location is read-only.");
    const QString format = Drives::friendlyFormat(mount->fsType);
    if (format == QLatin1String("NTFS")) {
        return platformText(PlatformText::ntfsLocationReadOnly);
    }
    return QStringLiteral("This location (") + format
        + QStringLiteral(") is read-only, so you can copy files from it but not onto it.");
}

QString realFileSystemType(const QString &mountType, const std::function<QString()> &probeDevice)
{
    // fuse.sshfs gives sshfs; a bare fuse or fuseblk mount asks the device and keeps its own type
    // when the probe answers blank.
    if (mountType.startsWith(QLatin1String("fuse.")) && mountType.size() > 5)
        return mountType.mid(5);
    if (mountType == QLatin1String("fuse") || mountType == QLatin1String("fuseblk")) {
        const QString probed = probeDevice().trimmed();
        return probed.isEmpty() ? mountType : probed;
    }
    return mountType;
}

bool isNetworkFileSystem(const QString &fsType)
{
    static const QSet<QString> network{
        QStringLiteral("nfs"),    QStringLiteral("nfs4"),     QStringLiteral("cifs"),
        QStringLiteral("smb3"),   QStringLiteral("smbfs"),    QStringLiteral("ncpfs"),
        QStringLiteral("afs"),    QStringLiteral("ceph"),     QStringLiteral("glusterfs"),
        QStringLiteral("9p"),     QStringLiteral("davfs"),    QStringLiteral("sshfs"),
        QStringLiteral("lustre"), QStringLiteral("curlftpfs"), QStringLiteral("rclone"),
    };
    // Compared in lower case, so NFS4 matches nfs4.
    return network.contains(fsType.toLower());
}

bool isDriveMount(const QString &mountType, bool sourceIsBlockDevice, const QSet<QString> &typesWithoutDevice)
{
    if (!sourceIsBlockDevice)
        return false;
    // Only the text before the first dot decides FUSE, so fuse.sshfs on a block device counts as a
    // drive.
    const QString base = mountType.section(QLatin1Char('.'), 0, 0);
    if (base == QLatin1String("fuse") || base == QLatin1String("fuseblk"))
        return true;
    return !typesWithoutDevice.contains(mountType);
}

} // namespace DriveRules
