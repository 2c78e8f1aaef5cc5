#pragma once

#include "bridge/CancelToken.h"
#include "model/TransferCopy.h"
#include "model/transfer/TransferJob.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class StopHandle;

// One queued job of a batch (BatchPlan): its row, what it copies, its source's size when the
// batch was planned and the job's own cancel token.
struct BatchItem
{
    QUuid id;
    TransferSpec spec;
    qint64 size = 0;
    CancelTokenPtr token;
};

// How one item of a batch run ended: its copy is whole in the staging folder and may take
// its name; it failed with the row's sentence; its own row was cancelled; or the run ended
// before it (another row's cancel, a run cut short after others landed) and it runs again.
struct BatchOutcome
{
    enum class Kind { landed, failed, cancelled, again };
    Kind kind = Kind::landed;
    QString message;
};

// Pushes every item of `items` (plain files for one folder of one phone) by one adb run into
// the staging folder `staging`, which it makes first, and tells how each ended. `run` runs
// adb with the push's arguments and follows its progress; `runToken` cancels that run.
// adb skips a source it cannot read, names it in an error line and goes on, so one failure
// fails that item alone; when adb failed, was cancelled, printed an error, or a move is among
// the items, the staging folder is walked once and an item counts as landed only with its
// source's size. A move's copy is checked so before its source goes.
QCoro::Task<QList<BatchOutcome>> pushBatch(QString staging, QList<BatchItem> items, CancelTokenPtr runToken,
                                           CopyRun run);

// Cancels `runToken` as soon as the token of any of `items` is cancelled (a row's Cancel, or
// quitting), until `stop` is stopped.
QCoro::Task<> cancelRunWithItems(QList<BatchItem> items, CancelTokenPtr runToken, std::shared_ptr<StopHandle> stop);

// The staging folders of the batches this process runs: each stays a live copy until every
// item written into it has ended, and is then removed. Main thread only.
namespace BatchStagings {

// `path` on the phone `serial` holds the copies of `items` batch items from now on.
void open(const QString &serial, const QString &path, qsizetype items);
// The run that writes into `path` was cancelled: adb's server may still hand the phone what
// it had sent, so the folder is removed only once its size stands still.
void markCancelled(const QString &serial, const QString &path);

struct Ended
{
    QString path;
    bool afterCancel = false;
};
// The item written at `written` has ended; when it was the last of its staging folder, that
// folder, which its caller removes.
std::optional<Ended> release(const QString &serial, const QString &written);

} // namespace BatchStagings
