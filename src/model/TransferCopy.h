#pragma once

#include "bridge/CancelToken.h"
#include "bridge/ChildStreams.h"
#include "bridge/FileInventory.h"
#include "bridge/ProcessResult.h"
#include "bridge/SettleCommand.h"
#include "model/transfer/TransferJob.h"

#include <QString>

class StopHandle;

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// One push or pull of a queued job, written under the hidden name `temporary` beside its
// destination; for a move it is also confirmed that every file of the source is at the copy
// with its byte size. The failure text when the copy may not take the destination's name
// (cancelledCopyFailure() when the token was cancelled before now); what was written is then
// still at `temporary`, for discardCopy. `run` runs adb with the push's or pull's arguments
// (and follows its progress), and `monitor`, the progress monitor's stop, is stopped as soon
// as adb has ended. A move from the phone first inventories its source into `phoneFiles`:
// those files are what the copy is checked to hold and what the move then removes.
// `streams` is empty but for the runs that continue a partial copy (TransferResume) and a
// folder's tar stream (FolderStream): a folder from a phone whose tar works is read as one
// tar stream, and one to it written so when adb would send its files one by one; when a
// stream fails while the phone stays, the folder is pulled or pushed as before.
// With `keepsPartial`, a file large enough to be worth continuing (pushKeepsPartial) goes to
// the phone through its shell, which leaves what arrived when the copy breaks off (the
// phone removes an unfinished push); it prints no percentage, so only where the adb child's
// I/O counters follow the copy.
using CopyRun = std::function<QCoro::Task<ProcessResult>(QStringList args, ChildStreams streams)>;
QCoro::Task<std::optional<QString>> copyToTemporary(
    TransferSpec spec, QString temporary, CancelTokenPtr token, CopyRun run,
    std::shared_ptr<StopHandle> monitor, std::shared_ptr<FileInventory> phoneFiles, bool keepsPartial = false);

// The failure of a copy cancelled before it took its destination's name.
QString cancelledCopyFailure();

// A pulled copy at `temporary` takes its destination's name on this computer (settleLocal's
// rule, replacing only with spec.replace); a failure's message is the row's sentence.
QCoro::Task<SettleOutcome> settleOnComputer(TransferSpec spec, QString temporary);
// The step that gives the copy of `spec` finished at `temporary` its destination's name.
SettleStep settleStepOf(const TransferSpec &spec, const QString &temporary);
// Gives finished copies on the phone `serial` their destinations' names, in order, in as few
// shell runs as the phone's way of taking a script allows (ADB::settleVia); for each, how it ended.
// Where the script goes on standard input, the folders `thenRemoveEmpty` are removed after the
// steps, in the same run, where they are empty (on the command line nothing is tried: whoever
// gave them removes them).
QCoro::Task<QList<SettleOutcome>> settleOnPhone(QString serial, QList<SettleStep> steps, QStringList thenRemoveEmpty = {});

// Waits until the size of a copy on the phone has stopped changing (after a cancelled push
// the phone still receives what adb had already sent) and returns it; 0 when it cannot be
// measured.
QCoro::Task<qint64> phoneWritesEnded(QString serial, QString temporary, bool isFolder);

// Removes what a copy that did not take its place left at `temporary`, so the destination
// stays exactly as it was and nothing is left behind. After a cancelled push this waits
// until the phone has stopped receiving what adb had already sent.
QCoro::Task<> discardCopy(TransferSpec spec, QString temporary, bool afterCancel);
// The same for `temporary` on the phone `serial`, a file or a folder.
QCoro::Task<> discardOnPhone(QString serial, QString temporary, bool isFolder, bool afterCancel);
