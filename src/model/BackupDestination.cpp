/*
 * Builds the local folder a phone's photos are backed up into: the phone's identity, a folder
 * label from its model or serial, and a suffix when another phone owns that label's folder. The
 * `owner` callback is asked only once, about the shared label folder, and a different owner moves
 * this phone into "label (identity)".
 */
#include "model/BackupDestination.h"

#include "bridge/ListedName.h"

namespace {

// A folder name made of `text`: slashes become "-", and a name that is still no plain name
// ("", ".", "..") becomes a fixed one.
QString folderName(QString text)
{
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    text.remove(QChar(0));
    return isPlainName(text) ? text : QStringLiteral("Android phone");
}

} // namespace

QString phoneIdentity(const QString &hardwareSerial, const AndroidDevice &device)
{
    const QString trimmed = hardwareSerial.trimmed();
    return trimmed.isEmpty() ? device.serial : trimmed;
}

QString backupOwnerFileName()
{
    return QStringLiteral(".tessary-phone");
}

QString backupDestination(const QString &home, const AndroidDevice &device, const QString &identity,
                          const std::function<std::optional<QString>(const QString &)> &owner)
{
    const QString root = home + QStringLiteral("/Pictures/Tessary Backup/");
    const QString label = folderName(device.model.isEmpty() ? device.serial : device.model);
    const QString shared = root + label;
    const std::optional<QString> sharedOwner = owner(shared);
    if (!sharedOwner || *sharedOwner == identity)
        return shared;
    return root + folderName(label + QStringLiteral(" (") + identity + QLatin1Char(')'));
}

QString backupRelative(const QString &remote)
{
    // Cuts the 20 characters of "/storage/emulated/0/"; a path shorter than that gives an empty
    // string.
    return remote.mid(20);
}
