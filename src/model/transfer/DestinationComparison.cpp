/*
 * Picks a NameComparison in two ways: for a phone path by the storage root it sits under, and for
 * a local folder by its file system's type name.
 */
#include "model/transfer/DestinationComparison.h"

#include <QRegularExpression>
#include <QSet>

namespace {

bool isAtOrBelow(const QString &path, const QString &root)
{
    // Adding the slash keeps "/sdcardX" from counting as under "/sdcard", while "/sdcard" itself
    // still counts.
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

} // namespace

NameComparison phoneNameComparison(const QString &path)
{
    static const QStringList sharedRoots{
        QStringLiteral("/storage/emulated"), QStringLiteral("/sdcard"),
        QStringLiteral("/storage/self/primary"), QStringLiteral("/mnt/sdcard")};
    for (const QString &root : sharedRoots) {
        // Any path at or below one of the shared roots compares caselessly.
        if (isAtOrBelow(path, root))
            return NameComparison::caseless();
    }
    // A card's volume id: two groups of four hexadecimal digits.
    static const QRegularExpression card(QStringLiteral("^/storage/[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}(/|$)"));
    return card.match(path).hasMatch() ? NameComparison::caseless() : NameComparison::exact();
}

NameComparison fileSystemNameComparison(const QString &fsType)
{
    // fuseblk is a FUSE driver over a disk whose type was not probed: exfat-fuse or ntfs-3g.
    static const QSet<QString> caseless{
        QStringLiteral("vfat"), QStringLiteral("msdos"), QStringLiteral("fat"), QStringLiteral("exfat"),
        QStringLiteral("ntfs"), QStringLiteral("ntfs3"), QStringLiteral("fuseblk"), QStringLiteral("hfs"),
        QStringLiteral("hfsplus"), QStringLiteral("cifs"), QStringLiteral("smb3"), QStringLiteral("smbfs")};
    // The type is lowercased before the lookup, so "VFAT" counts too. Any type not listed,
    // including an empty one, compares exactly.
    return caseless.contains(fsType.toLower()) ? NameComparison::caseless() : NameComparison::exact();
}
