#pragma once

#include "bridge/StampedInventory.h"
#include "model/transfer/MergeOutcome.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The local side of Update and of keeping folders' times. All blocking: run them off the
// main thread.

// One walk of a local file or folder: every regular file with its size and time, every
// folder with its time (links below the root are neither; the root itself is followed).
StampedInventory localStampedInventory(const QString &root);

// Gives the folders below `root` (keys as StampedInventory's, "" for `root` itself) their
// times, deepest first, so setting one never changes another's. Folders that are gone are
// passed over; the reason of the first that could not be set otherwise.
std::optional<QString> setLocalFolderTimes(const QString &root, const QHash<QString, qint64> &folders);

// Moves the files `keys` (relative to both roots) from the staging folder to the same place
// below `destination`, the folders they need made, replacing nothing the walk did not
// compare: a key of `replaced` goes over its namesake only while that is still the file the
// walk found (its size and time), any other only to a free name. What is not moved keeps
// the destination as it is (its staged copy goes) and is listed as kept. Stops at the first
// file that could not be moved, with the reason.
MergeOutcome mergeLocalFiles(const QString &staging, const QString &destination, const QStringList &keys,
                             const QHash<QString, FileStamp> &replaced);
