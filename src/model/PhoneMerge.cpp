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
constexpr qint64 mostRunBytes = qint64(256) << 20;

QString unreadableText(const QString &folder, const QString &reason)
{
    return QStringLiteral("Couldn't read the files of \u201C%1\u201D: %2").arg(folder, reason);
}

// Moves a run's files from where it unpacked them into place; after the last run the folders
// the destination lacks are made and every folder takes its time. Runs on the thread pool,
// started outside the coroutine (g++ 12 mishandles captured temporaries across a co_await).
QFuture<std::optional<QString>> startPlacing(const QString &unpacked, const PhoneMerge &merge, const QStringList &keys,
                                             bool last)
{
    const QString destination = merge.destination;
    const QHash<QString, qint64> times = last ? merge.folderTimes : QHash<QString, qint64>();
    return QtConcurrent::run([unpacked, destination, keys, times]() -> std::optional<QString> {
        if (const std::optional<QString> failure = mergeLocalFiles(unpacked, destination, keys))
            return failure;
        for (auto folder = times.cbegin(); folder != times.cend(); ++folder) {
            std::error_code error;
            std::filesystem::create_directories(QFile::encodeName(destination + folder.key()).toStdString(), error);
            if (error)
                return QString::fromStdString(error.message());
        }
        return setLocalFolderTimes(destination, times);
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
        run.result = co_await ADB::shared().run(args, token, {}, RunMode::Pipes, {}, streams);
    } catch (const ADBError &error) {
        run.failure = error.message();
    } catch (const ProcessStartError &error) {
        run.failure = error.message();
    }
    co_return run;
}

} // namespace

QCoro::Task<std::optional<QString>> mergeOntoPhone(PhoneMerge merge, CancelTokenPtr token,
                                                   std::function<void(qint64 bytes)> onSent)
{
    ADB &adb = ADB::shared();
    const QList<QStringList> runs = growingRuns(merge.keys, merge.sizes, firstRunBytes, mostRunBytes);
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (token->isCancelled())
            co_return cancelledCopyFailure();
        const auto packer = std::make_shared<TarPacker>(merge.source, runs.at(i), stagedNames(runs.at(i)));
        ChildStreams input;
        input.feedInput = [packer, onSent] {
            QByteArray piece = packer->next();
            if (onSent)
                onSent(piece.size());
            return piece;
        };
        const StreamRun run = co_await runStream(ADB::folderUnpackArgs(merge.serial, merge.staging, i > 0), token, input);
        if (run.failure)
            co_return run.failure;
        const ProcessResult &result = run.result;
        if (token->isCancelled())
            co_return cancelledCopyFailure();
        // A stream cut short by this side ends as a tar the phone may take for whole: its
        // files never leave the staging folder.
        if (const std::optional<QString> unread = packer->failure()) {
            QString reason = *unread;
            if (!reason.endsWith(QLatin1Char('.')))
                reason += QLatin1Char('.');
            co_return unreadableText(merge.source.section(QLatin1Char('/'), -1), reason);
        }
        if (result.status != 0) {
            // toybox tar ends with "tar: had errors" after the line that says why.
            const QString output = QString(result.output + result.error).remove(QStringLiteral("tar: had errors\n"));
            co_return co_await adb.copyFailure(merge.serial, output);
        }
        const bool last = i + 1 == runs.size();
        const QStringList settle = settleStagedCommands(merge.staging, merge.destination, foldersOf(runs.at(i)),
                                                        merge.folderTimes, last);
        if (const std::optional<QString> failure = co_await adb.runCommands(merge.serial, settle))
            co_return failure;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> mergeFromPhone(PhoneMerge merge, CancelTokenPtr token,
                                                   std::function<void(qint64 bytes)> onReceived)
{
    ADB &adb = ADB::shared();
    if (::mkdir(QFile::encodeName(merge.staging).constData(), 0700) != 0) {
        const QString folder = merge.destination.section(QLatin1Char('/'), -2, -2);
        co_return QStringLiteral("Couldn't write in the folder \u201C%1\u201D: %2.")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    }
    const QList<QStringList> runs = growingRuns(merge.keys, merge.sizes, firstRunBytes, mostRunBytes);
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (token->isCancelled())
            co_return cancelledCopyFailure();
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
        if (run.failure)
            co_return run.failure;
        const ProcessResult &result = run.result;
        if (token->isCancelled())
            co_return cancelledCopyFailure();
        const std::optional<QString> broken = unpacker->finish();
        if (result.status != 0)
            co_return co_await adb.copyFailure(merge.serial, QString(result.output + result.error).remove(QStringLiteral("tar: had errors\n")));
        if (broken)
            co_return broken;
        QFuture<std::optional<QString>> placing = startPlacing(unpacked, merge, runs.at(i), i + 1 == runs.size());
        if (const std::optional<QString> failure = co_await placing)
            co_return failure;
    }
    co_return std::nullopt;
}
