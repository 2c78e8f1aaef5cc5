#include "model/transfer/TransferRowOrder.h"

#include <QSet>

#include <algorithm>
#include <numeric>

namespace {

// The row a copy is at first, then running rows whose bytes are all sent (a batch's items
// waiting to take their names), then waiting ones, then finished ones.
constexpr int finishedRank = 3;

int rankOf(const TransferJob &job)
{
    switch (job.state.value()) {
    case TransferJob::State::Case::running:
        return job.size && *job.size > 0 && job.moved >= *job.size ? 1 : 0;
    case TransferJob::State::Case::queued:
        return 2;
    default:
        return finishedRank;
    }
}

} // namespace

QList<int> TransferRowOrder::arrange(const QList<TransferJob> &jobs)
{
    // Most new lists are a running row's progress: the same rows, each in the same rank.
    bool unchanged = jobs.size() == m_lastRows.size();
    for (qsizetype row = 0; unchanged && row < jobs.size(); ++row)
        unchanged = jobs.at(row).id == m_lastRows.at(row).first && rankOf(jobs.at(row)) == m_lastRows.at(row).second;
    if (unchanged)
        return m_lastOrder;

    // Oldest first, so that of a batch that arrives in one change, its first item is queued first.
    for (qsizetype row = jobs.size() - 1; row >= 0; --row) {
        const TransferJob &job = jobs.at(row);
        const bool finished = job.state.isFinished();
        auto entry = m_seen.find(job.id);
        if (entry == m_seen.end()) {
            Seen arrived;
            arrived.queuedAt = ++m_clock;
            if (finished)
                arrived.finishedAt = arrived.queuedAt;
            entry = m_seen.insert(job.id, arrived);
        } else if (entry->finished && !finished) {
            entry->queuedAt = ++m_clock;
        } else if (!entry->finished && finished) {
            entry->finishedAt = ++m_clock;
        }
        entry->finished = finished;
    }
    // Rows that left the list are forgotten.
    if (m_seen.size() > jobs.size()) {
        QSet<QUuid> present;
        present.reserve(jobs.size());
        for (const TransferJob &job : jobs)
            present.insert(job.id);
        m_seen.removeIf([&present](const QHash<QUuid, Seen>::iterator &it) { return !present.contains(it.key()); });
    }

    // Running rows first (the row being copied before those all sent), then waiting ones, each
    // in the order they were queued; then finished rows, the latest to finish first.
    struct Key
    {
        int rank = 0;
        qint64 at = 0;
        bool operator<(const Key &other) const
        {
            return rank != other.rank ? rank < other.rank : at < other.at;
        }
    };
    QList<Key> keys(jobs.size());
    m_lastRows.resize(jobs.size());
    for (qsizetype row = 0; row < jobs.size(); ++row) {
        const TransferJob &job = jobs.at(row);
        const Seen entry = m_seen.value(job.id);
        const int rank = rankOf(job);
        keys[row] = {rank, rank == finishedRank ? -qint64(entry.finishedAt) : qint64(entry.queuedAt)};
        m_lastRows[row] = {job.id, rank};
    }
    QList<int> order(jobs.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys.at(a) < keys.at(b); });
    m_lastOrder = order;
    return order;
}
