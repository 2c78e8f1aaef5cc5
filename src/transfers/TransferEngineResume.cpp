// The rows' partial copies: kept while a failed or cancelled copy of one file is in the list,
// hashed once in the background when kept, continued by its retry, removed with the row or at
// quit.
#include "transfers/TransferEngine.h"
#include "common/Uptime.h"

#include "model/AppModel.h"

#include "model/LiveCopies.h"
#include "model/TransferCopy.h"
#include "model/TransferResume.h"

#include <QPointer>

#include <chrono>

namespace {

// The owner a partial copy is registered under in LiveCopies: the phone's serial for a push, an
// empty serial for a pull, whose partial lies on the computer.
QString partialOwner(const TransferSpec &spec)
{
    return spec.kind == TransferJob::Kind::toAndroid ? spec.serial : QString();
}

} // namespace

// Returns nullopt both when no row has this id and when the row keeps no partial copy.
std::optional<PartialCopy> TransferEngine::partialOf(const QUuid &id) const
{
    for (const TransferJob &job : m_model.m_transfers) {
        if (job.id == id)
            return job.partial;
    }
    return std::nullopt;
}

void TransferEngine::startJobAt(const QUuid &id, qint64 offset)
{
    // A gauge never goes back: starting over takes a new one, with the total already measured.
    const TransferGauge previous = gauge(id);
    m_gauges.remove(id);
    TransferGauge &fresh = gauge(id);
    // The fresh gauge keeps the total measured for the earlier run. An offset above zero is also
    // recorded in m_resumedAt; a start from zero clears it.
    if (previous.knowsTotal())
        fresh.setTotal(previous.total());
    if (offset > 0) {
        fresh.resumeAt(uptime(), offset);
        m_resumedAt.insert(id, offset);
    } else {
        m_resumedAt.remove(id);
    }
    const double progress = fresh.progress();
    const QString detail = offset > 0 ? resumedNote(offset) : QString();
    updateJob(id, [progress, &detail](TransferJob &job) {
        job.progress = progress;
        job.detail = detail;
    });
}

// A partial attaches only to a row that has already finished. If the row is gone or active again,
// a throwaway row carries the spec and partial so that discardPartials removes the file.
void TransferEngine::keepPartial(const QUuid &id, const TransferSpec &spec, const PartialCopy &kept)
{
    bool held = false;
    updateJob(id, [&held, &kept](TransferJob &job) {
        if (!job.state.isFinished())
            return;
        job.partial = kept;
        held = true;
    });
    if (held) {
        m_model.launch(digestKeptPartial(id, spec, kept));
        return;
    }
    TransferJob orphan;
    orphan.spec = spec;
    orphan.partial = kept;
    m_model.launch(discardPartials({orphan}));
}

QCoro::Task<> TransferEngine::digestKeptPartial(QUuid id, TransferSpec spec, PartialCopy kept)
{
    const QPointer<TransferEngine> alive(this);
    const auto token = std::make_shared<CancelToken>();
    m_partialDigests.insert(id, token);
    const std::optional<PrefixDigests> prefix = co_await digestPrefix(spec, kept.path, token);
    // The result is dropped if the engine is gone, or if stopPartialDigest or a newer digest for
    // this id has replaced this token.
    if (!alive || m_partialDigests.value(id) != token)
        co_return;
    m_partialDigests.remove(id);
    if (!prefix)
        co_return;
    // The prefix is applied only while the row still keeps the same partial, since a retry or a
    // later keep may have changed it.
    updateJob(id, [&kept, &prefix](TransferJob &job) {
        if (job.state.isFinished() && job.partial && job.partial->path == kept.path)
            job.partial->prefix = prefix;
    });
}

void TransferEngine::stopPartialDigest(const QUuid &id)
{
    if (const CancelTokenPtr token = m_partialDigests.take(id))
        token->cancel();
}

QCoro::Task<> TransferEngine::discardPartials(QList<TransferJob> rows)
{
    // Every digest is stopped before any file is removed, so no digest reads a partial that is
    // being deleted.
    for (const TransferJob &row : rows)
        stopPartialDigest(row.id);
    for (const TransferJob &row : rows) {
        if (!row.partial || !row.spec)
            continue;
        co_await discardCopy(*row.spec, row.partial->path, false);
        LiveCopies::remove(partialOwner(*row.spec), row.partial->path);
    }
}
