#include "model/TransferResume.h"

#include "bridge/ADB.h"
#include "bridge/ResumeReplies.h"
#include "model/LocalDigest.h"
#include "model/StopHandle.h"
#include "model/transfer/TransferPaths.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// How a continued copy ended: whole (checked), failed (with the row's reason), or neither:
// its whole did not match the source, and the copy starts over.
struct Continued
{
    bool whole = false;
    std::optional<QString> failure;
};

Continued wholeCopy()
{
    return Continued{true, std::nullopt};
}

Continued failedCopy(const QString &reason)
{
    return Continued{false, reason};
}

// The local work runs on the thread pool; started outside the coroutines, away from g++ 12's
// mishandling of captured temporaries across a co_await.
QFuture<std::optional<QByteArray>> startLocalMd5(const QString &path, const CancelTokenPtr &token, qint64 begin,
                                                 std::optional<qint64> end)
{
    return QtConcurrent::run([path, token, begin, end] { return localMd5(path, token, begin, end); });
}

std::optional<qint64> localSize(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return info.size();
}

bool setModified(const QString &path, qint64 modified)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::fromSecsSinceEpoch(modified), QFileDevice::FileModificationTime);
}

// The reason of a failed append, with the hidden name it wrote shown as the destination.
QCoro::Task<QString> runFailure(TransferSpec spec, QString temporary, ProcessResult result)
{
    const QString destination = destinationPath(spec);
    if (const std::optional<QString> onPhone = shellWriteFailure(result.error, spec.source, destination))
        co_return *onPhone;
    const QString output = QString(result.output + result.error).replace(temporary, destination);
    co_return co_await ADB::shared().copyFailure(spec.serial, output);
}

// The rest of a local file appended to the partial on the phone, in one run that also gives
// the whole the source's time and prints its size and the MD5 of the rest as it landed on the
// disk; the local MD5 of the same range is taken meanwhile.
QCoro::Task<Continued> continuePush(TransferSpec spec, PartialCopy kept, qint64 offset, CancelTokenPtr token,
                                    CopyRun run)
{
    QFuture<std::optional<QByteArray>> localDigest = startLocalMd5(spec.source, token, offset, kept.source.size);
    ChildStreams rest;
    rest.inputFile = spec.source;
    rest.inputOffset = offset;
    const ProcessResult result =
        co_await run(ADB::appendArguments(spec.serial, kept.path, kept.source.modified, offset), rest);
    const std::optional<QByteArray> local = co_await localDigest;
    if (token->isCancelled())
        co_return failedCopy(cancelledCopyFailure());
    if (result.status != 0)
        co_return failedCopy(co_await runFailure(spec, kept.path, result));
    const std::optional<AppendedCheck> phone = ADB::appendedCheck(result);
    co_return Continued{phone && local && phone->size == kept.source.size && phone->restMd5 == *local, std::nullopt};
}

// The rest of a phone file read from `offset` on and appended to the local partial; then the
// MD5 of that range on both sides at once.
QCoro::Task<Continued> continuePull(TransferSpec spec, PartialCopy kept, qint64 offset, CancelTokenPtr token,
                                    CopyRun run)
{
    ChildStreams rest;
    rest.appendOutputTo = kept.path;
    const ProcessResult result = co_await run(ADB::restArguments(spec.serial, spec.source, offset), rest);
    if (token->isCancelled())
        co_return failedCopy(cancelledCopyFailure());
    // exec-out passes no exit status: a short read shows in the size and the checksum.
    if (result.status != 0 || localSize(kept.path) != kept.source.size)
        co_return Continued{};
    QFuture<std::optional<QByteArray>> localDigest = startLocalMd5(kept.path, token, offset, std::nullopt);
    const std::optional<QByteArray> phone =
        co_await ADB::shared().rangeMd5(spec.serial, spec.source, offset, std::nullopt, token);
    const std::optional<QByteArray> local = co_await localDigest;
    if (token->isCancelled())
        co_return failedCopy(cancelledCopyFailure());
    if (!phone || !local || *phone != *local)
        co_return Continued{};
    if (!setModified(kept.path, kept.source.modified))
        co_return failedCopy(QStringLiteral("Couldn't give the copy of \u201C%1\u201D its date.")
                                 .arg(lastPathComponent(destinationPath(spec))));
    co_return wholeCopy();
}

QCoro::Task<std::optional<PartialStamp>> partialStampOf(TransferSpec spec, QString partial)
{
    if (spec.kind == TransferJob::Kind::toAndroid)
        co_return co_await ADB::shared().partialStamp(spec.serial, partial);
    co_return localPartialStamp(partial);
}

} // namespace

QCoro::Task<std::optional<PrefixDigests>> digestPrefix(TransferSpec spec, QString partial, CancelTokenPtr token)
{
    // The stamp comes first: a partial that changes while it is read shows at the retry.
    const std::optional<PartialStamp> stamp = co_await partialStampOf(spec, partial);
    if (!stamp || token->isCancelled())
        co_return std::nullopt;
    // Both hashes at once: the phone's on its processor, the computer's on the thread pool.
    const bool toPhone = spec.kind == TransferJob::Kind::toAndroid;
    QFuture<std::optional<QByteArray>> localDigest = startLocalMd5(toPhone ? spec.source : partial, token, 0, stamp->size);
    const std::optional<QByteArray> phone =
        co_await ADB::shared().rangeMd5(spec.serial, toPhone ? partial : spec.source, 0, stamp->size, token);
    const std::optional<QByteArray> local = co_await localDigest;
    if (!phone || !local || token->isCancelled())
        co_return std::nullopt;
    co_return toPhone ? PrefixDigests{*stamp, *phone, *local} : PrefixDigests{*stamp, *local, *phone};
}

QCoro::Task<std::optional<PartialCopy>> keepOrDiscard(TransferSpec spec, QString temporary, QString failure,
                                                      bool afterCancel)
{
    const bool toPhone = spec.kind == TransferJob::Kind::toAndroid;
    // A copy that ran out of room would keep the room taken while the user makes some.
    const bool full = failure.contains(QLatin1String("No space left on device"));
    std::optional<qint64> size;
    std::optional<FileStamp> source;
    bool waited = false;
    if (!full && toPhone && QFileInfo(spec.source).isFile()) {
        size = afterCancel ? co_await phoneWritesEnded(spec.serial, temporary, false)
                           : co_await ADB::shared().remoteSize(spec.serial, temporary, false);
        waited = afterCancel;
        source = localStamp(spec.source);
    } else if (!full && spec.kind == TransferJob::Kind::toMac && !spec.deleteSource && QFileInfo(temporary).isFile()) {
        size = localSize(temporary);
        source = co_await ADB::shared().fileStamp(spec.serial, spec.source);
    }
    if (size && *size > 0 && source && *size <= source->size)
        co_return PartialCopy{temporary, *source};
    co_await discardCopy(spec, temporary, afterCancel && !waited);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> resumeOrCopy(
    TransferSpec spec, PartialCopy kept, CancelTokenPtr token, CopyRun run,
    std::shared_ptr<StopHandle> monitor, std::shared_ptr<FileInventory> phoneFiles,
    std::function<void(qint64 offset)> startsAt, bool keepsPartial)
{
    const bool toPhone = spec.kind == TransferJob::Kind::toAndroid;
    std::optional<FileStamp> sourceNow;
    if (toPhone)
        sourceNow = localStamp(spec.source);
    else
        sourceNow = co_await ADB::shared().fileStamp(spec.serial, spec.source);
    const std::optional<PartialStamp> partialNow = co_await partialStampOf(spec, kept.path);
    const qint64 offset = resumeOffset(kept, sourceNow, partialNow ? std::optional(partialNow->size) : std::nullopt);
    // The partial's digests, when they were not yet taken in the background, are taken now.
    std::optional<PrefixDigests> prefix = kept.prefix;
    if (offset > 0 && !prefix && !token->isCancelled())
        prefix = co_await digestPrefix(spec, kept.path, token);
    // The whole file is checked in two parts: the partial's bytes against the source's same
    // range (taken once, while the partial stays as it was), and the appended rest as it
    // landed against the source's rest; with the whole's size, that is the whole file.
    if (offset > 0 && prefix && prefixHolds(*prefix, partialNow) && !token->isCancelled()) {
        startsAt(offset);
        const Continued continued = toPhone ? co_await continuePush(spec, kept, offset, token, run)
                                            : co_await continuePull(spec, kept, offset, token, run);
        if (continued.whole || continued.failure) {
            monitor->stop();
            co_return continued.failure;
        }
    }
    // The source or the partial changed, or the partial did not hold the source's start: the
    // copy starts over.
    startsAt(0);
    co_return co_await copyToTemporary(spec, kept.path, token, run, monitor, phoneFiles, keepsPartial);
}
