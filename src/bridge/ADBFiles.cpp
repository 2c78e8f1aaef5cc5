/*
 * Runs file operations on a phone as adb shell commands: each builds its command with a helper,
 * runs it through shell or run, and reads the output back. Operations the user acts on turn a
 * non-zero status or a reported failure into ADBError; lookups catch every exception and return an
 * empty value. settleVia keeps its answers per serial in m_settleVia, which knownSettleVia reads
 * without running adb. allFiles walks the tree itself, one shell run per folder, keeping a stack
 * and a set of visited folders.
 */
#include "bridge/ADB.h"
#include "bridge/FolderWalk.h"
#include "bridge/Listing.h"
#include "bridge/ListingReader.h"
#include "bridge/LookupFailure.h"
#include "bridge/MoveRemoval.h"
#include "bridge/NoReplace.h"
#include "bridge/SettleCommand.h"
#include "bridge/ShellQuote.h"
#include "bridge/StatOutput.h"
#include "bridge/TextLines.h"

#include <algorithm>
#include <utility>


QCoro::Task<QList<FileEntry>> ADB::list(QString serial, QString path, bool showHidden)
{
    // The lines are parsed while a long listing still streams in; one past the reader's
    // bounds ends the listing there.
    ListingReader reader(path, showHidden);
    // The token is cancelled from inside the output callback, so once the reader reports a failure
    // the child is ended instead of streaming the rest of the listing.
    const auto stop = std::make_shared<CancelToken>();
    const auto read = [&reader, stop](QByteArrayView bytes) {
        reader.add(bytes);
        if (reader.failure())
            stop->cancel();
    };
    const ProcessResult result = co_await shell(serial, listingCommand(path), read, stop);
    if (reader.failure())
        throw ADBError::failed(*reader.failure());
    // finish takes standard error and may set a failure of its own, so the check is repeated after
    // it.
    QList<FileEntry> entries = reader.finish(result.error);
    if (reader.failure())
        throw ADBError::failed(*reader.failure());
    // An empty list may be an empty folder or an error; emptyListingFailure decides from the
    // combined text, the status and the path, and when it finds none the empty list is returned.
    if (entries.isEmpty()) {
        if (const std::optional<QString> failure =
                emptyListingFailure(result.output + result.error, result.status, path))
            throw ADBError::failed(*failure);
    }
    co_return entries;
}

QCoro::Task<> ADB::makeDirectory(QString serial, QString path)
{
    const ProcessResult result = co_await shell(serial, QStringLiteral("mkdir -p ") + shellQuote(path));
    if (result.status != 0)
        throw ADBError::failed(result.output + result.error);
}

QCoro::Task<> ADB::createFolder(QString serial, QString path)
{
    const ProcessResult result = co_await shell(serial, noReplaceFolderCommand(path));
    // The name-taken check runs before the status check, so its sentence is thrown instead of the
    // shell's raw text.
    if (saysNameTaken(result.output))
        throw ADBError::failed(nameTakenSentence(QStringLiteral("create"), path));
    if (result.status != 0)
        throw ADBError::failed(result.output + result.error);
}

QCoro::Task<> ADB::deletePaths(QString serial, QStringList paths)
{
    QStringList quoted;
    for (const QString &path : std::as_const(paths))
        quoted << shellQuote(path);
    // Every path is quoted on its own, so a name with spaces or shell characters stays one
    // argument; all of them go to a single rm run.
    const ProcessResult result = co_await shell(serial, QStringLiteral("rm -rf ") + quoted.join(QLatin1Char(' ')));
    if (result.status != 0)
        throw ADBError::failed(result.output + result.error);
}

QCoro::Task<> ADB::rename(QString serial, QString from, QString to)
{
    const ProcessResult result = co_await shell(serial, noReplaceRenameCommand(from, to));
    if (saysNameTaken(result.output))
        throw ADBError::failed(nameTakenSentence(QStringLiteral("rename"), from));
    const QString text = result.output + result.error;
    // The phone's mv may report a failure with status 0.
    if (result.status != 0 || text.contains(QLatin1String("mv:")))
        throw ADBError::failed(text);
}

QCoro::Task<QList<SettleOutcome>> ADB::settle(QString serial, QList<SettleStep> steps, SettleVia via,
                                              QStringList thenRemoveEmpty)
{
    const QString marker = newSettleMarker();
    ProcessResult result;
    if (via == SettleVia::input) {
        // Without a terminal (-T) the phone's shell sees the script's end and the status comes apart.
        const QStringList args{QStringLiteral("-s"), serial, QStringLiteral("shell"), QStringLiteral("-T"),
                               settleInputCommand()};
        ChildStreams streams;
        // The first call hands over the whole script and leaves the capture empty, so every later
        // call gets an empty array.
        streams.feedInput = [script = settleCommand(steps, marker, thenRemoveEmpty).toUtf8()]() mutable {
            return std::exchange(script, QByteArray());
        };
        result = co_await run(args, {}, {}, RunMode::Pipes, {}, std::move(streams));
    } else {
        result = co_await shell(serial, settleCommand(steps, marker, thenRemoveEmpty));
    }
    // settleOutcomes reads the output for steps.size() outcomes, looking for the marker made for
    // this run.
    QList<SettleOutcome> outcomes = settleOutcomes(result.output, steps.size(), marker);
    for (SettleOutcome &outcome : outcomes) {
        if (outcome.kind != SettleOutcome::Kind::failed)
            continue;
        // A step cut off before its line printed nothing of its own; adb may have said why.
        outcome.message = ADB::lastMeaningfulLine(trimBlanks(outcome.message).isEmpty() ? result.error : outcome.message);
    }
    co_return outcomes;
}

QCoro::Task<SettleVia> ADB::settleVia(QString serial)
{
    const auto known = m_settleVia.constFind(serial);
    if (known != m_settleVia.constEnd())
        co_return *known;
    try {
        const QStringList args{QStringLiteral("-s"), serial, QStringLiteral("features")};
        const ProcessResult result = co_await run(args);
        // A failed features run answers with the command line without storing it, so the next call
        // asks adb again.
        if (result.status != 0)
            co_return SettleVia::commandLine;
        const QStringList features = result.output.split(QLatin1Char('\n'));
        const bool input = std::any_of(features.cbegin(), features.cend(), [](const QString &feature) {
            // Each line is trimmed, so a shell_v2 line with a trailing carriage return or spaces
            // still counts.
            return feature.trimmed() == QLatin1String("shell_v2");
        });
        const SettleVia via = input ? SettleVia::input : SettleVia::commandLine;
        m_settleVia.insert(serial, via);
        co_return via;
    } catch (const std::exception &) {
        co_return SettleVia::commandLine;
    }
}

SettleVia ADB::knownSettleVia(const QString &serial) const
{
    // Reads only what settleVia stored: a serial not yet asked, or one whose run failed, gets the
    // command line.
    return m_settleVia.value(serial, SettleVia::commandLine);
}

QCoro::Task<QSet<QString>> ADB::namesIn(QString serial, QString dir)
{
    const ProcessResult result = co_await shell(serial, nameListCommand(dir));
    // ls lists what it can and exits 1 for what it could not read; adb exits 1 without a phone.
    if (result.status != 0 || nameListStatus(result.output) != 0)
        throw ADBError::failed(lookupFailureReason(trimBlanks(result.error).isEmpty() ? result.output : result.error, dir));
    co_return parseNameList(result.output);
}

QCoro::Task<QSet<QString>> ADB::existingNames(QString serial, QString dir)
{
    try {
        // Unlike namesIn, the status is ignored and any throw gives an empty set, so an unreadable
        // folder looks empty.
        const ProcessResult result = co_await shell(serial, nameListCommand(dir));
        co_return parseNameList(result.output);
    } catch (const std::exception &) {
        co_return {};
    }
}

QCoro::Task<qint64> ADB::removeMoved(QString serial, QString root, QStringList files)
{
    // The removal may take several shell runs; the first with a non-zero status stops the rest and
    // throws its last meaningful line.
    for (const QString &command : removeFilesCommands(root, files)) {
        const ProcessResult result = co_await shell(serial, command);
        if (result.status != 0)
            throw ADBError::failed(ADB::lastMeaningfulLine(result.output + result.error));
    }
    // A file root leaves no folder behind.
    if (files == QStringList(QString()))
        co_return 0;
    const ProcessResult result = co_await shell(serial, removeEmptyFoldersCommand(root));
    // An unreadable count is thrown as a failure rather than taken as zero.
    const std::optional<qint64> left = itemsLeft(result.output);
    if (!left)
        throw ADBError::failed(ADB::lastMeaningfulLine(result.output + result.error));
    co_return *left;
}

QCoro::Task<QList<FileEntry>> ADB::allFiles(QString serial, QString root)
{
    // The listing follows links to folders, so a link back to an ancestor would be walked
    // forever: each folder is identified by its physical path and walked once. The depth
    // bound stops the walk on a phone that cannot resolve paths. Resolving and listing
    // share one adb run, so the walk costs one run per folder.
    constexpr int maxDepth = 64;
    QList<FileEntry> files;
    QSet<QString> visited;
    QList<QPair<QString, int>> stack{{root, 0}};
    while (!stack.isEmpty()) {
        // takeLast makes the list a stack, so the walk is depth-first.
        const auto [folder, depth] = stack.takeLast();
        WalkedFolder walked;
        try {
            const ProcessResult result = co_await shell(serial, folderWalkCommand(folder));
            walked = parseWalkedFolder(result.output, folder);
        } catch (const std::exception &) {
            continue;
        }
        // The identity is known only after the run, so a folder reached twice costs two runs but
        // adds its entries once.
        if (visited.contains(walked.identity))
            continue;
        visited.insert(walked.identity);
        sortEntries(walked.entries);
        for (const FileEntry &entry : std::as_const(walked.entries)) {
            if (!entry.isDirectory)
                files.append(entry);
            else if (depth < maxDepth)
                stack.append({entry.path, depth + 1});
        }
    }
    co_return files;
}

QCoro::Task<qint64> ADB::remoteSize(QString serial, QString path, bool isDirectory)
{
    try {
        // Folders are measured with du -sk in kibibytes, files with stat in bytes; parseStat gets
        // both streams and multiplies a folder's value by 1024, so 12 kibibytes becomes 12288.
        const QString command = (isDirectory ? QStringLiteral("du -sk ") : QStringLiteral("stat -c %s ")) + shellQuote(path);
        const ProcessResult result = co_await shell(serial, command);
        co_return Sizing::parseStat(result.output + result.error, isDirectory);
    } catch (const std::exception &) {
        co_return 0;
    }
}

QCoro::Task<bool> ADB::remoteIsDirectory(QString serial, QString path)
{
    try {
        const ProcessResult result =
            co_await shell(serial, QStringLiteral("[ -d ") + shellQuote(path) + QStringLiteral(" ] && echo DIR"));
        // The test prints DIR only for a directory; a missing path or any throw gives false.
        co_return (result.output + result.error).contains(QLatin1String("DIR"));
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<FileInventory> ADB::fileInventory(QString serial, QString root)
{
    try {
        const ProcessResult result = co_await shell(serial, inventoryCommand(root));
        // Standard error and root go to the parser as well, so the inventory can record folders
        // the walk could not read.
        co_return parseInventory(result.output, result.error, root);
    } catch (const std::exception &) {
        co_return FileInventory();
    }
}

QCoro::Task<QStringList> ADB::unreadableFolders(QString serial, QString root)
{
    try {
        const ProcessResult result = co_await shell(serial, folderWalkOnlyCommand(root));
        // The folders-only walk lists no files; of its parsed inventory only the unreadable
        // folders are kept.
        co_return parseInventory(result.output, result.error, root).unreadable;
    } catch (const std::exception &) {
        co_return QStringList();
    }
}
