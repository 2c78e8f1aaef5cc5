#pragma once

#include "bridge/CancelToken.h"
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
// (and follows its progress; standard output's bytes go to the streams' `onOutput` and its
// standard input comes from their `input` when given), and `monitor`, the progress monitor's
// stop, is stopped as soon as adb has ended. A move from the phone first inventories its source into `phoneFiles`:
// those files are what the copy is checked to hold and what the move then removes.
// A folder from a phone whose tar works is read as one tar stream (streamFolderFromPhone),
// and one to it written so when adb would send its files one by one (streamFolderToPhone);
// when a stream fails while the phone stays, the folder is pulled or pushed as before.
struct CopyStreams
{
    std::function<void(QByteArrayView)> onOutput;
    std::function<QByteArray()> input;
};
using CopyRun = std::function<QCoro::Task<ProcessResult>(QStringList args, CopyStreams streams)>;
QCoro::Task<std::optional<QString>> copyToTemporary(
    TransferSpec spec, QString temporary, CancelTokenPtr token, CopyRun run,
    std::shared_ptr<StopHandle> monitor, std::shared_ptr<FileInventory> phoneFiles);

// The failure of a copy cancelled before it took its destination's name.
QString cancelledCopyFailure();

// A pulled copy at `temporary` takes its destination's name on this computer (settleLocal's
// rule, replacing only with spec.replace); a failure's message is the row's sentence.
QCoro::Task<SettleOutcome> settleOnComputer(TransferSpec spec, QString temporary);
// The step that gives the copy of `spec` finished at `temporary` its destination's name.
SettleStep settleStepOf(const TransferSpec &spec, const QString &temporary);
// Gives finished copies on the phone `serial` their destinations' names, in order, in as few
// shell runs as the length of a command allows; for each, how it ended.
QCoro::Task<QList<SettleOutcome>> settleOnPhone(QString serial, QList<SettleStep> steps);

// Removes what a copy that did not take its place left at `temporary`, so the destination
// stays exactly as it was and nothing is left behind. After a cancelled push this waits
// until the phone has stopped receiving what adb had already sent.
QCoro::Task<> discardCopy(TransferSpec spec, QString temporary, bool afterCancel);
