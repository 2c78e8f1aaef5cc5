#pragma once

#include "model/transfer/TransferJob.h"
#include "model/transfer/TransferMeter.h"

#include <QList>
#include <QString>
#include <optional>

// The numbers that tell how far a batch of copies is, summed over its jobs: how many have
// finished (done, failed or cancelled) of how many, and the bytes copied of the bytes the batch
// copies. A failed or cancelled job copies nothing, so its bytes count in neither.
struct BatchTally
{
    int jobs = 0;
    int finished = 0;
    int failed = 0;
    int cancelled = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    // Whether every job still to copy knows its size; without that the batch has no total.
    bool totalKnown = true;

    // One job in `state` that copies `size` bytes (when known) and has moved `moved` so far.
    void add(TransferJob::State::Case state, std::optional<qint64> size, qint64 moved);

    // The bytes copied of the total, else the jobs finished of all of them; 0…1.
    double progress() const;
    // "312 of 2,000", then " · 1 failed" and " · 2 cancelled" where there are any.
    QString countText() const;
    // "6.2 MB of 40 MB · 5 MB/s · 1:12 left" over `samples` of bytesDone; without a total,
    // "6.2 MB · 5 MB/s".
    QString bytesText(const QList<TransferMeter::Sample> &samples) const;

    bool operator==(const BatchTally &) const = default;
};

// "2,000": a count with its thousands grouped, in the English style of the other texts.
QString groupedCount(qint64 count);
