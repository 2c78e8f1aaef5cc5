#include "model/BatchCopy.h"

#include "bridge/ADB.h"
#include "bridge/ADBError.h"
#include "bridge/ProcessStartError.h"
#include "model/LiveCopies.h"
#include "model/StopHandle.h"
#include "model/transfer/BatchPlan.h"
#include "model/transfer/TransferPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <sys/stat.h>

namespace {

// How often a running batch looks for a cancelled row: well inside the second a cancel may take.
constexpr std::chrono::milliseconds cancelCheck(50);

BatchOutcome outcome(BatchOutcome::Kind kind, const QString &message = {})
{
    BatchOutcome made;
    made.kind = kind;
    made.message = message;
    return made;
}

// The size a copy must have to be whole: the source's as it is now (-1 when it is gone).
qint64 sourceSize(const TransferSpec &spec)
{
    const QFileInfo source(spec.source);
    return source.isFile() ? source.size() : -1;
}

struct Staging
{
    qsizetype items = 0;
    bool cancelled = false;
    bool removed = false;
};

QHash<QString, Staging> &stagings()
{
    static QHash<QString, Staging> open;
    return open;
}

QString stagingKey(const QString &serial, const QString &path)
{
    return serial + QLatin1Char('\n') + path;
}

} // namespace

QCoro::Task<QList<BatchOutcome>> copyBatch(QString staging, QList<BatchItem> items, CancelTokenPtr runToken,
                                           CopyRun run)
{
    const QString serial = items.first().spec.serial;
    const bool toPhone = items.first().spec.kind == TransferJob::Kind::toAndroid;
    QList<BatchOutcome> outcomes;
    const auto everyItem = [&items](const BatchOutcome &made) { return QList<BatchOutcome>(items.size(), made); };
    // adb copies several files only into a folder that exists.
    if (toPhone) {
        try {
            co_await ADB::shared().createFolder(serial, staging);
        } catch (const ADBError &error) {
            co_return everyItem(outcome(BatchOutcome::Kind::failed, error.message()));
        } catch (const ProcessStartError &error) {
            co_return everyItem(outcome(BatchOutcome::Kind::failed, error.message()));
        }
    } else if (::mkdir(QFile::encodeName(staging).constData(), 0700) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        co_return everyItem(outcome(BatchOutcome::Kind::failed,
                                    QStringLiteral("Couldn't write in the folder \u201C%1\u201D: %2.")
                                        .arg(lastPathComponent(items.first().spec.destDir), reason)));
    }

    QStringList sources;
    QStringList args{QStringLiteral("-s"), serial};
    if (toPhone)
        args << QStringLiteral("push");
    else
        args << QStringLiteral("pull") << QStringLiteral("-a");
    bool moves = false;
    for (const BatchItem &item : std::as_const(items)) {
        sources << item.spec.source;
        moves = moves || item.spec.deleteSource;
    }
    args << sources << staging + QLatin1Char('/');
    // A row cancelled before the run ends as cancelled; the others run again without it.
    if (runToken->isCancelled()) {
        for (const BatchItem &item : std::as_const(items))
            outcomes << (item.token->isCancelled() ? outcome(BatchOutcome::Kind::cancelled, cancelledCopyFailure())
                                                   : outcome(BatchOutcome::Kind::again));
        co_return outcomes;
    }
    const ProcessResult result = co_await run(args, {});
    const QString output = result.output + result.error;
    const QHash<qsizetype, QString> errors = itemErrors(output, sources);
    const bool cancelled = runToken->isCancelled();
    const bool clean = !cancelled && result.status == 0 && !ADB::errorLine(output);

    // Which copies are whole is read from where they were written unless adb reported every
    // file copied: a pushed copy needs its source's size now, a pulled one the size the
    // phone listed.
    FileInventory onPhone;
    if (toPhone && (!clean || moves)) {
        try {
            onPhone = co_await ADB::shared().fileInventory(serial, staging);
        } catch (const std::exception &) {
            // Nothing is known to have landed: the items fail or run again below.
        }
    }
    const auto whole = [&onPhone, &staging, toPhone](const BatchItem &item) {
        if (!toPhone) {
            const QFileInfo copy(batchWrittenPath(staging, item.spec));
            return copy.isFile() && !copy.isSymLink() && copy.size() == item.size;
        }
        const QString name = QLatin1Char('/') + lastPathComponent(item.spec.source);
        return onPhone.files.contains(name) && onPhone.files.value(name) == sourceSize(item.spec);
    };
    bool progress = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const BatchItem &item = items.at(i);
        if (item.token->isCancelled()) {
            outcomes << outcome(BatchOutcome::Kind::cancelled, cancelledCopyFailure());
        } else if (errors.contains(i)) {
            outcomes << outcome(BatchOutcome::Kind::failed, errors.value(i));
            progress = true;
        } else if ((clean && !item.spec.deleteSource) || whole(item)) {
            outcomes << outcome(BatchOutcome::Kind::landed);
            progress = true;
        } else if (clean) {
            // Only a move gets here: its copy does not hold the source as it is now.
            outcomes << outcome(BatchOutcome::Kind::failed,
                                QStringLiteral("The copy of \u201C%1\u201D was incomplete, so the original was kept.")
                                    .arg(lastPathComponent(destinationPath(item.spec))));
            progress = true;
        } else {
            outcomes << outcome(BatchOutcome::Kind::again);
        }
    }
    // A run that failed without landing or naming anything fails the rest with its reason;
    // otherwise they run again, in a run of their own, so every run moves the queue on.
    if (!cancelled && !progress) {
        const QString failure = co_await ADB::shared().copyFailure(serial, output);
        for (BatchOutcome &made : outcomes) {
            if (made.kind == BatchOutcome::Kind::again)
                made = outcome(BatchOutcome::Kind::failed, failure);
        }
    }
    co_return outcomes;
}

QCoro::Task<> cancelRunWithItems(QList<BatchItem> items, CancelTokenPtr runToken, std::shared_ptr<StopHandle> stop)
{
    while (!stop->isStopped()) {
        const bool cancelled = std::any_of(items.cbegin(), items.cend(), [](const BatchItem &item) { return item.token->isCancelled(); });
        if (cancelled) {
            runToken->cancel();
            co_return;
        }
        co_await stop->sleep(cancelCheck);
    }
}

namespace BatchStagings {

void open(const QString &serial, const QString &path, qsizetype items)
{
    stagings().insert(stagingKey(serial, path), Staging{items, false, false});
    LiveCopies::add(serial, path);
}

void markCancelled(const QString &serial, const QString &path)
{
    const auto found = stagings().find(stagingKey(serial, path));
    if (found != stagings().end())
        found->cancelled = true;
}

QString stagingOf(const QString &written)
{
    return written.left(std::max<qsizetype>(written.lastIndexOf(QLatin1Char('/')), 0));
}

bool holds(const QString &serial, const QString &written)
{
    return stagings().contains(stagingKey(serial, stagingOf(written)));
}

qsizetype itemsLeft(const QString &serial, const QString &path)
{
    const auto found = stagings().constFind(stagingKey(serial, path));
    return found == stagings().cend() || found->cancelled ? 0 : found->items;
}

void markRemoved(const QString &serial, const QString &path)
{
    const auto found = stagings().find(stagingKey(serial, path));
    if (found != stagings().end())
        found->removed = true;
}

std::optional<Ended> release(const QString &serial, const QString &written)
{
    const QString path = stagingOf(written);
    const auto found = stagings().find(stagingKey(serial, path));
    if (found == stagings().end())
        return std::nullopt;
    if (--found->items > 0)
        return std::nullopt;
    const Ended ended{path, found->cancelled, found->removed};
    stagings().erase(found);
    LiveCopies::remove(serial, path);
    return ended;
}

} // namespace BatchStagings
