#pragma once

#include "model/transfer/TransferJob.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <utility>

// The order the transfer list shows its rows in: running rows, then waiting rows, both in the
// order they run, then finished rows, the latest to finish first. The running row stays on
// top through a long batch, and a row that finishes drops just below the ones still to come,
// so the finished rows below never move while the batch goes on.
//
// Jobs arrive newest first, as the model keeps them. The order remembers when each job was
// queued and when it finished: a retried row waits behind everything queued before it.
class TransferRowOrder
{
public:
    // Positions in `jobs` in the order the list shows them.
    QList<int> arrange(const QList<TransferJob> &jobs);

private:
    struct Seen
    {
        bool finished = false;
        quint64 queuedAt = 0;
        quint64 finishedAt = 0;
    };

    QHash<QUuid, Seen> m_seen;
    quint64 m_clock = 0;
    // The last list's rows (id and rank) and the order given for it.
    QList<std::pair<QUuid, int>> m_lastRows;
    QList<int> m_lastOrder;
};
