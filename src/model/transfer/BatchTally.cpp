/*
 * Folds one job at a time into the counts and byte sums through add, then turns them into a
 * fraction and two texts. groupedCount formats the counts that countText shows.
 */
#include "model/transfer/BatchTally.h"

#include <QStringList>
#include <algorithm>

void BatchTally::add(TransferJob::State::Case state, std::optional<qint64> size, qint64 moved)
{
    using Case = TransferJob::State::Case;
    ++jobs;
    switch (state) {
    case Case::done:
        ++finished;
        // When a done job's size is unknown, its moved bytes count in both sums, so it leaves
        // nothing still to copy.
        bytesDone += size.value_or(moved);
        bytesTotal += size.value_or(moved);
        return;
    // A failed or cancelled job adds no bytes, not even those it moved before it stopped.
    case Case::failed:
        ++finished;
        ++failed;
        return;
    case Case::cancelled:
        ++finished;
        ++cancelled;
        return;
    case Case::queued:
    case Case::running:
        // A copy can report a little more than it lists (a folder's own entries); it never
        // counts for more than its size.
        bytesDone += size ? std::min(moved, *size) : moved;
        if (size)
            bytesTotal += *size;
        else
            totalKnown = false;
        return;
    }
}

double BatchTally::progress() const
{
    // Bytes decide when the total is known and non-zero. Otherwise jobs decide: 3 of 4 finished
    // gives 0.75, and no jobs at all gives 0.
    if (totalKnown && bytesTotal > 0)
        return std::clamp(double(bytesDone) / double(bytesTotal), 0.0, 1.0);
    return jobs > 0 ? double(finished) / double(jobs) : 0.0;
}

QString BatchTally::countText() const
{
    QStringList parts{groupedCount(finished) + QStringLiteral(" of ") + groupedCount(jobs)};
    if (failed > 0)
        parts << groupedCount(failed) + QStringLiteral(" failed");
    if (cancelled > 0)
        parts << groupedCount(cancelled) + QStringLiteral(" cancelled");
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString BatchTally::bytesText(const QList<TransferMeter::Sample> &samples) const
{
    // A total of 0 reads as unknown to the meter, which then shows the bytes alone.
    return TransferMeter{totalKnown ? bytesTotal : 0, bytesDone, samples}.description();
}

QString groupedCount(qint64 count)
{
    const QString digits = QString::number(count < 0 ? -count : count);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes before each group of three digits counted from the right. 1234567 has 7
        // digits, so commas land before index 1 and index 4, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += digits.at(i);
    }
    return count < 0 ? QLatin1Char('-') + grouped : grouped;
}
