#include "model/TransferCopy.h"

#include "bridge/ADB.h"
#include "bridge/ResumeReplies.h"
#include "model/FolderStream.h"
#include "model/LocalDigest.h"
#include "model/LocalInventory.h"
#include "model/LocalSettle.h"
#include "model/StopHandle.h"
#include "model/transfer/CopyCheck.h"
#include "model/transfer/DestinationCheck.h"
#include "model/transfer/PartialCopy.h"
#include "model/transfer/TransferPaths.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

using namespace std::chrono_literals;

namespace {

QString incompleteText(const QString &name)
{
    return QStringLiteral("The copy of “%1” was incomplete, so the original was kept.").arg(name);
}

QString uncheckedText(const QString &name)
{
    return QStringLiteral("The copy of “%1” could not be checked, so the original was kept.").arg(name);
}

QString unreadableText(const QString &folder, bool onPhone)
{
    return onPhone ? QStringLiteral("Couldn't read the phone folder “%1”.").arg(folder)
                   : QStringLiteral("Couldn't read the folder “%1”.").arg(folder);
}

// The local file-system work runs on the thread pool; these start it outside the
// coroutines, away from g++ 12's mishandling of captured temporaries across a co_await.
QFuture<FileInventory> startLocalInventory(const QString &root)
{
    return QtConcurrent::run([root] { return localInventory(root); });
}

QFuture<SettleOutcome> startLocalSettle(const QString &temporary, const QString &destination, bool replace)
{
    return QtConcurrent::run([temporary, destination, replace] { return settleLocal(temporary, destination, replace); });
}

QFuture<void> startLocalDiscard(const QString &temporary)
{
    return QtConcurrent::run([temporary] { discardLocal(temporary); });
}

QCoro::Task<FileInventory> walkLocal(QString root)
{
    QFuture<FileInventory> walk = startLocalInventory(root);
    co_return co_await walk;
}

// Before a copy takes its destination's name. adb copies what it can read of a folder and
// reports success, so a pulled folder is checked for phone folders that could not be read;
// a move goes on only with a copy that holds every file of its source. A move from the phone
// holds to the files of `phoneFiles`, the source's inventory taken before the pull: each must
// be at the copy with the size it has now, and they, as they are now, are what the move
// removes; files that appeared meanwhile are left out.
QCoro::Task<std::optional<QString>> checkCopy(TransferSpec spec, QString temporary, QString name,
                                              std::shared_ptr<FileInventory> phoneFiles)
{
    const bool toPhone = spec.kind == TransferJob::Kind::toAndroid;
    if (!spec.deleteSource && (toPhone || !QFileInfo(temporary).isDir()))
        co_return std::nullopt;
    if (!spec.deleteSource) {
        // A pulled folder's copy is only checked for phone folders adb skipped: a walk of
        // the folders alone, which costs the phone far less than listing every file.
        const QStringList unreadable = co_await ADB::shared().unreadableFolders(spec.serial, spec.source);
        co_return unreadable.isEmpty() ? std::nullopt : std::optional<QString>(unreadableText(unreadable.first(), true));
    }
    FileInventory source;
    if (toPhone)
        source = co_await walkLocal(spec.source);
    else
        source = co_await ADB::shared().fileInventory(spec.serial, spec.source);
    if (!toPhone) {
        QHash<QString, qint64> inventoried;
        for (auto file = source.files.cbegin(); file != source.files.cend(); ++file) {
            if (phoneFiles->files.contains(file.key()))
                inventoried.insert(file.key(), file.value());
        }
        source.files = inventoried;
        *phoneFiles = source;
    }
    if (!source.unreadable.isEmpty())
        co_return unreadableText(source.unreadable.first(), !toPhone);
    if (!source.complete)
        co_return uncheckedText(name);
    FileInventory copy;
    if (toPhone)
        copy = co_await ADB::shared().fileInventory(spec.serial, temporary);
    else
        copy = co_await walkLocal(temporary);
    if (firstDifference(source, copy))
        co_return incompleteText(name);
    co_return std::nullopt;
}


} // namespace

// After a cancelled push the adb server still hands the phone what the stopped adb had
// already given it, and the phone may even complete the file; the copy is removed once its
// size on the phone has stopped changing.
QCoro::Task<> discardOnPhone(QString serial, QString temporary, bool isFolder, bool afterCancel)
{
    if (afterCancel)
        co_await phoneWritesEnded(serial, temporary, isFolder);
    const QStringList paths(temporary);
    try {
        co_await ADB::shared().deletePaths(serial, paths);
    } catch (const std::exception &) {
        // A phone that went away keeps a hidden leftover; the destination is untouched.
    }
}

QCoro::Task<qint64> phoneWritesEnded(QString serial, QString temporary, bool isFolder)
{
    qint64 previous = -1;
    for (int round = 0; round < 60; ++round) {
        const qint64 size = co_await ADB::shared().remoteSize(serial, temporary, isFolder);
        if (size == previous)
            break;
        previous = size;
        co_await QCoro::sleepFor(1s);
    }
    co_return previous;
}

QString cancelledCopyFailure()
{
    return QStringLiteral("Cancelled");
}

QCoro::Task<std::optional<QString>> copyToTemporary(
    TransferSpec spec, QString temporary, CancelTokenPtr token, CopyRun run,
    std::shared_ptr<StopHandle> monitor, std::shared_ptr<FileInventory> phoneFiles, bool keepsPartial)
{
    const bool toPhone = spec.kind == TransferJob::Kind::toAndroid;
    const QString destination = destinationPath(spec);
    // A move from the phone removes exactly what it copied: its source is inventoried before
    // the pull, so a file that appears meanwhile is neither checked for nor removed.
    if (!toPhone && spec.deleteSource) {
        *phoneFiles = co_await ADB::shared().fileInventory(spec.serial, spec.source);
        if (!phoneFiles->unreadable.isEmpty()) {
            monitor->stop();
            co_return unreadableText(phoneFiles->unreadable.first(), true);
        }
        if (!phoneFiles->complete) {
            monitor->stop();
            co_return uncheckedText(lastPathComponent(destination));
        }
        if (token->isCancelled()) {
            monitor->stop();
            co_return cancelledCopyFailure();
        }
    }
    QStringList args;
    args << QStringLiteral("-s") << spec.serial;
    if (toPhone)
        args << QStringLiteral("push");
    else
        args << QStringLiteral("pull") << QStringLiteral("-a");
    args << spec.source << temporary;
    // A large file goes through the phone's shell, so that what arrived stays for a retry
    // to continue if the copy breaks off.
    ChildStreams streams;
    const std::optional<FileStamp> stamp = toPhone && keepsPartial ? localStamp(spec.source) : std::nullopt;
    if (stamp && pushKeepsPartial(stamp->size)) {
        args = ADB::writeArguments(spec.serial, temporary, stamp->modified);
        streams.inputFile = spec.source;
    }
    // A name such as ".." (from a dropped path, or a phone that lists one) would put the copy
    // beside its folder or above it: nothing is written then.
    if (const std::optional<QString> outside = destinationOutsideFailure(destination, spec.destDir)) {
        monitor->stop();
        co_return outside;
    }
    // A large file's shell write above is no folder.
    if (streams.inputFile.isEmpty()) {
        FolderStreamOutcome streamed;
        if (toPhone)
            streamed = co_await streamFolderToPhone(spec, temporary, token, run);
        else
            streamed = co_await streamFolderFromPhone(spec, temporary, token, run);
        if (streamed.kind == FolderStreamOutcome::Kind::failed) {
            monitor->stop();
            co_return streamed.failure;
        }
        if (streamed.kind == FolderStreamOutcome::Kind::copied) {
            monitor->stop();
            std::optional<QString> failure = co_await checkCopy(spec, temporary, lastPathComponent(destination), phoneFiles);
            if (!failure && token->isCancelled())
                failure = cancelledCopyFailure();
            co_return failure;
        }
    }
    const ProcessResult result = co_await run(args, streams);
    monitor->stop();

    // adb names the path it wrote; the user knows the destination. A push that could not
    // read part of a local folder says so and still exits with 0.
    const QString output = QString(result.output + result.error).replace(temporary, destination);
    const std::optional<QString> errorLine = ADB::errorLine(output);
    std::optional<QString> failure;
    if (token->isCancelled())
        failure = cancelledCopyFailure();
    else if (const std::optional<QString> onPhone = result.status != 0 && !streams.inputFile.isEmpty()
                 ? shellWriteFailure(result.error, spec.source, destination)
                 : std::nullopt)
        failure = onPhone;
    else if (result.status != 0)
        failure = co_await ADB::shared().copyFailure(spec.serial, output);
    else if (errorLine)
        failure = errorLine;
    else
        failure = co_await checkCopy(spec, temporary, lastPathComponent(destination), phoneFiles);
    if (!failure && token->isCancelled())
        failure = cancelledCopyFailure();
    co_return failure;
}

QCoro::Task<SettleOutcome> settleOnComputer(TransferSpec spec, QString temporary)
{
    const QString destination = destinationPath(spec);
    QFuture<SettleOutcome> settling = startLocalSettle(temporary, destination, spec.replace);
    SettleOutcome outcome = co_await settling;
    if (outcome.kind == SettleOutcome::Kind::failed)
        outcome.message = QStringLiteral("Couldn't save “%1”: %2.").arg(lastPathComponent(destination), outcome.message);
    co_return outcome;
}

SettleStep settleStepOf(const TransferSpec &spec, const QString &temporary)
{
    return {temporary, destinationPath(spec), QFileInfo(spec.source).isDir(), spec.replace};
}

QCoro::Task<QList<SettleOutcome>> settleOnPhone(QString serial, QList<SettleStep> steps, QStringList thenRemoveEmpty)
{
    QList<SettleOutcome> outcomes;
    const SettleVia via = co_await ADB::shared().settleVia(serial);
    // A command line has no room to spare for them.
    if (via == SettleVia::commandLine)
        thenRemoveEmpty.clear();
    while (!steps.isEmpty()) {
        const QList<SettleStep> run = steps.first(settleStepsPerRun(steps, via));
        steps.remove(0, run.size());
        const QStringList folders = steps.isEmpty() ? thenRemoveEmpty : QStringList();
        QString failure;
        try {
            outcomes << co_await ADB::shared().settle(serial, run, via, folders);
            continue;
        } catch (const ADBError &error) {
            failure = error.message();
        } catch (const ProcessStartError &error) {
            failure = error.message();
        }
        outcomes << QList<SettleOutcome>(run.size(), SettleOutcome::failed(failure));
    }
    co_return outcomes;
}

QCoro::Task<> discardCopy(TransferSpec spec, QString temporary, bool afterCancel)
{
    if (spec.kind == TransferJob::Kind::toAndroid) {
        co_await discardOnPhone(spec.serial, temporary, QFileInfo(spec.source).isDir(), afterCancel);
    } else {
        QFuture<void> discarding = startLocalDiscard(temporary);
        co_await discarding;
    }
}
