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
// batch was planned (a pulled file's as the phone listed it) and the job's own cancel token.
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

// Copies every item of `items` (plain files for one folder of one phone, or from one phone
// into one folder here) by one adb run into the staging folder `staging`, which it makes
// first, and tells how each ended. `run` runs adb with the push's or pull's arguments and
// follows its progress; `runToken` cancels that run. adb 29 and 34 skip a source they cannot
// stat or read, name it in an error line, go on and exit 1, so one failure fails that item
// alone. When adb failed, was cancelled or printed an error, or a move is among the items,
// an item counts as landed only when its copy has the size it must have (a pushed file's
// source as it is now, read with one walk of the staging folder; a pulled file's listed
// size), so a move's copy is checked before its source goes.
QCoro::Task<QList<BatchOutcome>> copyBatch(QString staging, QList<BatchItem> items, CancelTokenPtr runToken,
                                           CopyRun run);

// Cancels `runToken` as soon as the token of any of `items` is cancelled (a row's Cancel, or
// quitting), until `stop` is stopped.
QCoro::Task<> cancelRunWithItems(QList<BatchItem> items, CancelTokenPtr runToken, std::shared_ptr<StopHandle> stop);

// The staging folders of the batches this process runs (`serial` empty for one on this
// computer): each stays a live copy until every item written into it has ended, and is then
// removed. Main thread only.
namespace BatchStagings {

// `path` on the phone `serial` holds the copies of `items` batch items from now on.
void open(const QString &serial, const QString &path, qsizetype items);
// The run that writes into `path` was cancelled: adb's server may still hand the phone what
// it had sent, so the folder is removed only once its size stands still.
void markCancelled(const QString &serial, const QString &path);

// Whether `written` on the phone `serial` lies in one of the staging folders.
bool holds(const QString &serial, const QString &written);
// The staging folder that holds `written` (whether or not it is one).
QString stagingOf(const QString &written);
// How many items of the staging folder `path` have not ended; 0 as well for a folder that is
// not open or whose run was cancelled (it is removed only once its size stands still).
qsizetype itemsLeft(const QString &serial, const QString &path);
// The settle run of its last items removed the staging folder `path`, empty by then.
void markRemoved(const QString &serial, const QString &path);

struct Ended
{
    QString path;
    bool afterCancel = false;
    // Gone already: nothing is left to remove.
    bool removed = false;
};
// The item written at `written` has ended; when it was the last of its staging folder, that
// folder, which its caller removes.
std::optional<Ended> release(const QString &serial, const QString &written);

} // namespace BatchStagings
