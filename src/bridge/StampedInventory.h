#pragma once

#include "bridge/FileStamp.h"

#include <QHash>
#include <QString>
#include <QStringList>

// One walk of a file or folder with the times of everything in it: every regular file with
// its size and time and every folder with its time, keyed by the path relative to the walked
// root as FileInventory keys them ("" for the root itself, "/sub/b.bin" below it).
struct StampedInventory
{
    QHash<QString, FileStamp> files;
    QHash<QString, qint64> folders;
    // Absolute paths of the folders that could not be read.
    QStringList unreadable;
    // False when nothing has the root's path.
    bool exists = true;
    // True only when the walk ran to its end, read every folder and understood every line.
    bool complete = false;

    bool operator==(const StampedInventory &) const = default;
};

// The phone shell command that walks `root` in one run: a recursive `ls -lRab --full-time`
// of it (each folder's header and entries, names escaped; only a file's own line when `root`
// is a file), or with `foldersOnly` an `ls -ldb --full-time` line for the root and every
// folder below it, found by find; the tool's message for each folder it cannot read on
// standard error, and a last line with its status, or "absent" when nothing has the path.
// Either way a line break in a name cannot pass for another entry.
QString stampedInventoryCommand(const QString &root, bool foldersOnly = false);

// The walk's result from the command's standard output and standard error.
StampedInventory parseStampedInventory(const QString &output, const QString &error, const QString &root);
