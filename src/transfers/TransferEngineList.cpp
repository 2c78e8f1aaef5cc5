// The transfer list's operations: cancel, retry, clear, and the row helpers the engine uses.
#include "model/AppModel.h"

#include "bridge/CancelToken.h"
#include "model/StopHandle.h"

#include <QCoro/QCoroTimer>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <iterator>

void AppModel::insertJob(const TransferJob &job)
{
    insertJobs({job});
}

void AppModel::insertJobs(const QList<TransferJob> &batch)
{
    // A batch's bytes are known before its copies run: a phone file's size as its pane listed
    // it, a computer's file's from one stat.
    QHash<QString, qint64> listed;
    for (const FileEntry &entry : std::as_const(m_androidItems)) {
        if (!entry.isDirectory)
            listed.insert(entry.path, entry.size);
    }
    QList<TransferJob> jobs;
    jobs.reserve(batch.size() + m_transfers.size());
    std::reverse_copy(batch.cbegin(), batch.cend(), std::back_inserter(jobs));
    for (TransferJob &job : jobs) {
        if (job.size || !job.spec)
            continue;
        if (job.spec->kind == TransferJob::Kind::toMac) {
            if (const auto size = listed.constFind(job.spec->source); size != listed.cend())
                job.size = *size;
        } else if (const QFileInfo local(job.spec->source); local.isFile()) {
            job.size = local.size();
        }
    }
    jobs.append(m_transfers);
    setTransfers(jobs);
}

void AppModel::updateJob(const QUuid &id, const std::function<void(TransferJob &)> &change)
{
    for (qsizetype row = 0; row < m_transfers.size(); ++row) {
        if (m_transfers.at(row).id != id)
            continue;
        TransferJob job = m_transfers.at(row);
        change(job);
        if (job == m_transfers.at(row))
            return;
        // In place: a copy of a thousand rows for each tick of one row's bar is what made a
        // long batch slow.
        m_transfers[row] = std::move(job);
        publishTransfers();
        return;
    }
}

void AppModel::cancelTransfer(const QUuid &id)
{
    const qsizetype removed =
        m_queue.removeIf([&id](const PendingTransfer &item) { return item.jobID == id; });
    if (removed > 0) {
        updateJob(id, [](TransferJob &job) { job.state = TransferJob::State::cancelled(); });
        return;
    }
    // A running job is marked by its worker once the terminated run has ended.
    if (const CancelTokenPtr token = m_tokens.value(id))
        token->cancel();
}

void AppModel::cancelAllTransfers()
{
    const QList<TransferJob> jobs = m_transfers;
    for (const TransferJob &job : jobs) {
        if (job.state.isActive())
            cancelTransfer(job.id);
    }
}

void AppModel::retryTransfer(const QUuid &id)
{
    for (const TransferJob &job : std::as_const(m_transfers)) {
        if (job.id != id)
            continue;
        const auto state = job.state.value();
        if (!job.spec
            || (state != TransferJob::State::Case::failed
                && state != TransferJob::State::Case::cancelled))
            return;
        const TransferSpec spec = *job.spec;
        updateJob(id, [](TransferJob &row) {
            row.state = TransferJob::State::queued();
            row.progress = 0.0;
            row.moved = 0;
        });
        m_queue.append({id, spec});
        startWorker();
        return;
    }
}

void AppModel::clearFinishedTransfers()
{
    QList<TransferJob> jobs = m_transfers;
    QList<TransferJob> cleared;
    jobs.removeIf([&cleared](const TransferJob &job) {
        if (job.state.isFinished())
            cleared << job;
        return job.state.isFinished();
    });
    if (jobs.size() != m_transfers.size())
        setTransfers(jobs);
    // The partial copies these rows kept for a retry go with them.
    launch(discardPartials(cleared));
}

bool AppModel::hasActiveTransfers() const
{
    return std::any_of(m_transfers.cbegin(), m_transfers.cend(),
                       [](const TransferJob &job) { return job.state.isActive(); });
}

QCoro::Task<> AppModel::finishForQuit()
{
    const QPointer<AppModel> alive(this);
    m_quitting = true;
    if (m_pollTask)
        m_pollTask->stop();
    if (m_conflict)
        answerConflict(ConflictResolution::cancel);
    setMoveRequest(std::nullopt);
    setBackupPlan(std::nullopt);
    // A copy that is whole and only waits for its name takes it; every other job stops.
    QSet<QUuid> settling;
    for (const SettlingCopy &copy : std::as_const(m_settling))
        settling.insert(copy.id);
    const QList<PendingTransfer> queued = m_queue;
    for (const PendingTransfer &item : queued)
        cancelTransfer(item.jobID);
    for (auto token = m_tokens.cbegin(); token != m_tokens.cend(); ++token) {
        if (!settling.contains(token.key()))
            token.value()->cancel();
    }
    // The worker, the settler and the backup end on their own once their adb runs have.
    const auto busy = [this] {
        return m_workerRunning || !m_tokens.isEmpty() || (m_settlesDone && !m_settlesDone->isStopped());
    };
    while (alive && busy())
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    // Nothing is retried any more: the partial copies kept for a retry go.
    if (alive)
        co_await discardPartials(m_transfers);
}
