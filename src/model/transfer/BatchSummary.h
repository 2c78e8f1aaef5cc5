#pragma once

#include "model/transfer/BatchTally.h"
#include "model/transfer/TransferJob.h"
#include "model/transfer/TransferMeter.h"

#include <QHash>
#include <QList>
#include <QUuid>

// The one line that tells how far the work in the transfer list is: every job queued since
// the list last had nothing to do (one batch, or batches queued while it ran), counted as one.
// A job joins while it is queued or running and keeps counting once it has finished, even
// when its row is cleared; once no job is active the summary starts over.
class BatchSummary
{
public:
    // Follows a new list of the rows, at the monotonic uptime `now` (seconds).
    void update(const QList<TransferJob> &jobs, double now);

    // Shown while a job is active and the work holds more than one job: a single row tells
    // as much by itself.
    bool isShown() const { return m_tally.jobs > 1; }
    const BatchTally &tally() const { return m_tally; }
    // "312 of 2,000 · 1 failed"
    QString countText() const { return m_tally.countText(); }
    // "6.2 MB of 40 MB · 5 MB/s · 1:12 left", the speed over the last seconds of the whole batch.
    QString bytesText() const { return m_tally.bytesText(m_samples); }

private:
    struct Member
    {
        TransferJob::State::Case state;
        std::optional<qint64> size;
        qint64 moved = 0;
    };

    QHash<QUuid, Member> m_members;
    QList<TransferMeter::Sample> m_samples;
    BatchTally m_tally;
};
