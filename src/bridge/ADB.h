#pragma once

#include "bridge/ADBError.h"
#include "bridge/AndroidDevice.h"
#include "bridge/CancelToken.h"
#include "bridge/ChildStreams.h"
#include "bridge/CopyFailure.h"
#include "bridge/FileEntry.h"
#include "bridge/FileInventory.h"
#include "bridge/FileStamp.h"
#include "bridge/PhoneInfo.h"
#include "bridge/ProcessResult.h"
#include "bridge/ProcessStartError.h"
#include "bridge/ResumeReplies.h"
#include "bridge/RunMode.h"
#include "bridge/SettleCommand.h"
#include "bridge/StampedInventory.h"
#include "bridge/StorageVolume.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// The device bridge: finds adb once, runs it as a child process, and turns its output
// into records. Every phone operation is one (or a few) runs of adb.
//
// All operations are coroutines meant to be started and awaited on the thread that runs
// the Qt event loop (the main thread); they never block it. Operations the user acts on
// throw ADBError (or ProcessStartError when adb cannot be started); lookups that only
// inform never throw and return an empty value instead.
class ADB
{
public:
    static ADB &shared();

    // The adb executable, looked up once (thread-safe) over the fixed candidate list;
    // the answer, found or not, stays for the life of the process.
    std::optional<QString> executable();
    // Tests only: replaces the candidate list and forgets a previous lookup.
    void setCandidatesForTesting(QStringList candidates);
    // The fixed candidate list, in search order.
    static QStringList defaultCandidates();

    // Runs adb once with `args` as its argument vector. Throws ADBError::notFound() when
    // there is no adb, ADBError::failed when an argument holds U+FFFD (a name that could
    // not be read back) and ProcessStartError when it cannot be started; a non-zero status
    // is returned, not thrown. `onChunk` gets the text of every read (in terminal mode,
    // of the reads that arrived together) that is valid UTF-8 on its own (called on the
    // main thread). A cancelled token ends the child with
    // SIGTERM; the result then carries 15 as status. `onStarted` gets the child's process id
    // as soon as it runs (on the main thread); the id names the child until it has exited,
    // and run returns one event-loop turn after that. `streams` may feed the child's
    // standard input piece by piece or give it a file as standard input (else it reads the
    // null device), and hand standard output's bytes over as they arrive (on the main thread;
    // the result then holds only their last lines, OutputCap) or append them to a file. A
    // file that cannot be opened throws ProcessStartError. Output kept whole past
    // OutputCap::wholeCap ends the child and throws ADBError::failed with
    // OutputCap::tooLongSentence().
    QCoro::Task<ProcessResult> run(QStringList args, CancelTokenPtr token = {},
                                   std::function<void(const QString &)> onChunk = {},
                                   RunMode mode = RunMode::Pipes,
                                   std::function<void(qint64 pid)> onStarted = {},
                                   ChildStreams streams = {});

    // The line of a failed run's output worth showing: the last non-blank line that is
    // not a "[ nn%]" progress line; "Transfer failed" when there is none.
    static QString lastMeaningfulLine(const QString &text);
    // The last line that reports an error ("adb: error: …", "error: …", "failed to …",
    // "adb: failed to …"), if any.
    static std::optional<QString> errorLine(const QString &text);
    // The reason of a failed push or pull: its error line, else the last meaningful line.
    static QString failureLine(const QString &text);
    // The reason of a failed push or pull of `serial` from its output (copyFailureReason).
    // When adb printed no reason, adb is asked for the phone's state ("get-state"), so that a
    // phone that went away is named as such.
    QCoro::Task<QString> copyFailure(QString serial, QString output);

    // Devices and wireless connection. All three throw when adb is missing or cannot be
    // started; pair returns adb's answer when it paired and otherwise throws, in plain words,
    // why it did not (pairingFailure) or that this adb is too old to pair.
    QCoro::Task<QList<AndroidDevice>> listDevices();
    QCoro::Task<QString> connect(QString address);
    QCoro::Task<QString> pair(QString address, QString code);

    // Remote file operations (throwing).
    QCoro::Task<QList<FileEntry>> list(QString serial, QString path, bool showHidden);
    // `mkdir -p`: parents are made too, and an existing folder is fine.
    QCoro::Task<> makeDirectory(QString serial, QString path);
    // One new folder in an existing one; refused ("Couldn't create “name”: File exists.")
    // when something already has that name.
    QCoro::Task<> createFolder(QString serial, QString path);
    QCoro::Task<> deletePaths(QString serial, QStringList paths);
    // Renames or moves to the full path `to`; refused ("Couldn't rename “name”: File
    // exists.") when something already has that path, so nothing is replaced and nothing is
    // moved into an existing folder.
    QCoro::Task<> rename(QString serial, QString from, QString to);
    // Gives finished copies their destinations' names in one shell run (settleCommand's
    // rule), its script carried as `via` says, in order; for each step how it ended (a
    // failure with its reason). The steps are to fit one run (settleStepsPerRun).
    // The folders `thenRemoveEmpty` are removed after the steps where they are empty.
    QCoro::Task<QList<SettleOutcome>> settle(QString serial, QList<SettleStep> steps,
                                             SettleVia via = SettleVia::commandLine, QStringList thenRemoveEmpty = {});
    // How settle scripts reach the phone `serial`: on standard input where its adb speaks
    // shell protocol 2 (only then does the phone's shell see its input end), else on the
    // command line. Asked once per serial (adb's own list of the phone's features, no round
    // trip to the phone) and remembered; an adb that could not answer is asked again next
    // time. Never throws.
    QCoro::Task<SettleVia> settleVia(QString serial);
    // settleVia's answer when it has been given for `serial`, else the command line.
    SettleVia knownSettleVia(const QString &serial) const;
    // The names in the folder `dir`, as existingNames; throws ADBError with the reason
    // (lookupFailureReason) when the folder could not be read, so a failure is never taken
    // for an empty folder.
    QCoro::Task<QSet<QString>> namesIn(QString serial, QString dir);
    // Removes the source of a move from the phone: exactly the `files` of `root` that were
    // copied (relative to it as a FileInventory keys them), then the folders left empty. The
    // number of entries other than folders still below `root` (what appeared meanwhile).
    // Throws ADBError when a removal failed.
    QCoro::Task<qint64> removeMoved(QString serial, QString root, QStringList files);

    // Folder streams. Whether the phone `serial` can write a folder as one tar stream: asked
    // once per serial with a tiny round trip through its tar and remembered (a phone that did
    // not answer at all is asked again next time). Never throws.
    QCoro::Task<bool> streamsFolders(QString serial);
    // The adb arguments that make the phone write its folder `folder` (the folder's contents,
    // links followed as adb pull follows them) as one tar stream on standard output, with
    // tar's exit status and its messages apart (shell protocol 2, no terminal).
    static QStringList folderStreamArgs(const QString &serial, const QString &folder);
    // The adb arguments that make the phone write the files of its folder `folder` named on
    // standard input (one path relative to it a line) as one tar stream on standard output,
    // links followed as for folderStreamArgs.
    static QStringList listedStreamArgs(const QString &serial, const QString &folder);
    // The adb arguments that make the phone read a tar stream on standard input into the new
    // folder `folder` (dates kept, owners not), or into the folder that is there with `exists`.
    static QStringList folderUnpackArgs(const QString &serial, const QString &folder, bool exists = false);
    // Whether this adb sends a folder's small files one after another without waiting for
    // each (adb 30 and later do; adb 29 waits for every file). Asked once. Never throws.
    QCoro::Task<bool> pipelinesPushes();
    // What adb lists the phone as now: ready, or gone (offline or not listed). Never throws.
    QCoro::Task<PhoneAfterCopy> phoneState(QString serial);

    // Remote lookups (never throwing).
    // The names in `dir`; empty as well when it cannot be read (namesIn tells the two apart).
    QCoro::Task<QSet<QString>> existingNames(QString serial, QString dir);
    // Every file (not folder) below `root`, depth-first, hidden entries left out. A
    // folder reached again through a symbolic link is walked only once.
    QCoro::Task<QList<FileEntry>> allFiles(QString serial, QString root);
    // Size in bytes (a folder's du total × 1024); 0 when it cannot be measured.
    QCoro::Task<qint64> remoteSize(QString serial, QString path, bool isDirectory);
    QCoro::Task<bool> remoteIsDirectory(QString serial, QString path);
    // Every regular file below `root` with its byte size, from one walk; not complete when
    // the walk could not run or finish.
    QCoro::Task<FileInventory> fileInventory(QString serial, QString root);
    // The folders below `root` that the phone cannot read, from one walk of its folders
    // alone (no file is listed); empty as well when the walk could not run.
    QCoro::Task<QStringList> unreadableFolders(QString serial, QString root);

    // Every regular file and folder below `root` with its size and time, from one walk
    // (stampedInventoryCommand); with `foldersOnly` the folders alone. Not complete when the
    // walk could not run or finish; never throws.
    QCoro::Task<StampedInventory> stampedInventory(QString serial, QString root, bool foldersOnly = false);
    // Runs the shell `commands` one after the other, stopping at the first that fails: its
    // reason, if any. Never throws.
    QCoro::Task<std::optional<QString>> runCommands(QString serial, QStringList commands);
    // The same, with what the commands printed (their messages too), the failing one's included.
    struct CommandsRun
    {
        std::optional<QString> failure;
        QString output;
    };
    QCoro::Task<CommandsRun> runCommandsReading(QString serial, QStringList commands);

    // Storage volumes, internal storage first; never throws, never empty.
    QCoro::Task<QList<StorageVolume>> storageVolumes(QString serial);

    // Phone tools.
    QCoro::Task<PhoneInfo> phoneInfo(QString serial); // never throws
    // The phone's own serial number (ro.serialno), the same over USB and Wi-Fi; empty when
    // the phone reports none. Never throws.
    QCoro::Task<QString> hardwareSerial(QString serial);
    QCoro::Task<QByteArray> screenshot(QString serial);
    // Installs (replacing) an APK; returns adb's text on success. Throws "Cancelled"
    // when the token was cancelled, else the failure line adb printed.
    QCoro::Task<QString> install(QString serial, QString apkPath, CancelTokenPtr token = {});

    // Continuing a broken copy (ADBResume.cpp).
    // The file at `path`: its size and modification time; none when it is not a regular file
    // or cannot be read. Never throws.
    QCoro::Task<std::optional<FileStamp>> fileStamp(QString serial, QString path);
    // The size and inode change time of the file at `path`; none when it cannot be read.
    // Never throws.
    QCoro::Task<std::optional<PartialStamp>> partialStamp(QString serial, QString path);
    // The MD5 of the bytes of the file at `path` from `begin` up to `end` (its end when none),
    // as 32 lowercase hex digits; none when it could not be read. Never throws.
    QCoro::Task<std::optional<QByteArray>> rangeMd5(QString serial, QString path, qint64 begin,
                                                    std::optional<qint64> end, CancelTokenPtr token = {});
    // The arguments of one run that writes its standard input to `path` on the phone and gives
    // it the modification time `modified`: unlike a push, whose unfinished file the phone
    // removes, it leaves what arrived when it breaks off.
    static QStringList writeArguments(const QString &serial, const QString &path, qint64 modified);
    // The arguments of one run that appends its standard input to `partial` (of `offset`
    // bytes) on the phone, gives it the modification time `modified` (seconds since the
    // epoch) and prints its size and the MD5 of what was appended, read back from the disk
    // (appendedCheck reads them from the run's output).
    static QStringList appendArguments(const QString &serial, const QString &partial, qint64 modified, qint64 offset);
    static std::optional<AppendedCheck> appendedCheck(const ProcessResult &result);
    // The arguments of one run that prints `source` from byte `offset` on (0 the first).
    static QStringList restArguments(const QString &serial, const QString &source, qint64 offset);

private:
    ADB() = default;

    // Runs "-s serial shell command"; `onOutput` gets standard output as it arrives (as
    // ChildStreams::onOutput does), `token` as for run.
    QCoro::Task<ProcessResult> shell(QString serial, QString command,
                                     std::function<void(QByteArrayView)> onOutput = {},
                                     CancelTokenPtr token = {});

    QMutex m_lookupLock;
    QStringList m_candidates = defaultCandidates();
    bool m_lookedUp = false;
    // streamsFolders' and settleVia's answers by serial (main thread only).
    QHash<QString, bool> m_streamsFolders;
    QHash<QString, SettleVia> m_settleVia;
    std::optional<bool> m_pipelinesPushes;
    std::optional<QString> m_executable;
};
