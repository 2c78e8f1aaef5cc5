#pragma once

#include "bridge/CancelToken.h"
#include "bridge/ChildStreams.h"
#include "bridge/FileInventory.h"
#include "bridge/ProcessResult.h"
#include "bridge/StampedInventory.h"
#include "model/BatchCopy.h"
#include "model/transfer/ConflictPrompt.h"
#include "model/transfer/CopyProgressOptions.h"
#include "model/transfer/NameComparison.h"
#include "model/transfer/PartialCopy.h"
#include "model/transfer/TakenNames.h"
#include "model/transfer/TransferGauge.h"
#include "model/transfer/MergeOutcome.h"
#include "model/transfer/TransferJob.h"
#include "model/transfer/UpdateRule.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class StopHandle;

// The transfer engine: the queue and its single worker, the copies' progress, their checks
// and settling under their names, Update, folder dates and the sweep of leftovers. The model
// owns it and publishes what it does: the rows of `transfers`, `conflict` and `message`.
// It lives on the main thread with the model; its coroutines hold it weakly (a QPointer to
// the engine), and the model destroys it first, so an engine that is alive has its model.
class TransferEngine : public QObject
{
    Q_OBJECT

public:
    explicit TransferEngine(AppModel &model);
    // Copies still waiting for their names take them, unless Tessary quits.
    ~TransferEngine() override;

    // Copies (or, with deleteSource, moves) paths into destDir: refuses at once what cannot
    // work, then reads the destination's names, asks once about clashes and queues one job
    // per item. kind is toAndroid or toMac.
    void enqueue(const QStringList &paths, TransferJob::Kind kind, const QString &destDir,
                 bool deleteSource);
    // Answers the open name-clash question; closing the prompt any other way (conflict set
    // to absent) answers cancel. The waiting batch is resumed exactly once.
    void answerConflict(ConflictResolution resolution);
    void cancelTransfer(const QUuid &id);
    void cancelAllTransfers();
    // Queues a failed or cancelled job that has a spec again.
    void retryTransfer(const QUuid &id);
    void clearFinishedTransfers();
    bool hasActiveTransfers() const;
    // Quitting with work in flight: the device poll stops, open questions are cancelled,
    // every job that has not finished its copy is cancelled, and the task ends once what the
    // cancelled copies wrote is removed and the finished copies have taken their names. From
    // then on no job starts and nothing is listed again.
    QCoro::Task<> finishForQuit();

    // Progress of one running job, written into its row until `stop` is stopped; no write
    // happens once it is. monitorTransfer picks the flavour by the TransferSpec's kind.
    // Where watch measures the destination's bytes: a phone path or a local path.
    struct SizeProbe
    {
        bool onPhone = false;
        QString serial;
        QString path;
        bool isDirectory = false;
    };
    // `written` is where the copy is being written (its temporary name).
    QCoro::Task<> monitorTransfer(QUuid id, TransferSpec spec, QString written,
                                  std::shared_ptr<StopHandle> stop);
    QCoro::Task<> watch(QUuid id, qint64 total, double interval, SizeProbe sample,
                        std::shared_ptr<StopHandle> stop);
    // A pull's total comes from the phone: a folder's from du, a file's from stat (the phone
    // is asked which it is unless `listedFolder` says).
    QCoro::Task<> watchPull(QUuid id, QString serial, QString remote, std::optional<bool> listedFolder,
                            QString dest, std::shared_ptr<StopHandle> stop);
    // How running pushes and pulls are followed (tests pick the fallback or a short stall).
    void setCopyProgressOptions(const CopyProgressOptions &options) { m_copyProgress = options; }

    // Tells the user, when the window is not in front, how many transfers finished and failed.
    void notifyFinished(int finished, int failed);

    // The engine's private state, readable for the window and tests.
    const QList<PendingTransfer> &queue() const { return m_queue; }
    const QHash<QUuid, CancelTokenPtr> &tokens() const { return m_tokens; }
    bool workerRunning() const { return m_workerRunning; }

private:
    // The model's own operations (backup, drag and drop, moves, the panes) add and follow
    // rows, tokens and gauges of their own jobs.
    friend class AppModel;

    AppModel &m_model;

    QCoro::Task<> enqueueBatch(QStringList paths, TransferJob::Kind kind, QString destDir,
                               bool deleteSource, QString serial);
    QCoro::Task<ConflictResolution> askConflict(QStringList names, bool toPhone);
    // The prompt was closed without an answer: the waiting batch is cancelled.
    void conflictClosed();
    // Sets workerRunning and starts the worker unless it runs already.
    void startWorker();
    QCoro::Task<> runWorker();
    // Removes the source of a successful move: a computer item goes to the trash; on the phone
    // exactly the files `moved` inventoried before the copy, then the folders left empty.
    struct SourceRemoval
    {
        std::optional<QString> failure;
        // What appeared in a phone source meanwhile and was left there.
        qint64 itemsLeft = 0;
    };
    QCoro::Task<SourceRemoval> removeSource(TransferSpec spec, std::shared_ptr<const FileInventory> moved);
    // Adds to `names` the destination names of the queued and running jobs (all but
    // `except`) that copy into the folder `destDir` of the same side (and phone): a later
    // batch and a copy that needs a free name count them as taken.
    void addPromisedNames(TransferJob::Kind kind, const QString &serial, const QString &destDir,
                          TakenNames &names, const QUuid &except = {}) const;
    // The names in the destination folder of a copy of `kind` into `names`; why they could
    // not be read, if so.
    QCoro::Task<std::optional<QString>> readDestinationNames(TransferJob::Kind kind, QString serial,
                                                             QString destDir, QSet<QString> *names);
    // How names compare in the destination folder of a copy of `kind`.
    static NameComparison destinationComparison(TransferJob::Kind kind, const QString &destDir);
    // A finished copy whose destination name was taken meanwhile takes the first free
    // numbered name (the Keep Both rule), never anything's place: the name it took, or why
    // it could not.
    struct FreeNameSettle
    {
        std::optional<QString> failure;
        QString name;
    };
    QCoro::Task<FreeNameSettle> settleUnderFreeName(QUuid id, TransferSpec spec, QString written);
    // Applies `change` to the row with this id, if it is still in the list.
    void updateJob(const QUuid &id, const std::function<void(TransferJob &)> &change);
    void insertJob(const TransferJob &job);
    // The jobs of one batch in one change of the list, the first of them lowest, as if each
    // had been inserted in turn: the list shows the newest on top.
    void insertJobs(const QList<TransferJob> &batch);

    // After a job while others wait, the phone pane is listed again without holding up the
    // next one: the listing runs beside the next copy, and the jobs that end while it runs
    // share one more listing after it. A folder of a thousand entries takes several times
    // longer to list than a small file takes to push.
    void reloadAndroidBetweenJobs();
    QCoro::Task<> reloadAndroidWhileJobsRun();

    // One job's end: the source of a move removed, the outcome on its row (with the name the
    // copy took, `savedAs`, when its own was taken meanwhile), what a copy that did not take
    // its place wrote removed, and, while other jobs remain, the panes listed again beside
    // them. `moved`: a move from the phone's source inventory.
    QCoro::Task<> finishJob(QUuid id, TransferSpec spec, QString written, CancelTokenPtr token,
                            std::optional<QString> failure, bool discardWritten,
                            std::optional<QString> savedAs = std::nullopt,
                            std::shared_ptr<const FileInventory> moved = {}, QString outcomeNote = {});

    // A job answered with Update starts here. When the destination holds an older or other
    // copy of a file, the job goes on the usual way with `spec` (now replacing it); otherwise
    // (the same or a newer file, a folder merged, a failure) the job has ended here.
    struct UpdateStart
    {
        bool ended = true;
        TransferSpec spec;
    };
    QCoro::Task<UpdateStart> startUpdate(QUuid id, TransferSpec spec, CancelTokenPtr token);
    // Copies what `plan` lists of the folder `source` into its destination, replacing only what
    // the walk `existing` compared: the failure text, and what was kept as the destination had it.
    QCoro::Task<MergeOutcome> mergeUpdate(QUuid id, TransferSpec spec, StampedInventory source,
                                          StampedInventory existing, UpdatePlan plan, CancelTokenPtr token);
    // After a move with Update: removes from the source what is now the same at the destination.
    QCoro::Task<SourceRemoval> removeUpdated(TransferSpec spec, UpdatePlan plan);
    // After a folder was copied whole to `destination`: its folders take their source's times.
    QCoro::Task<> keepFolderTimes(TransferSpec spec, QString destination);

    // A whole and checked copy on the phone that waits to take its destination's name.
    struct SettlingCopy
    {
        QUuid id;
        TransferSpec spec;
        QString written;
        CancelTokenPtr token;
    };
    // Copies to the phone take their names beside the worker's next copy, those that finish
    // meanwhile in one shell run; each job ends once its copy has its name.
    void settleBesideNextCopy(const SettlingCopy &copy);
    // The same for the copies of a batch, handed over at once.
    void settleBesideNextCopy(const QList<SettlingCopy> &copies);
    QCoro::Task<> settleWhileJobsRun();
    // The copies waiting settle at once, without waiting for more to join their run.
    void hurrySettles();
    // How many of the copies at the front of `waiting` one shell run settles: those of the
    // first one's phone whose steps fit one command (one cancelled meanwhile needs no step).
    static qsizetype settleRunSize(const QList<SettlingCopy> &waiting);
    // When the model goes, the copies still waiting take their names all the same, without
    // the model (what the running settler has taken ends in its hands).
    void settleWithoutRows();
    // Resumes once no copy waits to take its name.
    QCoro::Task<> settlesFinished();
    // Whether a job may copy while earlier copies still take their names.
    bool canCopyBesideSettles(const TransferSpec &spec) const;
    // The phone pane's rows by path: whether each is a folder.
    QHash<QString, bool> listedFolders() const;
    // The earliest job that has not ended is shown as running (the one copying waits, shown
    // as queued, while earlier ones settle).
    void showFrontJobRunning();
    // Removes the hidden temporaries (`paths`, found by a listing of their folder) that no
    // copy of this process writes any more: leftovers of a crash, a kill or a power loss.
    // Nothing is removed while another Tessary process of this user runs, as any of them
    // may be one of its copies. `serial` is the phone's, empty for this computer.
    void sweepLeftovers(const QString &serial, const QStringList &paths);
    QCoro::Task<> removeLeftoversOnPhone(QString serial, QStringList paths);

    QList<PendingTransfer> m_queue;
    QHash<QUuid, CancelTokenPtr> m_tokens;
    bool m_workerRunning = false;
    int m_finishedJobs = 0;
    int m_failedJobs = 0;
    // The job whose copy, install or check the worker runs; null between jobs.
    QUuid m_copyingJob;
    QList<SettlingCopy> m_settling;
    // How many at the front of m_settling the settler has taken into its shell run.
    qsizetype m_settlingTaken = 0;
    // Stopped when the settler ends; absent before the first.
    std::shared_ptr<StopHandle> m_settlesDone;
    // Stopped to end the settler's wait for more copies; present only during that wait.
    std::shared_ptr<StopHandle> m_settlesGathered;
    // Set while the worker waits for the settler: no more waiting for copies to join a run.
    bool m_settlesHurried = false;
    // Set by finishForQuit: no job starts, nothing is listed again.
    bool m_quitting = false;
    // The leftovers whose removal runs ("serial\npath").
    QSet<QString> m_sweeping;
    bool m_reloadingBetweenJobs = false;
    bool m_reloadBetweenJobsAgain = false;
    // Runs one adb push or pull (`args`) for the job `id` and feeds its progress, from the
    // child's I/O counters or from adb's own percentage lines, into the job's gauge while
    // the run lasts.
    QCoro::Task<ProcessResult> runCopy(QUuid id, QStringList args, CancelTokenPtr token, ChildStreams streams);
    // The same for one adb run that copies the batch `ids` (of `sizes` bytes, in that order):
    // the counters' bytes go to each job in turn, the one after another.
    QCoro::Task<ProcessResult> runBatchCopy(QList<QUuid> ids, QList<qint64> sizes, QStringList args, CancelTokenPtr token);
    // How many jobs at the front of the queue one adb run copies together (BatchPlan): 0
    // unless at least two, and none where adb's progress is read from its own lines.
    qsizetype batchAtFront() const;
    // Copies the first `length` jobs of the queue in one run (BatchCopy); each then settles,
    // fails or is cancelled on its own, and those the run did not reach are queued again.
    QCoro::Task<> runBatch(qsizetype length);
    // A pulled batch item whose copy is whole at `written` takes its name here and ends.
    QCoro::Task<> settlePulled(BatchItem item, QString written);
    // Removes a batch's staging folder once its last item has ended.
    QCoro::Task<> removeStaging(TransferSpec spec, BatchStagings::Ended staging);
    // The gauge of a running job, made on first use; the worker drops it with the outcome.
    TransferGauge &gauge(const QUuid &id);
    // Writes the gauge's bar and detail into the job's row.
    // `whole`: the row's last reading (its bytes are all sent), shown even when not due.
    void publishProgress(const QUuid &id, double now, bool whole = false);
    // A batch run's last reading of the counters may come before its end: the items that
    // landed show all their bytes before they settle.
    void showLanded(const QList<BatchItem> &items, const QList<BatchOutcome> &outcomes);

    CopyProgressOptions m_copyProgress;
    QHash<QUuid, TransferGauge> m_gauges;
    // Continuing broken copies (TransferEngineResume.cpp). The partial a finished row
    // keeps for its retry; none for any other row.
    std::optional<PartialCopy> partialOf(const QUuid &id) const;
    // A running copy starts at `offset` bytes already there (0: from the start, the gauge
    // and its bar begin again).
    void startJobAt(const QUuid &id, qint64 offset);
    // Gives the finished row `id` the partial its copy left, or removes the partial when the
    // row is gone or has been queued again meanwhile.
    void keepPartial(const QUuid &id, const TransferSpec &spec, const PartialCopy &kept);
    // Takes the digests of a partial the row `id` has kept (digestPrefix), in the background,
    // and gives them to the row while it still holds that partial; stopPartialDigest stops it
    // (the row is retried or removed).
    QCoro::Task<> digestKeptPartial(QUuid id, TransferSpec spec, PartialCopy kept);
    void stopPartialDigest(const QUuid &id);
    QHash<QUuid, CancelTokenPtr> m_partialDigests;
    // Removes the partials the rows kept (their rows are being removed, or Tessary quits).
    QCoro::Task<> discardPartials(QList<TransferJob> rows);
    // Where each running copy that continued a partial resumed, for its done row.
    QHash<QUuid, qint64> m_resumedAt;
    // The waiter of the open name-clash question; set exactly while `conflict` is.
    std::function<void(ConflictResolution)> m_conflictContinuation;
};
