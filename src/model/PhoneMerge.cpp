/*
 * Runs an Update's merge with a phone in runs of files sized by growingRuns. Toward the phone,
 * TarPacker packs each run here and feeds it to the phone's tar through adb, after which shell
 * commands move the staged files into place. From the phone, each run's tar stream is unpacked
 * here by TarUnpacker into a numbered subfolder of the staging folder, and startPlacing moves it
 * on the thread pool. Both loops check the cancel token around each stream, stop at the first
 * failure with its reason, collect kept files in one outcome, and call the test hook before each
 * run's moves.
 */
#include "model/PhoneMerge.h"

#include "bridge/ADB.h"
#include "bridge/ADBError.h"
#include "bridge/ProcessStartError.h"
#include "bridge/StagedCopy.h"
#include "bridge/TarPacker.h"
#include "bridge/TarUnpacker.h"
#include "model/LocalStamps.h"
#include "model/TransferCopy.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include <sys/stat.h>

namespace {

// The first run is small, so the first files are in place soon; the runs then double up to
// a size whose loss a broken link makes bearable.
constexpr qint64 firstRunBytes = qint64(4) << 20;
// In bytes: 4 << 20 is 4 MiB and 256 << 20 is 256 MiB.
constexpr qint64 mostRunBytes = qint64(256) << 20;

QString unreadableText(const QString &folder, const QString &reason)
{
    return QStringLiteral("Couldn't read the files of \u201C%1\u201D: %2").arg(folder, reason);
}

std::function<void()> &beforeMovesHook()
{
    // One hook for the whole process, empty until a test sets one.
    static std::function<void()> hook;
    return hook;
}

// Moves a run's files from where it unpacked them into place; after the last run the folders
// the destination lacks are made and every folder takes its time. Runs on the thread pool,
// started outside the coroutine (g++ 12 mishandles captured temporaries across a co_await).
QFuture<MergeOutcome> startPlacing(const QString &unpacked, const PhoneMerge &merge, const QStringList &keys, bool last)
{
    // Copies are taken here so that the pool's lambda owns its data instead of referring into the
    // coroutine's `merge`.
    const QString destination = merge.destination;
    const QHash<QString, FileStamp> replaced = merge.replaced;
    // Only the last run carries folder times, so they are set once, after every file is in.
    const QHash<QString, qint64> times = last ? merge.folderTimes : QHash<QString, qint64>();
    return QtConcurrent::run([unpacked, destination, keys, replaced, times]() -> MergeOutcome {
        MergeOutcome outcome = mergeLocalFiles(unpacked, destination, keys, replaced);
        if (outcome.failure)
            return outcome;
        // Folders that hold none of the files, and so were not made by the moves, are made here
        // before their times are set; an existing folder is left as it is.
        for (auto folder = times.cbegin(); folder != times.cend(); ++folder) {
            std::error_code error;
            std::filesystem::create_directories(QFile::encodeName(destination + folder.key()).toStdString(), error);
            if (error) {
                outcome.failure = QString::fromStdString(error.message());
                return outcome;
            }
        }
        // A success returns none, which leaves the outcome without a failure.
        outcome.failure = setLocalFolderTimes(destination, times);
        return outcome;
    });
}

// One stream's adb run: its result, or why it could not run.
struct StreamRun
{
    ProcessResult result;
    std::optional<QString> failure;
};

QCoro::Task<StreamRun> runStream(QStringList args, CancelTokenPtr token, ChildStreams streams)
{
    StreamRun run;
    try {
        // Only ADBError and ProcessStartError become a failure text; any other exception passes to
        // whoever awaits this task.
        run.result = co_await ADB::shared().run(args, token, {}, RunMode::Pipes, {}, streams);
    } catch (const ADBError &error) {
        run.failure = error.message();
    } catch (const ProcessStartError &error) {
        run.failure = error.message();
    }
    co_return run;
}

} // namespace

void setBeforeMergeMovesForTesting(std::function<void()> hook)
{
    beforeMovesHook() = std::move(hook);
}

void beforeMergeMoves()
{
    if (beforeMovesHook())
        beforeMovesHook()();
}

QCoro::Task<MergeOutcome> mergeOntoPhone(PhoneMerge merge, CancelTokenPtr token,
                                         std::function<void(qint64 bytes)> onSent)
{
    ADB &adb = ADB::shared();
    MergeOutcome outcome;
    // Stores the reason in the shared outcome and returns a copy, so files kept by earlier runs
    // come back together with the failure.
    const auto failed = [&outcome](std::optional<QString> failure) {
        outcome.failure = std::move(failure);
        return outcome;
    };
    const QList<QStringList> runs = growingRuns(merge.keys, merge.sizes, firstRunBytes, mostRunBytes);
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (token->isCancelled())
            co_return failed(cancelledCopyFailure());
        // The packer is shared with the feed, which asks it for the next piece of tar each time
        // adb wants input.
        const auto packer = std::make_shared<TarPacker>(merge.source, runs.at(i), stagedNames(runs.at(i)));
        ChildStreams input;
        input.feedInput = [packer, onSent] {
            QByteArray piece = packer->next();
            if (onSent)
                onSent(piece.size());
            return piece;
        };
        // The last argument is true for every run after the first; the struct's notes say the
        // first run makes the staging folder.
        const StreamRun run = co_await runStream(ADB::folderUnpackArgs(merge.serial, merge.staging, i > 0), token, input);
        if (run.failure)
            co_return failed(run.failure);
        const ProcessResult &result = run.result;
        // Checked before the exit status, so a run cancelled mid-stream reports the cancel, not
        // tar's complaint.
        if (token->isCancelled())
            co_return failed(cancelledCopyFailure());
        // A stream cut short by this side ends as a tar the phone may take for whole: its
        // files never leave the staging folder.
        if (const std::optional<QString> unread = packer->failure()) {
            // The reason gets a closing full stop if it lacks one ("Permission denied" becomes
            // "Permission denied."), and the folder is named by the last part of `source`.
            QString reason = *unread;
            if (!reason.endsWith(QLatin1Char('.')))
                reason += QLatin1Char('.');
            co_return failed(unreadableText(merge.source.section(QLatin1Char('/'), -1), reason));
        }
        if (result.status != 0) {
            // toybox tar ends with "tar: had errors" after the line that says why.
            const QString output = QString(result.output + result.error).remove(QStringLiteral("tar: had errors\n"));
            const std::optional<QString> reason = co_await adb.copyFailure(merge.serial, output);
            co_return failed(reason);
        }
        const bool last = i + 1 == runs.size();
        const QStringList folders = foldersOf(runs.at(i));
        // Only this run's keys from merge.replaced go to its moves.
        QHash<QString, FileStamp> replaced;
        for (const QString &key : runs.at(i)) {
            if (merge.replaced.contains(key))
                replaced.insert(key, merge.replaced.value(key));
        }
        const QStringList settle = settleStagedCommands(merge.staging, merge.destination, folders, replaced,
                                                        merge.folderTimes, last);
        beforeMergeMoves();
        const ADB::CommandsRun moves = co_await adb.runCommandsReading(merge.serial, settle);
        // Each kept file's `label` selects a folder of this run, which is joined to the name with
        // "/".
        for (const KeptFile &kept : keptByMoves(moves.output))
            outcome.kept << folders.value(kept.label) + QLatin1Char('/') + kept.name;
        // Kept files are recorded before the failure is checked, so they are reported even when
        // the moves stop partway.
        if (moves.failure)
            co_return failed(moves.failure);
    }
    co_return outcome;
}

QCoro::Task<MergeOutcome> mergeFromPhone(PhoneMerge merge, CancelTokenPtr token,
                                         std::function<void(qint64 bytes)> onReceived)
{
    ADB &adb = ADB::shared();
    MergeOutcome outcome;
    const auto failed = [&outcome](std::optional<QString> failure) {
        outcome.failure = std::move(failure);
        return outcome;
    };
    // mkdir also fails on an existing folder, so a leftover staging folder stops the merge before
    // any stream. The name shown is the destination's parent: "/home/u/Photos" gives "u".
    if (::mkdir(QFile::encodeName(merge.staging).constData(), 0700) != 0) {
        const QString folder = merge.destination.section(QLatin1Char('/'), -2, -2);
        co_return failed(QStringLiteral("Couldn't write in the folder \u201C%1\u201D: %2.")
                             .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    }
    const QList<QStringList> runs = growingRuns(merge.keys, merge.sizes, firstRunBytes, mostRunBytes);
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (token->isCancelled())
            co_return failed(cancelledCopyFailure());
        // Each run unpacks into a folder of its own, e.g. run 2 into staging + "/2", so a failed
        // run's partial files never mix with files already placed.
        const QString unpacked = merge.staging + QLatin1Char('/') + QString::number(i);
        const auto unpacker = std::make_shared<TarUnpacker>(unpacked);
        auto names = std::make_shared<QByteArray>();
        for (const QString &key : runs.at(i))
            *names += "." + QFile::encodeName(key) + "\n";
        ChildStreams streams;
        streams.feedInput = [names] { return std::exchange(*names, QByteArray()); };
        streams.onOutput = [unpacker, onReceived](QByteArrayView bytes) {
            unpacker->add(bytes);
            if (onReceived)
                onReceived(bytes.size());
        };
        const StreamRun run = co_await runStream(ADB::listedStreamArgs(merge.serial, merge.source), token, streams);
        // True only after the first run's stream, and cleared before any move, so a failure here
        // tells the caller that nothing has moved yet.
        outcome.beforeAnyMove = i == 0;
        if (run.failure)
            co_return failed(run.failure);
        const ProcessResult &result = run.result;
        if (token->isCancelled())
            co_return failed(cancelledCopyFailure());
        // finish runs before the status check; a tar failure on the phone is reported ahead of a
        // broken stream.
        const std::optional<QString> broken = unpacker->finish();
        if (result.status != 0) {
            const QString output = QString(result.output + result.error).remove(QStringLiteral("tar: had errors\n"));
            const std::optional<QString> reason = co_await adb.copyFailure(merge.serial, output);
            co_return failed(reason);
        }
        if (broken)
            co_return failed(broken);
        // From here on files may move, so a later failure no longer claims that nothing moved.
        outcome.beforeAnyMove = false;
        beforeMergeMoves();
        QFuture<MergeOutcome> placing = startPlacing(unpacked, merge, runs.at(i), i + 1 == runs.size());
        const MergeOutcome placed = co_await placing;
        // Kept keys gather across runs; a failed placing returns them together with its reason.
        outcome.kept << placed.kept;
        if (placed.failure)
            co_return failed(placed.failure);
    }
    co_return outcome;
}
