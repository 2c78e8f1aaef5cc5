#pragma once

#include "model/transfer/TransferJob.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Several plain files that go into one folder of one phone (or from one phone into one folder
// of this computer) are copied by one adb run into a hidden staging folder beside their
// destination, from which each then takes its own name: one adb run for a thousand photos
// costs about what one file's run costs. These are the pure rules of such a batch; BatchCopy
// runs it.

// A queued job as the planner sees it: whether its source is a plain file (for a push, also
// one no longer there at all: adb then names it in its own error line) and its size.
struct BatchCandidate
{
    TransferSpec spec;
    bool plainFile = false;
    qint64 size = 0;
};

// How much one run takes: a run ends all its rows at once, so rows of a long batch keep
// moving only when runs are short; the arguments stay well inside what a process may get.
// Batches are for small files, whose own runs would cost more than their bytes.
struct BatchLimits
{
    // A file this large goes alone: its own run costs little beside its bytes.
    qint64 largestFile = qint64(1) << 20;
    qsizetype files = 1000;
    qint64 bytes = qint64(64) << 20;
    qsizetype argumentBytes = 512 * 1024;
};

// How many of the leading `queue` one adb run copies together: 0 unless at least two do.
// Each is smaller than limits.largestFile.
// They push plain files into the same folder of the same phone, or pull plain files of the
// same phone into the same folder (not moves), and their names, as adb writes them into the
// staging folder, are distinct however the folder compares names (and, on the phone, are
// names its storage accepts).
qsizetype batchLength(const QList<BatchCandidate> &queue, const BatchLimits &limits = {});

// The staging folder's name for the fresh tag `tag`: a hidden temporary name, so the sweep of
// leftovers and the panes know it for one.
QString batchStagingName(const QString &tag);

// Where a batch item lands inside `staging`: adb names it after its source.
QString batchWrittenPath(const QString &staging, const TransferSpec &spec);

// The bytes of each item, given their sizes in the run's order and the bytes the run has
// moved so far: adb sends the files one after the other.
QList<qint64> bytesPerItem(const QList<qint64> &sizes, qint64 moved);

// The item the run is copying after `moved` bytes: the first not yet whole, or the last.
qsizetype currentItem(const QList<qint64> &sizes, qint64 moved);

// adb's error lines that name one of `sources` ("adb: error: cannot stat '/a/b.jpg': No such
// file or directory"), by the index of the source they name; adb skips such a file and goes
// on with the next.
QHash<qsizetype, QString> itemErrors(const QString &output, const QStringList &sources);
