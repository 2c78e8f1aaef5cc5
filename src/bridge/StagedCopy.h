#pragma once

#include "bridge/FileStamp.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Update copies the files a destination lacks into a hidden staging folder beside it (in one
// tar stream, or a folder's worth per adb run where the phone has no tar) and then moves them
// to their places. These build the phone shell commands for that; each fits what adb of any
// phone accepts as one command.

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

// The files `keys` in runs of growing size for tar streams: the first holds at most
// `firstBytes` of their sizes (one file at least), each next one twice what the one before
// could, up to `mostBytes`; files of one folder next to each other. The first files take
// their places soon, and a broken run loses at most one run's worth.
QList<QStringList> growingRuns(const QStringList &keys, const QHash<QString, qint64> &sizes, qint64 firstBytes,
                               qint64 mostBytes);

// The folders (keys) that hold the files `keys`, each once, in name order.
QStringList foldersOf(const QStringList &keys);

// Makes the staging folders below `staging` that the groups are copied into.
QStringList makeStagingCommands(const QString &staging, const QList<CopyGroup> &groups);

// A file a merge copies over an older one: its name in its folder, and the older one's size
// and time as the walk found it.
struct ReplacedFile
{
    QString name;
    FileStamp walked;
};

// A file a merge's move left at the destination as it found it there: the file's folder (the
// label of its move, as keptByMoves reads it) and its name.
struct KeptFile
{
    qsizetype label = 0;
    QString name;

    bool operator==(const KeptFile &) const = default;
};

// Moves every regular file of the staging folder `from` into the folder `to` (made when
// missing), without replacing anything the walk did not compare: a file of `replaced` takes
// the place of its namesake only while that is still as the walk found it, any other only a
// free name; the files it leaves have their staged copies removed and are printed for
// keptByMoves (label 0). Prints `mv`'s messages and exits non-zero when a file could not be
// moved.
QString moveStagedCommand(const QString &from, const QString &to, const QList<ReplacedFile> &replaced);

// The files that the moves printed as left at the destination as it was.
QList<KeptFile> keptByMoves(const QString &output);

// Where a run writes the files `keys` in the staging folder: the files of the i-th folder of
// foldersOf(keys) in the folder "/i" ("/0/IMG_1.jpg"), so that each holds files alone.
QStringList stagedNames(const QStringList &keys);

// Moves the files staged as stagedNames places them (`folders` as foldersOf gives them)
// below `staging` to their folders below `destination`, each folder's as moveStagedCommand
// does (`replaced`: the keys of the files that replace older ones, with those as walked; a
// kept file is printed with its folder's index as label); with `last`, then gives the
// destination's folders their `times` as folderTimesCommands does and removes the staging
// folder. As few commands as fit, each stopping at the first move that fails.
QStringList settleStagedCommands(const QString &staging, const QString &destination, const QStringList &folders,
                                 const QHash<QString, FileStamp> &replaced, const QHash<QString, qint64> &times,
                                 bool last);

// Gives the folders below `root` (keys as StampedInventory's) their times, deepest first, in
// as few commands as fit; a folder that is missing (adb pushes no empty folder) is made.
QStringList folderTimesCommands(const QString &root, const QHash<QString, qint64> &folders);
