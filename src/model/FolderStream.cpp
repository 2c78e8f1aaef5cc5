#include "model/FolderStream.h"

#include "bridge/ADB.h"
#include "bridge/TarPacker.h"
#include "bridge/TarUnpacker.h"
#include "model/LocalSettle.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace {

QFuture<void> startDiscard(const QString &temporary)
{
    return QtConcurrent::run([temporary] { discardLocal(temporary); });
}

FolderStreamOutcome outcome(FolderStreamOutcome::Kind kind, const QString &failure = {})
{
    FolderStreamOutcome made;
    made.kind = kind;
    made.failure = failure;
    return made;
}

// The stream's run; nothing when adb could not run it whole (its messages passed their cap,
// say): then the plain copy, which reports its own failures, takes over.
QCoro::Task<std::optional<ProcessResult>> runStream(CopyRun run, QStringList args, ChildStreams streams)
{
    std::optional<ProcessResult> result;
    try {
        result = co_await run(args, streams);
    } catch (const std::exception &) {
        result.reset();
    }
    co_return result;
}

} // namespace

QCoro::Task<FolderStreamOutcome> streamFolderFromPhone(TransferSpec spec, QString temporary,
                                                       CancelTokenPtr token, CopyRun run)
{
    ADB &adb = ADB::shared();
    // The pane's listing already told a folder from a file; only an unlisted source is asked.
    bool isFolder = false;
    if (spec.listedFolder)
        isFolder = *spec.listedFolder;
    else
        isFolder = co_await adb.remoteIsDirectory(spec.serial, spec.source);
    if (!isFolder)
        co_return outcome(FolderStreamOutcome::Kind::fallBack);
    const bool streams = co_await adb.streamsFolders(spec.serial);
    if (!streams)
        co_return outcome(FolderStreamOutcome::Kind::fallBack);
    if (token->isCancelled())
        co_return outcome(FolderStreamOutcome::Kind::failed, cancelledCopyFailure());

    const auto unpacker = std::make_shared<TarUnpacker>(temporary);
    ChildStreams output;
    output.onOutput = [unpacker](QByteArrayView bytes) { unpacker->add(bytes); };
    const QStringList args = ADB::folderStreamArgs(spec.serial, spec.source);
    const std::optional<ProcessResult> result = co_await runStream(run, args, output);
    if (token->isCancelled())
        co_return outcome(FolderStreamOutcome::Kind::failed, cancelledCopyFailure());
    const std::optional<QString> broken = unpacker->finish();
    if (result && result->status == 0 && !broken)
        co_return outcome(FolderStreamOutcome::Kind::copied);

    // A phone that went away fails the row as a pull would; otherwise (a folder tar could not
    // read whole, a stream this computer could not place) the plain pull takes over from
    // nothing.
    const PhoneAfterCopy phone = co_await adb.phoneState(spec.serial);
    if (phone == PhoneAfterCopy::gone)
        co_return outcome(FolderStreamOutcome::Kind::failed, phoneDisconnectedDuringCopy());
    QFuture<void> discarding = startDiscard(temporary);
    co_await discarding;
    // A pull onto a folder still there would land inside it.
    if (QFileInfo::exists(temporary))
        co_return outcome(FolderStreamOutcome::Kind::failed,
                          QStringLiteral("Couldn't remove the unfinished copy “%1”.").arg(temporary));
    co_return outcome(FolderStreamOutcome::Kind::fallBack);
}

QCoro::Task<FolderStreamOutcome> streamFolderToPhone(TransferSpec spec, QString temporary,
                                                     CancelTokenPtr token, CopyRun run)
{
    ADB &adb = ADB::shared();
    if (!QFileInfo(spec.source).isDir())
        co_return outcome(FolderStreamOutcome::Kind::fallBack);
    const bool pipelines = co_await adb.pipelinesPushes();
    if (pipelines)
        co_return outcome(FolderStreamOutcome::Kind::fallBack);
    const bool streams = co_await adb.streamsFolders(spec.serial);
    if (!streams)
        co_return outcome(FolderStreamOutcome::Kind::fallBack);
    if (token->isCancelled())
        co_return outcome(FolderStreamOutcome::Kind::failed, cancelledCopyFailure());

    const auto packer = std::make_shared<TarPacker>(spec.source);
    ChildStreams input;
    input.feedInput = [packer] { return packer->next(); };
    const QStringList args = ADB::folderUnpackArgs(spec.serial, temporary);
    const std::optional<ProcessResult> result = co_await runStream(run, args, input);
    if (token->isCancelled())
        co_return outcome(FolderStreamOutcome::Kind::failed, cancelledCopyFailure());
    if (result && result->status == 0 && !packer->failure())
        co_return outcome(FolderStreamOutcome::Kind::copied);

    // As for a pull: a phone that went away fails the row; otherwise what the phone's tar
    // wrote goes, and adb push copies the folder (and says what it could not read).
    const PhoneAfterCopy phone = co_await adb.phoneState(spec.serial);
    if (phone == PhoneAfterCopy::gone)
        co_return outcome(FolderStreamOutcome::Kind::failed, phoneDisconnectedDuringCopy());
    // A push onto a folder still there would land inside it.
    QString leftover;
    try {
        const QStringList paths(temporary);
        co_await adb.deletePaths(spec.serial, paths);
    } catch (const ADBError &error) {
        leftover = error.message();
    } catch (const ProcessStartError &error) {
        leftover = error.message();
    }
    if (!leftover.isEmpty())
        co_return outcome(FolderStreamOutcome::Kind::failed, leftover);
    co_return outcome(FolderStreamOutcome::Kind::fallBack);
}
