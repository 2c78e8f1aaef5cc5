#pragma once

#include "bridge/FileStamp.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The MD5 of a kept partial's bytes and that of its source's same range (its first
// `partial.size` bytes), taken once after the partial was kept, with the partial's stamp as it
// was before: they stand for the partial while its stamp is unchanged.
struct PrefixDigests
{
    PartialStamp partial;
    QByteArray partialMd5;
    QByteArray sourceMd5;

    bool operator==(const PrefixDigests &) const = default;
};

// The hidden partial copy that a failed or cancelled copy of one file leaves while its row is
// in the list, and its source as it was then: a retry continues from the partial's end when
// the source is still the same.
struct PartialCopy
{
    QString path;
    FileStamp source;
    // Set once they were taken, in the background after the copy broke off.
    std::optional<PrefixDigests> prefix = std::nullopt;

    bool operator==(const PartialCopy &) const = default;
};

// Whether a push of a file of `size` bytes goes through the phone's shell, which keeps what
// arrived when the copy breaks off (the phone removes an unfinished push): worth it for a
// file that takes more than a moment; small files keep the push, quicker to start.
constexpr qint64 smallestContinuablePush = qint64(16) << 20;
inline bool pushKeepsPartial(qint64 size)
{
    return size >= smallestContinuablePush;
}

// Where a retry starts: at the partial's end (its size) when the source is as it was and the
// partial holds some of it but not more, else at 0 (from the start). A source or partial that
// could not be read starts over.
qint64 resumeOffset(const PartialCopy &kept, const std::optional<FileStamp> &sourceNow,
                    std::optional<qint64> partialSize);

// Whether a retry may continue the partial, now of `partialNow`, onto which `prefix` was
// taken: the partial is unchanged since, and its bytes are the source's.
bool prefixHolds(const PrefixDigests &prefix, const std::optional<PartialStamp> &partialNow);

// A done or running row's note for a copy that continued a partial: "Resumed at 3.5 GB".
QString resumedNote(qint64 offset);
