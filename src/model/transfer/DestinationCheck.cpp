/*
 * Turns isInsideFolder's answer into a failure sentence that names both paths in curly quotes, or
 * into nothing when the destination lies inside the folder.
 */
#include "model/transfer/DestinationCheck.h"

#include "common/PathInside.h"

std::optional<QString> destinationOutsideFailure(const QString &destination, const QString &folder)
{
    if (isInsideFolder(destination, folder))
        return std::nullopt;
    return QStringLiteral("“%1” would be written outside “%2”, so nothing was copied.").arg(destination, folder);
}
