// The transfer list's operations: cancel, retry, clear, and the row helpers the engine uses.
#include "transfers/TransferEngine.h"

#include "model/AppModel.h"

#include "bridge/CancelToken.h"
#include "model/StopHandle.h"

#include <QCoro/QCoroTimer>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <iterator>

void TransferEngine::insertJob(const TransferJob &job)
{
    insertJobs({job});
}

void TransferEngine::insertJobs(const QList<TransferJob> &batch)
{
    // A batch's bytes are known before its copies run: a phone file's size as its pane listed
    // it, a computer's file's from one stat.
    QHash<QString, qint64> listed;
    for (const FileEntry &entry : std::as_const(m_model.m_androidItems)) {
        if (!entry.isDirectory)
            listed.insert(entry.path, entry.size);
    }
    QList<TransferJob> jobs;
    jobs.reserve(batch.size() + m_model.m_transfers.size());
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
    jobs.append(m_model.m_transfers);
    m_model.setTransfers(jobs);
}

void TransferEngine::updateJob(const QUuid &id, const std::function<void(TransferJob &)> &change)
{
    for (qsizetype row = 0; row < m_model.m_transfers.size(); ++row) {
        if (m_model.m_transfers.at(row).id != id)
            continue;
        TransferJob job = m_model.m_transfers.at(row);
        change(job);
        if (job == m_model.m_transfers.at(row))
            return;
        // In place: a copy of a thousand rows for each tick of one row's bar is what made a
        // long batch slow.
        m_model.m_transfers[row] = std::move(job);
        m_model.publishTransfers();
        return;
    }
}

void TransferEngine::cancelTransfer(const QUuid &id)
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

void TransferEngine::cancelAllTransfers()
{
    const QList<TransferJob> jobs = m_model.m_transfers;
    for (const TransferJob &job : jobs) {
        if (job.state.isActive())
            cancelTransfer(job.id);
    }
}

void TransferEngine::retryTransfer(const QUuid &id)
{
    for (const TransferJob &job : std::as_const(m_model.m_transfers)) {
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

void TransferEngine::clearFinishedTransfers()
{
    QList<TransferJob> jobs = m_model.m_transfers;
    QList<TransferJob> cleared;
    jobs.removeIf([&cleared](const TransferJob &job) {
        if (job.state.isFinished())
            cleared << job;
        return job.state.isFinished();
    });
    if (jobs.size() != m_model.m_transfers.size())
        m_model.setTransfers(jobs);
    // The partial copies these rows kept for a retry go with them.
    m_model.launch(discardPartials(cleared));
}

bool TransferEngine::hasActiveTransfers() const
{
    return std::any_of(m_model.m_transfers.cbegin(), m_model.m_transfers.cend(),
                       [](const TransferJob &job) { return job.state.isActive(); });
}

QCoro::Task<> TransferEngine::finishForQuit()
{
    const QPointer<TransferEngine> alive(this);
    m_quitting = true;
    if (m_model.m_pollTask)
        m_model.m_pollTask->stop();
    if (m_model.m_conflict)
        answerConflict(ConflictResolution::cancel);
    m_model.setMoveRequest(std::nullopt);
    m_model.setBackupPlan(std::nullopt);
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
        co_await discardPartials(m_model.m_transfers);
}
