#pragma once

#include "bridge/StampedInventory.h"

#include <QString>
#include <QStringList>

#include <optional>

// What Update does with one file whose destination may already hold a copy.
enum class UpdateChoice { copy, same, destinationNewer };

// Two times this close count as one: a FAT card keeps a file's time to two seconds.
constexpr qint64 updateTimeSlack = 2;

// Copy when the destination lacks the file, when the source is newer, or when both are as
// old but differ in size; the same size and time is the same file; a newer destination is
// kept.
UpdateChoice updateChoice(const FileStamp &source, const std::optional<FileStamp> &destination);

// What Update copies of a file or folder (`source`) onto what its destination holds.
struct UpdatePlan
{
    // Keys of the source's files to copy, in name order.
    QStringList copies;
    // Keys of the files already the same at the destination.
    QStringList same;
    qint64 keptNewer = 0;
    // Files that cannot be copied because a folder has the file's name at the destination
    // or a file has the name of one of its folders.
    qint64 blocked = 0;
    // Files of `copies` the merge did not copy after all: the destination's copy changed, or
    // one appeared, after the walk compared them; the destination keeps what it has.
    qint64 changedMeanwhile = 0;

    bool operator==(const UpdatePlan &) const = default;
};

UpdatePlan updatePlan(const StampedInventory &source, const StampedInventory &destination);

// `plan` once its merge left the files `kept` at the destination as it found them: they are
// no longer among its copies (so a move keeps their originals) and are counted apart.
UpdatePlan withKept(UpdatePlan plan, const QStringList &kept);

// The row's note once an Update has ended: for a file what was kept ("Already there", "Kept
// the newer copy"), for a folder the counts ("3,465 already there · 1,622 copied"), with
// what was kept and why after them.
QString updateNote(const UpdatePlan &plan, bool isFolder);
