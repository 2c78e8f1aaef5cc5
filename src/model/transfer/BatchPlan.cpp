/*
 * Decides how many leading queued jobs one adb run copies together, names the hidden staging
 * folder and the path each item lands at inside it, splits the bytes a run has moved over its
 * items, and matches adb's error lines to their sources. batchLength is the only gate. The other
 * functions read a running batch through the item sizes, kept in the run's order.
 */
#include "model/transfer/BatchPlan.h"

#include "model/transfer/Naming.h"
#include "model/transfer/TemporaryName.h"
#include "model/transfer/TransferPaths.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace {

// A push of a file whose name the phone's storage takes, or a pull of a file (a move from the
// phone runs alone: it inventories its source first and removes exactly what it copied).
bool copiesAFile(const BatchCandidate &candidate, const BatchLimits &limits)
{
    // A source that is not a plain file, whose last path component is empty, or whose size is at
    // least largestFile never batches. With the default limit, a file of exactly 1,048,576 bytes
    // goes alone.
    const QString name = lastPathComponent(candidate.spec.source);
    if (!candidate.plainFile || name.isEmpty() || candidate.size >= limits.largestFile)
        return false;
    switch (candidate.spec.kind) {
    case TransferJob::Kind::toAndroid:
        // adb writes the item under its source's own name, so a push batches only when that name
        // needs no replacing: "a:b.jpg" would become "a_b.jpg" and goes alone.
        return androidSafeName(name) == name;
    case TransferJob::Kind::toMac:
        // A pull with deleteSource is a move, which runs alone.
        return !candidate.spec.deleteSource;
    case TransferJob::Kind::install:
    case TransferJob::Kind::backup:
        break;
    }
    return false;
}

bool sameFolder(const TransferSpec &a, const TransferSpec &b)
{
    return a.kind == b.kind && a.serial == b.serial && a.destDir == b.destDir;
}

} // namespace

qsizetype batchLength(const QList<BatchCandidate> &queue, const BatchLimits &limits)
{
    // The first job decides: when it cannot batch, the answer is 0 even if later jobs could.
    if (queue.isEmpty() || !copiesAFile(queue.first(), limits))
        return 0;
    QSet<QString> names;
    qint64 bytes = 0;
    qsizetype argumentBytes = 0;
    qsizetype length = 0;
    for (const BatchCandidate &candidate : queue) {
        // The batch is the unbroken run of jobs, starting at the first, that can batch and share
        // the first job's kind, serial and destDir. The first job that breaks this ends it.
        if (length == limits.files || !copiesAFile(candidate, limits) || !sameFolder(candidate.spec, queue.first().spec))
            break;
        // The staging folder may fold case as the phone's storage does: names that differ
        // only in case would land on one file.
        const QString folded = lastPathComponent(candidate.spec.source).toCaseFolded();
        if (names.contains(folded))
            break;
        bytes += candidate.size;
        // Each source counts its UTF-8 bytes plus one.
        argumentBytes += candidate.spec.source.toUtf8().size() + 1;
        // The first job always gets in. Example with the default 64 MiB (67,108,864 bytes):
        // candidates of 1,000,000 bytes fit 67 times (67,000,000 bytes), and the 68th stops the
        // batch.
        if (length > 0 && (bytes > limits.bytes || argumentBytes > limits.argumentBytes))
            break;
        names.insert(folded);
        ++length;
    }
    // A single file is copied by its own run, so it counts as no batch.
    return length >= 2 ? length : 0;
}

QString batchStagingName(const QString &tag)
{
    return temporaryName(QStringLiteral("batch"), tag);
}

QString batchWrittenPath(const QString &staging, const TransferSpec &spec)
{
    return staging + QLatin1Char('/') + lastPathComponent(spec.source);
}

QList<qint64> bytesPerItem(const QList<qint64> &sizes, qint64 moved)
{
    QList<qint64> bytes;
    bytes.reserve(sizes.size());
    // A negative count is taken as 0.
    qint64 left = std::max<qint64>(moved, 0);
    // Each item takes bytes until it is whole, then the rest passes on. Sizes {100, 50, 30} with
    // 120 moved give {100, 20, 0}.
    for (const qint64 size : sizes) {
        const qint64 own = std::min(left, size);
        bytes << own;
        left -= own;
    }
    return bytes;
}

qsizetype currentItem(const QList<qint64> &sizes, qint64 moved)
{
    // Sizes {100, 50, 30} with 120 moved give item 1, the first not yet whole.
    const QList<qint64> bytes = bytesPerItem(sizes, moved);
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        if (bytes.at(i) < sizes.at(i))
            return i;
    }
    // Once every item is whole this is the last index; an empty list gives 0.
    return std::max<qsizetype>(sizes.size() - 1, 0);
}

QHash<qsizetype, QString> itemErrors(const QString &output, const QStringList &sources)
{
    // The longest source first, so "/a/b c.jpg" is not taken for "/a/b".
    QList<qsizetype> order(sources.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorted by length, longest first, so the first quoted match below is the most specific
    // source.
    std::sort(order.begin(), order.end(), [&sources](qsizetype a, qsizetype b) { return sources.at(a).size() > sources.at(b).size(); });
    static const QRegularExpression separator(QStringLiteral("[\\r\\n]"));
    QHash<qsizetype, QString> errors;
    for (QString line : output.split(separator)) {
        line = line.trimmed();
        // Only adb's error lines name a failed item; every other line is passed over.
        if (!line.startsWith(QLatin1String("adb: error:")) && !line.startsWith(QLatin1String("error:")))
            continue;
        for (const qsizetype index : std::as_const(order)) {
            const QString quoted = QLatin1Char('\'') + sources.at(index) + QLatin1Char('\'');
            // The source must appear inside single quotes, as adb quotes it.
            if (line.contains(quoted)) {
                // When several lines name one source, the first is kept.
                if (!errors.contains(index))
                    errors.insert(index, line);
                break;
            }
        }
    }
    return errors;
}
