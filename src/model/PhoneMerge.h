#pragma once

#include "bridge/CancelToken.h"
#include "bridge/FileStamp.h"
#include "model/transfer/MergeOutcome.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// An Update's merge of a folder onto its namesake, between this computer and a phone whose
// tar reads and writes streams: what it copies, and where.
struct PhoneMerge
{
    QString serial;
    // The folder merged, and its namesake it is merged onto.
    QString source;
    QString destination;
    // The hidden folder beside the destination the files are written into. On the phone the
    // first run makes it and the last one's moves remove it; the caller removes it after a
    // failure, and here always.
    QString staging;
    // The files to copy (StampedInventory's keys) and their sizes.
    QStringList keys;
    QHash<QString, qint64> sizes;
    // The files of `keys` that replace older ones, with those as the destination's walk found
    // them: each replaces its namesake only while that is unchanged.
    QHash<QString, FileStamp> replaced;
    // The destination's folders (keys) and the times they take once the files are in.
    QHash<QString, qint64> folderTimes;
};

// Copies the files of `merge` into its staging folder as tar streams through `adb shell`, in
// runs of growing size (growingRuns), and after each run moves that run's files to their
// places in as few shell runs as fit (moveStagedCommand's rule: nothing the walk did not
// compare is replaced; such files are kept); the last run's moves give the folders their
// times as well and remove the staging folder. A run that fails or is cancelled moves
// nothing of its own; what earlier runs moved stays. `onSent` gets the size of every piece of
// the streams as adb takes it.
QCoro::Task<MergeOutcome> mergeOntoPhone(PhoneMerge merge, CancelTokenPtr token,
                                         std::function<void(qint64 bytes)> onSent);

// The same from the phone: each run is one phone `tar -c` of the run's files, unpacked here
// into a folder of its own in the staging folder (which this makes) as it arrives, and then
// renamed into place as mergeLocalFiles does; the last run makes the folders the destination
// lacks and sets the folders' times. A key with a line break cannot be named to the phone's
// tar, and a phone's tar may not read names at all (the outcome's `beforeAnyMove` then says
// nothing was moved yet): the caller copies such a merge another way. `onReceived` gets the
// size of every piece of the streams.
QCoro::Task<MergeOutcome> mergeFromPhone(PhoneMerge merge, CancelTokenPtr token,
                                         std::function<void(qint64 bytes)> onReceived);

// Tests only: `hook` runs on the main thread right before each of a merge's moves (both ways,
// with or without tar), so that a test can change the destination after the walk.
void setBeforeMergeMovesForTesting(std::function<void()> hook);
void beforeMergeMoves();
