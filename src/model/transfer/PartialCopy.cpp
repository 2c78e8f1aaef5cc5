/*
 * Decides where a retry of a kept partial starts, whether the partial's stored digests still vouch
 * for it, and formats the "Resumed at" note.
 */
#include "model/transfer/PartialCopy.h"

#include "common/ByteCount.h"

qint64 resumeOffset(const PartialCopy &kept, const std::optional<FileStamp> &sourceNow,
                    std::optional<qint64> partialSize)
{
    // A source 10 GB in size, unchanged since the partial was kept, with a 3.5 GB partial, resumes
    // at 3.5 GB. A changed or unreadable source, an empty partial, or a partial larger than the
    // source gives 0.
    if (!sourceNow || *sourceNow != kept.source || !partialSize || *partialSize <= 0 || *partialSize > sourceNow->size)
        return 0;
    return *partialSize;
}

bool prefixHolds(const PrefixDigests &prefix, const std::optional<PartialStamp> &partialNow)
{
    // An empty partial digest never holds, even when the source digest is empty too.
    return partialNow && *partialNow == prefix.partial && !prefix.partialMd5.isEmpty()
        && prefix.partialMd5 == prefix.sourceMd5;
}

QString resumedNote(qint64 offset)
{
    return QStringLiteral("Resumed at %1").arg(formatByteCount(offset));
}
