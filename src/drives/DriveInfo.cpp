/*
 * Builds a drive's user-facing texts: its free-of-total space, and why it is read-only, with
 * separate wording for NTFS.
 */
#include "drives/DriveInfo.h"

#include "common/ByteCount.h"
#include "platform/PlatformTexts.h"

QString DriveInfo::capacityText() const
{
    // Unknown or zero size gives an empty text.
    if (total <= 0)
        return {};
    return formatByteCount(free) + QStringLiteral(" free of ") + formatByteCount(total);
}

QString DriveInfo::readOnlyExplanation() const
{
    const QString quoted = QStringLiteral("\u201C") + name + QStringLiteral("\u201D");
    if (format == QLatin1String("NTFS"))
        return platformText(PlatformText::ntfsDriveReadOnly).arg(quoted);
    return platformText(PlatformText::driveReadOnly).arg(quoted, format);
}
