// The single worker that drains the transfer queue: one adb push, pull or install at a
// time, with the job's cancel token, progress beside it, and the outcome on the row.
#include "transfers/TransferEngine.h"

#include "model/AppModel.h"

#include "bridge/ADB.h"
#include "bridge/ProcessStartError.h"
#include "model/BatchCopy.h"
#include "model/LiveCopies.h"
#include "model/StopHandle.h"
#include "model/TransferCopy.h"
#include "model/TransferResume.h"
#include "model/transfer/BatchPlan.h"
#include "model/transfer/DoneNote.h"
#include "model/transfer/TemporaryName.h"
#include "model/transfer/TransferPaths.h"
#include "platform/Platform.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>


namespace {

// The text of anything an adb run or a source removal can throw.
QString failureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ADBError &e) {
        return e.message();
    } catch (const ProcessStartError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Transfer failed");
    }
}

// Whether a job's copy is written on the phone (a push) rather than on this computer.
bool writtenOnPhone(const TransferSpec &spec)
{
    return spec.kind == TransferJob::Kind::toAndroid;
}

} // namespace

void TransferEngine::startWorker()
{
    if (m_workerRunning || m_quitting)
        return;
    m_workerRunning = true;
    m_model.launch(runWorker());
}

QCoro::Task<> TransferEngine::runWorker()
{
    // The model may be destroyed while the worker waits (at quit, or in a test's clean-up);
    // nothing of it is touched after a wait once it is gone.
    const QPointer<TransferEngine> alive(this);
    m_finishedJobs = 0;
    m_failedJobs = 0;
    // The rows just queued are shown before the first copy is prepared: for a thousand files
    // both in one turn would hold the window.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!alive)
        co_return;
    for (;;) {
        if (m_queue.isEmpty()) {
            co_await settlesFinished();
            if (!alive)
                co_return;
        }
        if (m_queue.isEmpty() && m_quitting)
            break;
        if (m_queue.isEmpty()) {
            // The queue has run dry: both panes are listed and the phone's free space read
            // again, once, and the worker ends only when the panes show what the last job left.
            m_model.reloadMac();
            m_reloadBetweenJobsAgain = false;
            co_await m_model.reloadAndroid(true);
            if (!alive)
                co_return;
            if (m_queue.isEmpty())
                break;
            continue;
        }
        if (const qsizetype length = batchAtFront(); length > 0) {
            co_await runBatch(length);
            if (!alive)
                co_return;
            continue;
        }
        const PendingTransfer item = m_queue.takeFirst();
        const QUuid id = item.jobID;
        TransferSpec spec = item.spec;
        const auto token = std::make_shared<CancelToken>();
        m_tokens.insert(id, token);
        if (!canCopyBesideSettles(spec)) {
            co_await settlesFinished();
            if (!alive)
                co_return;
        }
        m_copyingJob = id;
        showFrontJobRunning();
        if (spec.update) {
            const UpdateStart update = co_await startUpdate(id, spec, token);
            if (!alive)
                co_return;
            if (update.ended) {
                m_copyingJob = QUuid();
                continue;
            }
            spec = update.spec;
        }

        // A copy is written under a fresh hidden name beside its destination (a retry never
        // meets an earlier attempt's leftovers) and takes the destination's name once complete;
        // a retry that continues the partial its row kept writes onto that partial.
        const bool copies = spec.kind == TransferJob::Kind::toAndroid || spec.kind == TransferJob::Kind::toMac;
        const std::optional<PartialCopy> kept = copies ? partialOf(id) : std::nullopt;
        // Digests not yet taken in the background are taken by the retry itself.
        stopPartialDigest(id);
        const QString written = kept ? kept->path
            : copies ? temporaryPath(destinationPath(spec), QUuid::createUuid().toString(QUuid::Id128).left(8))
                     : QString();
        if (copies && !kept)
            LiveCopies::add(writtenOnPhone(spec) ? spec.serial : QString(), written);
        const auto monitorStop = std::make_shared<StopHandle>();
        m_model.launch(monitorTransfer(id, spec, written, monitorStop));

        // The push or pull itself, with its progress fed into the job's row while it runs.
        const CopyRun run = [this, id, token](QStringList args, ChildStreams streams) {
            return runCopy(id, args, token, std::move(streams));
        };

        const auto startsAt = [alive, id](qint64 offset) {
            if (alive)
                alive->startJobAt(id, offset);
        };

        std::optional<QString> failure;
        std::optional<QString> savedAs;
        const auto phoneFiles = std::make_shared<FileInventory>();
        try {
            if (kept)
                failure = co_await resumeOrCopy(spec, *kept, token, run, monitorStop, phoneFiles, startsAt,
                                                m_copyProgress.counters);
            switch (spec.kind) {
            case TransferJob::Kind::toAndroid:
                if (!kept)
                    failure = co_await copyToTemporary(spec, written, token, run, monitorStop, phoneFiles,
                                                       m_copyProgress.counters);
                break;
            case TransferJob::Kind::toMac: {
                if (!kept)
                    failure = co_await copyToTemporary(spec, written, token, run, monitorStop, phoneFiles);
                if (failure)
                    break;
                const SettleOutcome outcome = co_await settleOnComputer(spec, written);
                if (outcome.kind == SettleOutcome::Kind::failed) {
                    failure = outcome.message;
                } else if (outcome.kind == SettleOutcome::Kind::nameTaken && alive) {
                    const FreeNameSettle renamed = co_await settleUnderFreeName(id, spec, written);
                    failure = renamed.failure;
                    if (!failure)
                        savedAs = renamed.name;
                }
                break;
            }
            case TransferJob::Kind::install:
                co_await ADB::shared().install(spec.serial, spec.source, token);
                break;
            case TransferJob::Kind::backup:
                break;
            }
        } catch (...) {
            failure = failureText(std::current_exception());
        }
        monitorStop->stop();
        const bool pushed = spec.kind == TransferJob::Kind::toAndroid && !failure;
        if (!alive) {
            // A copy that ended after the model went still takes its name.
            if (pushed) {
                const QList<SettleStep> step{settleStepOf(spec, written)};
                co_await settleOnPhone(spec.serial, step);
            }
            co_return;
        }
        m_copyingJob = QUuid();
        if (pushed) {
            settleBesideNextCopy({id, spec, written, token});
            continue;
        }
        // Set when a copy did not take its place: what it wrote is removed once the row
        // shows the outcome.
        const bool discardWritten = copies && failure.has_value();
        // Rows end in the order of the queue.
        co_await settlesFinished();
        if (!alive)
            co_return;
        co_await finishJob(id, spec, written, token, failure, discardWritten, savedAs, phoneFiles);
        if (!alive)
            co_return;
    }
    m_workerRunning = false;
    if (m_finishedJobs + m_failedJobs > 0)
        notifyFinished(m_finishedJobs, m_failedJobs);
}

QCoro::Task<> TransferEngine::finishJob(QUuid id, TransferSpec spec, QString written, CancelTokenPtr token,
                                  std::optional<QString> failure, bool discardWritten,
                                  std::optional<QString> savedAs, std::shared_ptr<const FileInventory> moved,
                                  QString outcomeNote)
{
    const QPointer<TransferEngine> alive(this);
    // A folder copied whole takes its source's folder times (the copy's files keep theirs).
    if (!failure && !written.isEmpty()) {
        TransferSpec landed = spec;
        if (savedAs)
            landed.targetName = *savedAs;
        co_await keepFolderTimes(spec, destinationPath(landed));
        if (!alive)
            co_return;
    }
    // The source goes only after a complete copy.
    qint64 itemsLeft = 0;
    if (!failure && spec.deleteSource) {
        try {
            const SourceRemoval removal = co_await removeSource(spec, moved);
            failure = removal.failure;
            itemsLeft = removal.itemsLeft;
        } catch (...) {
            failure = failureText(std::current_exception());
        }
        if (!alive)
            co_return;
    }

    // One uninterrupted step: the outcome, the detail (what a done row tells, else nothing),
    // the determinate bar.
    const bool cancelled = failure && token->isCancelled();
    const QString note = failure                  ? QString()
        : !outcomeNote.isEmpty() ? outcomeNote
                                 : doneNote(savedAs, spec.deleteSource && spec.kind == TransferJob::Kind::toMac, itemsLeft,
                                            m_resumedAt.value(id));
    m_resumedAt.remove(id);
    updateJob(id, [&failure, cancelled, &note](TransferJob &job) {
        job.partial.reset();
        if (!failure) {
            job.progress = 1.0;
            job.state = TransferJob::State::done();
        } else if (cancelled) {
            job.state = TransferJob::State::cancelled();
        } else {
            job.state = TransferJob::State::failed(*failure);
        }
        job.detail = note;
        job.indeterminate = false;
    });
    if (!failure)
        ++m_finishedJobs;
    else if (!cancelled)
        ++m_failedJobs;
    m_tokens.remove(id);
    m_gauges.remove(id);
    // A copy of one file that broke off stays, hidden, for a retry to continue while its row
    // is in the list; at quit it goes like any other.
    // A batch item's copy goes with its staging folder.
    const QString side = writtenOnPhone(spec) ? spec.serial : QString();
    std::optional<PartialCopy> kept;
    if (discardWritten) {
        if (m_quitting || BatchStagings::holds(side, written))
            co_await discardCopy(spec, written, cancelled);
        else
            kept = co_await keepOrDiscard(spec, written, failure.value_or(QString()), cancelled);
        if (!alive)
            co_return;
    }
    if (kept) {
        keepPartial(id, spec, *kept);
    } else if (!written.isEmpty()) {
        LiveCopies::remove(side, written);
        // The last item of a batch to end takes its staging folder with it.
        if (const std::optional<BatchStagings::Ended> staging = BatchStagings::release(side, written)) {
            co_await removeStaging(spec, *staging);
            if (!alive)
                co_return;
        }
    }
    if (m_quitting)
        co_return;

    // While other copies remain the panes are listed beside them (when none does, the worker
    // lists both once more before it ends, after the renames still settling: a listing
    // meanwhile would only be read again). The computer's pane is listed again only after a
    // job that wrote or removed something there; a long batch of pushes would otherwise list
    // a folder of the same thousand files after every one of them.
    if (m_queue.isEmpty() && m_copyingJob.isNull())
        co_return;
    if (spec.kind == TransferJob::Kind::toMac || spec.deleteSource)
        m_model.reloadMac();
    reloadAndroidBetweenJobs();
}

qsizetype TransferEngine::batchAtFront() const
{
    // Without the counters each file's row follows adb's own lines, which only a run of its
    // own prints for it.
    if (!m_copyProgress.counters)
        return 0;
    const BatchLimits limits;
    // A pull is known to copy a plain file, and its size, from the phone pane's listing.
    QHash<QString, const FileEntry *> listed;
    if (!m_queue.isEmpty() && m_queue.first().spec.kind == TransferJob::Kind::toMac) {
        for (const FileEntry &entry : m_model.m_androidItems)
            listed.insert(entry.path, &entry);
    }
    QList<BatchCandidate> candidates;
    for (const PendingTransfer &item : m_queue) {
        if (candidates.size() == limits.files)
            break;
        BatchCandidate candidate{item.spec, false, 0};
        if (item.spec.kind == TransferJob::Kind::toAndroid) {
            // A source that is gone stays in the batch: adb names it in its error line.
            const QFileInfo source(item.spec.source);
            candidate.plainFile = !source.isSymLink() && (!source.exists() || source.isFile());
            candidate.size = candidate.plainFile ? source.size() : 0;
        } else if (const FileEntry *entry = listed.value(item.spec.source)) {
            candidate.plainFile = !entry->isDirectory;
            candidate.size = entry->size;
        }
        candidates << candidate;
        if (!candidate.plainFile)
            break;
    }
    return batchLength(candidates, limits);
}

QCoro::Task<> TransferEngine::runBatch(qsizetype length)
{
    const QPointer<TransferEngine> alive(this);
    QList<BatchItem> items;
    QList<QUuid> ids;
    QList<qint64> sizes;
    QHash<QString, qint64> listedSizes;
    for (const FileEntry &entry : std::as_const(m_model.m_androidItems))
        listedSizes.insert(entry.path, entry.size);
    bool besideSettles = true;
    for (qsizetype i = 0; i < length; ++i) {
        const PendingTransfer item = m_queue.takeFirst();
        const auto token = std::make_shared<CancelToken>();
        m_tokens.insert(item.jobID, token);
        const qint64 size = item.spec.kind == TransferJob::Kind::toAndroid ? QFileInfo(item.spec.source).size()
                                                                          : listedSizes.value(item.spec.source);
        items << BatchItem{item.jobID, item.spec, size, token};
        ids << item.jobID;
        sizes << size;
        besideSettles = besideSettles && canCopyBesideSettles(item.spec);
    }
    if (!besideSettles) {
        co_await settlesFinished();
        if (!alive)
            co_return;
    }
    const bool toPhone = items.first().spec.kind == TransferJob::Kind::toAndroid;
    // The staging folder's side: the phone's serial, or empty for this computer.
    const QString side = toPhone ? items.first().spec.serial : QString();
    QString folder = items.first().spec.destDir;
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString staging = folder + QLatin1Char('/') + batchStagingName(QUuid::createUuid().toString(QUuid::Id128).left(8));
    BatchStagings::open(side, staging, items.size());
    std::optional<AppModel::TransfersHold> starting(std::in_place, m_model);
    for (const BatchItem &item : std::as_const(items)) {
        LiveCopies::add(side, batchWrittenPath(staging, item.spec));
        gauge(item.id).setTotal(item.size);
        updateJob(item.id, [&item](TransferJob &job) { job.indeterminate = item.size < 1; });
    }
    m_copyingJob = ids.first();
    showFrontJobRunning();
    starting.reset();

    const auto runToken = std::make_shared<CancelToken>();
    const auto watching = std::make_shared<StopHandle>();
    m_model.launch(cancelRunWithItems(items, runToken, watching));
    const CopyRun run = [this, ids, sizes, runToken](QStringList args, ChildStreams) {
        return runBatchCopy(ids, sizes, args, runToken);
    };
    QList<BatchOutcome> outcomes;
    try {
        outcomes = co_await copyBatch(staging, items, runToken, run);
    } catch (...) {
        BatchOutcome failed;
        failed.kind = BatchOutcome::Kind::failed;
        failed.message = failureText(std::current_exception());
        outcomes = QList<BatchOutcome>(items.size(), failed);
    }
    watching->stop();
    if (runToken->isCancelled() && toPhone)
        BatchStagings::markCancelled(side, staging);
    if (!alive) {
        // Copies that landed on the phone after the model went still take their names.
        QList<SettleStep> steps;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (toPhone && outcomes.at(i).kind == BatchOutcome::Kind::landed)
                steps << settleStepOf(items.at(i).spec, batchWrittenPath(staging, items.at(i).spec));
        }
        if (!steps.isEmpty())
            co_await settleOnPhone(side, steps);
        co_return;
    }
    m_copyingJob = QUuid();
    showLanded(items, outcomes);

    // Those the run did not reach go back to the front of the queue, in order, at once: a
    // Cancel of their rows from now on finds them there.
    QList<PendingTransfer> again;
    std::optional<BatchStagings::Ended> emptied;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (outcomes.at(i).kind != BatchOutcome::Kind::again)
            continue;
        const BatchItem &item = items.at(i);
        const QString written = batchWrittenPath(staging, item.spec);
        m_tokens.remove(item.id);
        m_gauges.remove(item.id);
        LiveCopies::remove(side, written);
        updateJob(item.id, [](TransferJob &job) {
            job.state = TransferJob::State::queued();
            job.progress = 0.0;
            job.moved = 0;
            job.detail.clear();
        });
        again << PendingTransfer{item.id, item.spec};
        if (const std::optional<BatchStagings::Ended> ended = BatchStagings::release(side, written))
            emptied = ended;
    }
    m_queue = again + m_queue;
    if (emptied) {
        co_await removeStaging(items.first().spec, *emptied);
        if (!alive)
            co_return;
    }

    // The others go their own ways, in the queue's order; copies on the phone go to the
    // settler together up to the first that ends here.
    QList<SettlingCopy> settling;
    qsizetype i = 0;
    for (; i < items.size() && toPhone; ++i) {
        const BatchOutcome::Kind kind = outcomes.at(i).kind;
        if (kind == BatchOutcome::Kind::landed)
            settling << SettlingCopy{items.at(i).id, items.at(i).spec, batchWrittenPath(staging, items.at(i).spec), items.at(i).token};
        else if (kind != BatchOutcome::Kind::again)
            break;
    }
    if (!settling.isEmpty())
        settleBesideNextCopy(settling);
    for (; i < items.size(); ++i) {
        const BatchItem &item = items.at(i);
        const QString written = batchWrittenPath(staging, item.spec);
        const BatchOutcome &made = outcomes.at(i);
        switch (made.kind) {
        case BatchOutcome::Kind::again:
            break;
        case BatchOutcome::Kind::landed:
            if (toPhone) {
                settleBesideNextCopy({item.id, item.spec, written, item.token});
                break;
            }
            co_await settlesFinished();
            if (!alive)
                co_return;
            updateJob(item.id, [](TransferJob &job) {
                if (job.state.value() == TransferJob::State::Case::queued)
                    job.state = TransferJob::State::running();
            });
            co_await settlePulled(item, written);
            if (!alive)
                co_return;
            break;
        case BatchOutcome::Kind::failed:
        case BatchOutcome::Kind::cancelled: {
            co_await settlesFinished();
            if (!alive)
                co_return;
            const std::optional<QString> failure = made.message;
            co_await finishJob(item.id, item.spec, written, item.token, failure, true, std::nullopt, {});
            if (!alive)
                co_return;
            break;
        }
        }
    }
}

QCoro::Task<> TransferEngine::settlePulled(BatchItem item, QString written)
{
    const QPointer<TransferEngine> alive(this);
    std::optional<QString> failure;
    std::optional<QString> savedAs;
    const SettleOutcome outcome = co_await settleOnComputer(item.spec, written);
    if (!alive)
        co_return;
    if (outcome.kind == SettleOutcome::Kind::failed) {
        failure = outcome.message;
    } else if (outcome.kind == SettleOutcome::Kind::nameTaken) {
        const FreeNameSettle renamed = co_await settleUnderFreeName(item.id, item.spec, written);
        if (!alive)
            co_return;
        failure = renamed.failure;
        if (!failure)
            savedAs = renamed.name;
    }
    co_await finishJob(item.id, item.spec, written, item.token, failure, failure.has_value(), savedAs, {});
}

QCoro::Task<> TransferEngine::removeStaging(TransferSpec spec, BatchStagings::Ended staging)
{
    if (staging.removed)
        co_return;
    if (writtenOnPhone(spec))
        co_await discardOnPhone(spec.serial, staging.path, true, staging.afterCancel);
    else
        co_await discardCopy(spec, staging.path, false);
}

void TransferEngine::reloadAndroidBetweenJobs()
{
    if (m_reloadingBetweenJobs) {
        m_reloadBetweenJobsAgain = true;
        return;
    }
    m_model.launch(reloadAndroidWhileJobsRun());
}

QCoro::Task<> TransferEngine::reloadAndroidWhileJobsRun()
{
    const QPointer<TransferEngine> alive(this);
    m_reloadingBetweenJobs = true;
    do {
        m_reloadBetweenJobsAgain = false;
        QElapsedTimer listing;
        listing.start();
        co_await m_model.reloadAndroid(false);
        if (!alive)
            co_return;
        // The phone serves a listing of a large folder and the copies through the same link:
        // while jobs end faster than it lists, the next listing waits four times as long as
        // this one took, so listings take at most a fifth of the phone's time.
        if (m_reloadBetweenJobsAgain) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(4 * listing.elapsed()));
            if (!alive)
                co_return;
        }
    } while (m_reloadBetweenJobsAgain);
    m_reloadingBetweenJobs = false;
}

QCoro::Task<TransferEngine::SourceRemoval> TransferEngine::removeSource(TransferSpec spec, std::shared_ptr<const FileInventory> moved)
{
    switch (spec.kind) {
    case TransferJob::Kind::toAndroid:
        co_return SourceRemoval{Platform::instance().trash().moveToTrash(spec.source)};
    case TransferJob::Kind::toMac: {
        // Only what was inventoried and copied goes (never rm -rf): what appeared meanwhile stays.
        if (!moved || !moved->complete)
            co_return SourceRemoval{QStringLiteral("The copy of \u201C%1\u201D could not be checked, so the original was kept.")
                                        .arg(lastPathComponent(spec.source))};
        QStringList files = moved->files.keys();
        files.sort();
        const qint64 left = co_await ADB::shared().removeMoved(spec.serial, spec.source, files);
        co_return SourceRemoval{std::nullopt, left};
    }
    case TransferJob::Kind::install:
    case TransferJob::Kind::backup:
        break;
    }
    co_return SourceRemoval{};
}

void TransferEngine::notifyFinished(int finished, int failed)
{
    if (m_quitting)
        return;
    const bool active = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (active)
        return;
    Platform &platform = Platform::instance();
    platform.attention().request();
    if (!platform.notifier().canNotify())
        return;
    const QString body = failed > 0
        ? QStringLiteral("%1 finished, %2 failed.").arg(finished).arg(failed)
        : QStringLiteral("%1 transfer%2 finished.")
              .arg(finished)
              .arg(finished == 1 ? QString() : QStringLiteral("s"));
    platform.notifier().notify(QStringLiteral("Tessary"), body, true);
}
