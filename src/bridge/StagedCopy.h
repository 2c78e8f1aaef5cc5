#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Update copies the files a destination lacks into a hidden staging folder beside it, a
// folder's worth per adb run, and then moves them to their places. These build the phone
// shell commands for that; each fits what adb of any phone accepts as one command.

// One adb run's worth of files: those of one folder (`folder`, a key as StampedInventory's,
// "" for the root) to copy in one push or pull.
struct CopyGroup
{
    QString folder;
    QStringList keys;

    bool operator==(const CopyGroup &) const = default;
};

// The files `keys` (in name order) grouped by folder, at most `mostFiles` files and
// `mostBytes` of their sizes per group, so that a cancelled run loses little.
QList<CopyGroup> copyGroups(const QStringList &keys, const QHash<QString, qint64> &sizes, qsizetype mostFiles,
                            qint64 mostBytes);

// Makes the staging folders below `staging` that the groups are copied into.
QStringList makeStagingCommands(const QString &staging, const QList<CopyGroup> &groups);

// Moves every regular file of the staging folder `from` into the folder `to` (made when
// missing), each over the file that has its name, in one `mv`. Prints
// `mv`'s messages and exits non-zero when a file could not be moved.
QString moveStagedCommand(const QString &from, const QString &to);

// Gives the folders below `root` (keys as StampedInventory's) their times, deepest first, in
// as few commands as fit; a folder that is missing (adb pushes no empty folder) is made.
QStringList folderTimesCommands(const QString &root, const QHash<QString, qint64> &folders);
