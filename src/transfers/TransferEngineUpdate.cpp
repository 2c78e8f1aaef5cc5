// The Update answer: a clashing item is copied only where its destination lacks it or holds
// it older (UpdateRule). Both sides are read in one walk each. A file that needs copying goes
// the usual way, over the older one; a folder is merged: the files it needs are copied into
// a hidden staging folder beside the destination (as tar streams where the phone's tar takes
// them, else a folder's worth per adb run) and moved to their places after each run, so a
// cancelled Update keeps what it completed. The moves replace only what the walk compared: a
// destination changed meanwhile keeps what it has.
#include "transfers/TransferEngine.h"

#include "model/AppModel.h"

#include "bridge/ADB.h"
#include "bridge/StagedCopy.h"
#include "model/LiveCopies.h"
#include "model/LocalStamps.h"
#include "model/PhoneMerge.h"
#include "model/TransferCopy.h"
#include "model/transfer/DestinationCheck.h"
#include "model/transfer/TarHeader.h"
#include "model/transfer/TemporaryName.h"
#include "model/transfer/TransferPaths.h"
#include "model/transfer/UpdateRule.h"
#include "platform/Platform.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <filesystem>

namespace {

// At most this much per adb run, so that a cancel loses little and the bar moves.
constexpr qsizetype groupFiles = 500;
constexpr qint64 groupBytes = qint64(64) << 20;

QString uncomparableText(const QString &name)
{
    return QStringLiteral("Couldn't compare \u201C%1\u201D with the copy already there, so nothing was copied.").arg(name);
}

QString goneText(const QString &name)
{
    return QStringLiteral("\u201C%1\u201D is no longer there.").arg(name);
}

// The local work runs on the thread pool, started outside the coroutines (g++ 12 mishandles
// captured temporaries across a co_await).
QFuture<StampedInventory> startLocalStamps(const QString &root)
{
    return QtConcurrent::run([root] { return localStampedInventory(root); });
}

QFuture<MergeOutcome> startLocalMerge(const QString &staging, const QString &destination, const QStringList &keys,
                                      const QHash<QString, FileStamp> &replaced)
{
    return QtConcurrent::run(
        [staging, destination, keys, replaced] { return mergeLocalFiles(staging, destination, keys, replaced); });
}

QFuture<std::optional<QString>> startLocalFolders(const QStringList &paths)
{
    return QtConcurrent::run([paths]() -> std::optional<QString> {
        for (const QString &path : paths) {
            std::error_code error;
            std::filesystem::create_directories(QFile::encodeName(path).toStdString(), error);
            if (error)
                return QString::fromStdString(error.message());
        }
        return std::nullopt;
    });
}

QFuture<std::optional<QString>> startLocalFolderTimes(const QString &root, const QHash<QString, qint64> &folders)
{
    return QtConcurrent::run([root, folders] { return setLocalFolderTimes(root, folders); });
}

QCoro::Task<StampedInventory> stampsOf(bool onPhone, QString serial, QString root)
{
    if (onPhone)
        co_return co_await ADB::shared().stampedInventory(serial, root);
    QFuture<StampedInventory> walk = startLocalStamps(root);
    co_return co_await walk;
}

// The source's folders that are folders at the destination too, or are missing there: the
// ones whose times the destination takes. (A file that has a folder's name keeps its own.)
QHash<QString, qint64> foldersToTime(const StampedInventory &source, const StampedInventory &existing)
{
    QHash<QString, qint64> folders;
    for (auto folder = source.folders.cbegin(); folder != source.folders.cend(); ++folder) {
        if (!existing.files.contains(folder.key()))
            folders.insert(folder.key(), folder.value());
    }
    return folders;
}

QStringList prefixed(const QString &root, const QStringList &keys)
{
    QStringList paths;
    for (const QString &key : keys)
        paths << root + key;
    return paths;
}

} // namespace

QCoro::Task<TransferEngine::UpdateStart> TransferEngine::startUpdate(QUuid id, TransferSpec spec, CancelTokenPtr token)
{
    const QPointer<TransferEngine> alive(this);
    const bool toPhone = spec.kind == TransferJob::Kind::toAndroid;
    const QString destination = destinationPath(spec);
    const QString name = lastPathComponent(destination);
    std::optional<QString> failure = destinationOutsideFailure(destination, spec.destDir);
    StampedInventory source;
    StampedInventory existing;
    if (!failure) {
        source = co_await stampsOf(!toPhone, spec.serial, spec.source);
        if (!alive)
            co_return UpdateStart{};
        existing = co_await stampsOf(toPhone, spec.serial, destination);
        if (!alive)
            co_return UpdateStart{};
        if (!source.exists)
            failure = goneText(lastPathComponent(spec.source));
        else if (!source.complete || !existing.complete)
            failure = uncomparableText(name);
        else if (token->isCancelled())
            failure = cancelledCopyFailure();
    }
    const bool isFolder = source.folders.contains(QString());
    const UpdatePlan plan = failure ? UpdatePlan{} : updatePlan(source, existing);
    if (!failure && !isFolder && !plan.copies.isEmpty()) {
        TransferSpec over = spec;
        over.update = false;
        over.replace = true;
        co_return UpdateStart{false, over};
    }
    UpdatePlan done = plan;
    if (!failure && isFolder) {
        const MergeOutcome merged = co_await mergeUpdate(id, spec, source, existing, plan, token);
        if (!alive)
            co_return UpdateStart{};
        failure = merged.failure;
        done = withKept(plan, merged.kept);
    }
    // Rows end in the order of the queue.
    co_await settlesFinished();
    if (!alive)
        co_return UpdateStart{};
    QString note = failure ? QString() : updateNote(done, isFolder);
    if (!failure && spec.deleteSource) {
        const SourceRemoval removal = co_await removeUpdated(spec, done);
        if (!alive)
            co_return UpdateStart{};
        failure = removal.failure;
        if (removal.itemsLeft > 0)
            note += QStringLiteral(" \u00B7 ")
                + (removal.itemsLeft == 1 ? QStringLiteral("1 item left on the phone")
                                          : QStringLiteral("%1 items left on the phone").arg(removal.itemsLeft));
    }
    // The source's removal is done (or not to be done): the row's end only.
    TransferSpec ended = spec;
    ended.deleteSource = false;
    co_await finishJob(id, ended, QString(), token, failure, false, std::nullopt, {}, note);
    co_return UpdateStart{true, spec};
}

QCoro::Task<MergeOutcome> TransferEngine::mergeUpdate(QUuid id, TransferSpec spec, StampedInventory source,
                                                     StampedInventory existing, UpdatePlan plan, CancelTokenPtr token)
{
    const QPointer<TransferEngine> alive(this);
    const bool toPhone = spec.kind == TransferJob::Kind::toAndroid;
    const QString side = toPhone ? spec.serial : QString();
    const QString destination = destinationPath(spec);
    const QString staging = temporaryPath(destination, QUuid::createUuid().toString(QUuid::Id128).left(8));

    QHash<QString, qint64> sizes;
    // The older copies the merge replaces, as the walk found them.
    QHash<QString, FileStamp> replaced;
    qint64 total = 0;
    for (const QString &key : std::as_const(plan.copies)) {
        sizes.insert(key, source.files.value(key).size);
        total += sizes.value(key);
        if (existing.files.contains(key))
            replaced.insert(key, existing.files.value(key));
    }
    // Where the phone's tar reads and writes streams, the files go as a folder's copy does (a
    // name with a line break cannot be listed to the phone's tar).
    const bool nameable = toPhone
        || std::none_of(plan.copies.cbegin(), plan.copies.cend(), [](const QString &key) { return key.contains(QLatin1Char('\n')); });
    const bool streams = nameable && !plan.copies.isEmpty() && co_await ADB::shared().streamsFolders(spec.serial);
    if (!alive)
        co_return MergeOutcome{};
    if (streams) {
        PhoneMerge merge{spec.serial, spec.source, destination, staging, plan.copies, sizes, replaced,
                         foldersToTime(source, existing)};
        // The bar follows the stream: each file's header block and its bytes padded to blocks.
        qint64 streamed = 0;
        for (const QString &key : std::as_const(plan.copies))
            streamed += tarBlockSize + tarPaddedSize(sizes.value(key));
        const LiveCopy live(side, staging);
        const auto sent = std::make_shared<qint64>(0);
        const auto onSent = [alive, id, sent, streamed](qint64 bytes) {
            *sent += bytes;
            const double progress = std::min(1.0, double(*sent) / double(streamed));
            if (alive) {
                alive->updateJob(id, [progress](TransferJob &job) {
                    job.progress = progress;
                    job.indeterminate = false;
                });
            }
        };
        MergeOutcome outcome;
        if (toPhone)
            outcome = co_await mergeOntoPhone(merge, token, onSent);
        else
            outcome = co_await mergeFromPhone(merge, token, onSent);
        // What a broken or cancelled run left in the staging folder goes (here, its emptied
        // folders too).
        if (alive && (outcome.failure || !toPhone))
            co_await discardCopy(spec, staging, token->isCancelled());
        if (!alive)
            co_return outcome;
        // A phone whose tar cannot list what it writes (one without -T) failed before anything
        // moved: the files are pulled the plain way instead, unless the phone went away.
        bool fallBack = outcome.failure && outcome.beforeAnyMove && !toPhone && !token->isCancelled();
        if (fallBack) {
            const PhoneAfterCopy phone = co_await ADB::shared().phoneState(spec.serial);
            if (!alive)
                co_return outcome;
            fallBack = phone == PhoneAfterCopy::ready;
        }
        if (!fallBack)
            co_return outcome;
        updateJob(id, [](TransferJob &job) { job.progress = 0; });
    }
    const QList<CopyGroup> groups = copyGroups(plan.copies, sizes, groupFiles, groupBytes);
    // The staging folders the runs copy into, and the folders the destination lacks (empty
    // ones too: a folder of the source is at the destination after an Update).
    QList<CopyGroup> folders;
    for (auto folder = source.folders.cbegin(); folder != source.folders.cend(); ++folder) {
        if (!existing.folders.contains(folder.key()) && !existing.files.contains(folder.key()))
            folders << CopyGroup{folder.key(), {}};
    }
    MergeOutcome outcome;
    std::optional<QString> &failure = outcome.failure;
    const LiveCopy live(side, staging);
    if (toPhone) {
        const QStringList commands = makeStagingCommands(staging, groups) + makeStagingCommands(destination, folders);
        failure = co_await ADB::shared().runCommands(spec.serial, commands);
    } else {
        QStringList paths;
        for (const CopyGroup &group : groups)
            paths << staging + group.folder;
        for (const CopyGroup &folder : std::as_const(folders))
            paths << destination + folder.folder;
        QFuture<std::optional<QString>> making = startLocalFolders(paths);
        failure = co_await making;
    }
    if (!alive)
        co_return outcome;

    qint64 copied = 0;
    for (const CopyGroup &group : groups) {
        if (failure)
            break;
        if (token->isCancelled()) {
            failure = cancelledCopyFailure();
            break;
        }
        QStringList args{QStringLiteral("-s"), spec.serial};
        if (toPhone)
            args << QStringLiteral("push");
        else
            args << QStringLiteral("pull") << QStringLiteral("-a");
        args << prefixed(spec.source, group.keys) << staging + group.folder + QLatin1Char('/');
        const ProcessResult result = co_await ADB::shared().run(args, token);
        if (!alive)
            co_return outcome;
        const QString output = QString(result.output + result.error).replace(staging, destination);
        if (token->isCancelled()) {
            failure = cancelledCopyFailure();
        } else if (result.status != 0) {
            failure = co_await ADB::shared().copyFailure(spec.serial, output);
        } else if (const std::optional<QString> errorLine = ADB::errorLine(output)) {
            failure = errorLine;
        } else if (toPhone) {
            QList<ReplacedFile> older;
            for (const QString &key : group.keys) {
                if (replaced.contains(key))
                    older << ReplacedFile{key.mid(group.folder.size() + 1), replaced.value(key)};
            }
            const QStringList move{moveStagedCommand(staging + group.folder, destination + group.folder, older)};
            beforeMergeMoves();
            const ADB::CommandsRun moved = co_await ADB::shared().runCommandsReading(spec.serial, move);
            for (const KeptFile &kept : keptByMoves(moved.output))
                outcome.kept << group.folder + QLatin1Char('/') + kept.name;
            failure = moved.failure;
        } else {
            beforeMergeMoves();
            QFuture<MergeOutcome> merging = startLocalMerge(staging, destination, group.keys, replaced);
            const MergeOutcome merged = co_await merging;
            outcome.kept << merged.kept;
            failure = merged.failure;
        }
        if (!alive)
            co_return outcome;
        if (failure)
            break;
        for (const QString &key : group.keys)
            copied += sizes.value(key);
        const double progress = total > 0 ? double(copied) / double(total) : 1.0;
        updateJob(id, [progress](TransferJob &job) {
            job.progress = progress;
            job.indeterminate = false;
        });
    }
    // What is left in the staging folder (empty folders, or a cancelled run's files) goes.
    if (!groups.isEmpty())
        co_await discardCopy(spec, staging, failure && token->isCancelled());
    if (!alive || failure)
        co_return outcome;

    // Moving files in changed the folders' times: each takes its source's, deepest first.
    const QHash<QString, qint64> times = foldersToTime(source, existing);
    if (toPhone) {
        co_await ADB::shared().runCommands(spec.serial, folderTimesCommands(destination, times));
    } else {
        QFuture<std::optional<QString>> timing = startLocalFolderTimes(destination, times);
        co_await timing;
    }
    co_return outcome;
}

QCoro::Task<TransferEngine::SourceRemoval> TransferEngine::removeUpdated(TransferSpec spec, UpdatePlan plan)
{
    // Only what is now the same at the destination goes; a newer copy there, or a file that
    // could not be copied, keeps its original.
    QStringList identical = plan.same + plan.copies;
    identical.sort();
    if (spec.kind == TransferJob::Kind::toMac) {
        try {
            const qint64 left = co_await ADB::shared().removeMoved(spec.serial, spec.source, identical);
            co_return SourceRemoval{std::nullopt, left};
        } catch (const ADBError &error) {
            co_return SourceRemoval{error.message()};
        } catch (const ProcessStartError &error) {
            co_return SourceRemoval{error.message()};
        }
    }
    Trash &trash = Platform::instance().trash();
    if (plan.keptNewer == 0 && plan.blocked == 0 && plan.changedMeanwhile == 0)
        co_return SourceRemoval{trash.moveToTrash(spec.source)};
    for (const QString &key : std::as_const(identical)) {
        if (const std::optional<QString> failure = trash.moveToTrash(spec.source + key))
            co_return SourceRemoval{failure};
    }
    co_return SourceRemoval{};
}
