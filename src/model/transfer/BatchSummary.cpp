/*
 * Keeps the members of the current batch across list updates. When no job is active, everything
 * resets. Otherwise each update refreshes every active job and every job already a member, even
 * one now finished, retallies all members, and records bytesDone as a speed sample at `now`.
 */
#include "model/transfer/BatchSummary.h"

#include <algorithm>

void BatchSummary::update(const QList<TransferJob> &jobs, double now)
{
    const bool active = std::any_of(jobs.cbegin(), jobs.cend(), [](const TransferJob &job) { return job.state.isActive(); });
    if (!active) {
        m_members.clear();
        m_samples.clear();
        m_tally = {};
        return;
    }
    for (const TransferJob &job : jobs) {
        if (job.state.isActive() || m_members.contains(job.id))
            m_members.insert(job.id, Member{job.state.value(), job.size, job.moved});
    }
    BatchTally tally;
    for (const Member &member : std::as_const(m_members))
        tally.add(member.state, member.size, member.moved);
    m_tally = tally;
    TransferMeter::record(m_samples, now, m_tally.bytesDone);
}
