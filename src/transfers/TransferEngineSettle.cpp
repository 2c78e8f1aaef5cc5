// Copies to the phone take their destinations' names beside the worker's next copy. On a
// phone every shell command costs about as much as pushing a small file, so a batch of small
// pushes would spend half its time on the rename of each; here the renames of the copies
// that finished meanwhile share one shell run. Small files finish faster than a shell run
// takes, so the settler waits a moment for more copies to join a run, unless the worker waits
// for it or the run is full. Rows still end in the order of the queue: the job whose copy
// runs meanwhile is shown as running once the jobs before it have ended.
#include "transfers/TransferEngine.h"

#include "model/AppModel.h"

#include "bridge/ADB.h"
#include "model/BatchCopy.h"
#include "model/StopHandle.h"
#include "model/TransferCopy.h"
#include "model/transfer/Naming.h"
#include "model/transfer/TransferPaths.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QPointer>

namespace {

// Whether one of the two paths is the other or inside it.
bool overlaps(const QString &a, const QString &b)
{
    return a == b || a.startsWith(b + QLatin1Char('/')) || b.startsWith(a + QLatin1Char('/'));
}

// How many numbered names a copy tries when each is taken in turn before it can take it.
constexpr int freeNameAttempts = 8;

// How long the first copy of a run may wait for more to join it.
constexpr std::chrono::milliseconds gatherTime(250);

// How long the main thread ends rows of a settled run before the window gets its turn.
constexpr std::chrono::milliseconds sliceTime(8);

// Tells the worker that the settling has ended however the settler's coroutine ends.
struct StopWhenDone
{
    std::shared_ptr<StopHandle> handle;
    ~StopWhenDone() { handle->stop(); }
};

} // namespace

QCoro::Task<TransferEngine::FreeNameSettle> TransferEngine::settleUnderFreeName(QUuid id, TransferSpec spec, QString written)
{
    const QPointer<TransferEngine> alive(this);
    const bool toPhone = spec.kind == TransferJob::Kind::toAndroid;
    const QString own = lastPathComponent(destinationPath(spec));
    for (int attempt = 0; attempt < freeNameAttempts; ++attempt) {
        TakenNames taken(destinationComparison(spec.kind, spec.destDir));
        QSet<QString> existing;
        const std::optional<QString> unreadable = co_await readDestinationNames(spec.kind, spec.serial, spec.destDir, &existing);
        if (!alive)
            co_return FreeNameSettle{};
        if (unreadable) {
            co_return FreeNameSettle{QStringLiteral("Couldn't save \u201C%1\u201D: the name was taken meanwhile, and the names "
                                                    "in \u201C%2\u201D could not be read: %3.")
                                         .arg(own, lastPathComponent(spec.destDir), *unreadable),
                                     {}};
        }
        taken.insert(own);
        for (const QString &name : std::as_const(existing))
            taken.insert(name);
        addPromisedNames(spec.kind, spec.serial, spec.destDir, taken, id);
        TransferSpec renamed = spec;
        renamed.targetName = uniqueName(own, taken);
        renamed.replace = false;
        SettleOutcome outcome;
        if (toPhone) {
            const QList<SettleStep> step{settleStepOf(renamed, written)};
            const QList<SettleOutcome> outcomes = co_await settleOnPhone(spec.serial, step);
            outcome = outcomes.first();
        } else {
            outcome = co_await settleOnComputer(renamed, written);
        }
        if (!alive)
            co_return FreeNameSettle{};
        if (outcome.kind == SettleOutcome::Kind::settled)
            co_return FreeNameSettle{std::nullopt, *renamed.targetName};
        if (outcome.kind == SettleOutcome::Kind::failed)
            co_return FreeNameSettle{outcome.message, {}};
    }
    co_return FreeNameSettle{QStringLiteral("Couldn't save \u201C%1\u201D: File exists.").arg(own), {}};
}

bool TransferEngine::canCopyBesideSettles(const TransferSpec &spec) const
{
    if (m_settling.isEmpty())
        return true;
    // A pull or an install might read what is about to take its name; a push into a folder
    // that is still being settled, or onto the same name, waits for it as well.
    if (spec.kind != TransferJob::Kind::toAndroid)
        return false;
    const QString destination = destinationPath(spec);
    for (const SettlingCopy &copy : m_settling) {
        if (copy.spec.serial == spec.serial && overlaps(destination, destinationPath(copy.spec)))
            return false;
    }
    return true;
}

void TransferEngine::showFrontJobRunning()
{
    const QUuid front = m_settling.isEmpty() ? m_copyingJob : m_settling.first().id;
    if (front.isNull())
        return;
    updateJob(front, [](TransferJob &job) {
        if (job.state.value() == TransferJob::State::Case::queued)
            job.state = TransferJob::State::running();
    });
}

qsizetype TransferEngine::settleRunSize(const QList<SettlingCopy> &waiting)
{
    if (waiting.isEmpty())
        return 0;
    const QString serial = waiting.first().spec.serial;
    QList<SettleStep> steps;
    qsizetype samePhone = 0;
    for (const SettlingCopy &copy : waiting) {
        if (copy.spec.serial != serial)
            break;
        ++samePhone;
        if (!copy.token->isCancelled())
            steps << settleStepOf(copy.spec, copy.written);
    }
    // The copies up to the last step that fits, with those cancelled among them.
    qsizetype stepsLeft = settleStepsPerRun(steps, ADB::shared().knownSettleVia(serial));
    qsizetype size = 0;
    for (; size < samePhone; ++size) {
        if (waiting.at(size).token->isCancelled())
            continue;
        if (stepsLeft == 0)
            break;
        --stepsLeft;
    }
    return size;
}

void TransferEngine::settleBesideNextCopy(const SettlingCopy &copy)
{
    settleBesideNextCopy(QList<SettlingCopy>{copy});
}

void TransferEngine::settleBesideNextCopy(const QList<SettlingCopy> &copies)
{
    m_settling.append(copies);
    if (m_settlesDone && !m_settlesDone->isStopped()) {
        if (m_settlesGathered && settleRunSize(m_settling) < m_settling.size())
            m_settlesGathered->stop();
        return;
    }
    m_settlesDone = std::make_shared<StopHandle>();
    m_settlesHurried = false;
    m_model.launch(settleWhileJobsRun());
}

void TransferEngine::hurrySettles()
{
    m_settlesHurried = true;
    if (m_settlesGathered)
        m_settlesGathered->stop();
}

QCoro::Task<> TransferEngine::settleWhileJobsRun()
{
    const QPointer<TransferEngine> alive(this);
    const StopWhenDone done{m_settlesDone};
    while (!m_settling.isEmpty()) {
        // How long a run may be depends on how the phone takes the script.
        co_await ADB::shared().settleVia(m_settling.first().spec.serial);
        if (!alive)
            co_return;
        // No copy is running or waiting that could join the run: it starts at once.
        const bool moreMayCome = !m_queue.isEmpty() || !m_copyingJob.isNull();
        if (!m_settlesHurried && moreMayCome && settleRunSize(m_settling) == m_settling.size()) {
            const auto gathered = std::make_shared<StopHandle>();
            m_settlesGathered = gathered;
            co_await gathered->sleep(gatherTime);
            if (!alive)
                co_return;
            m_settlesGathered.reset();
        }
        // The copies of the run settle in order; one cancelled while it waited is removed.
        const QList<SettlingCopy> batch = m_settling.first(settleRunSize(m_settling));
        const QString serial = batch.first().spec.serial;
        QList<SettleStep> steps;
        QList<bool> settles;
        // A batch's staging folder whose items left all settle in this run goes in it as well.
        QHash<QString, qsizetype> staged;
        for (const SettlingCopy &copy : batch) {
            settles << !copy.token->isCancelled();
            if (!settles.last())
                continue;
            steps << settleStepOf(copy.spec, copy.written);
            if (BatchStagings::holds(serial, copy.written))
                ++staged[BatchStagings::stagingOf(copy.written)];
        }
        QStringList emptied;
        for (auto folder = staged.cbegin(); folder != staged.cend(); ++folder) {
            if (BatchStagings::itemsLeft(serial, folder.key()) == folder.value())
                emptied << folder.key();
        }
        m_settlingTaken = batch.size();
        QList<SettleOutcome> outcomes;
        if (!steps.isEmpty())
            outcomes = co_await settleOnPhone(serial, steps, emptied);
        if (!alive)
            co_return;
        // Emptied only when every one of its items took its name (the script goes on standard
        // input; on the command line nothing was tried).
        if (!emptied.isEmpty() && ADB::shared().knownSettleVia(serial) == SettleVia::input) {
            QSet<QString> kept;
            qsizetype settled = 0;
            for (qsizetype i = 0; i < batch.size(); ++i) {
                if (settles.at(i) && outcomes.at(settled++).kind != SettleOutcome::Kind::settled)
                    kept.insert(BatchStagings::stagingOf(batch.at(i).written));
            }
            for (const QString &folder : std::as_const(emptied)) {
                if (!kept.contains(folder))
                    BatchStagings::markRemoved(serial, folder);
            }
        }
        qsizetype step = 0;
        // The rows of a run end together, in slices short enough for the window to stay
        // responsive between them, each slice one change of the list.
        QElapsedTimer slice;
        slice.start();
        std::optional<AppModel::TransfersHold> hold(std::in_place, m_model);
        for (qsizetype i = 0; i < batch.size(); ++i) {
            const SettlingCopy &copy = batch.at(i);
            std::optional<QString> failure;
            std::optional<QString> savedAs;
            const SettleOutcome outcome = settles.at(i) ? outcomes.at(step++) : SettleOutcome::failed(cancelledCopyFailure());
            if (outcome.kind == SettleOutcome::Kind::failed) {
                failure = outcome.message;
            } else if (outcome.kind == SettleOutcome::Kind::nameTaken) {
                // Still in m_settling meanwhile, so no later push copies onto the name it takes.
                const FreeNameSettle renamed = co_await settleUnderFreeName(copy.id, copy.spec, copy.written);
                if (!alive)
                    co_return;
                failure = renamed.failure;
                if (!failure)
                    savedAs = renamed.name;
            }
            m_settling.removeFirst();
            --m_settlingTaken;
            co_await finishJob(copy.id, copy.spec, copy.written, copy.token, failure, failure.has_value(), savedAs);
            if (!alive)
                co_return;
            showFrontJobRunning();
            if (slice.elapsed() < sliceTime.count())
                continue;
            hold.reset();
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!alive)
                co_return;
            hold.emplace(m_model);
            slice.restart();
        }
        hold.reset();
    }
    // Stopped here, not when the coroutine's frame goes: a copy handed over from now on
    // starts a new settler.
    done.handle->stop();
}

QCoro::Task<> TransferEngine::settlesFinished()
{
    const QPointer<TransferEngine> alive(this);
    if (m_settlesDone && !m_settlesDone->isStopped())
        hurrySettles();
    while (alive && m_settlesDone && !m_settlesDone->isStopped()) {
        const std::shared_ptr<StopHandle> done = m_settlesDone;
        co_await qCoro(done.get(), &StopHandle::stopped);
    }
}

void TransferEngine::settleWithoutRows()
{
    QList<SettlingCopy> waiting = m_settling.mid(m_settlingTaken);
    while (!waiting.isEmpty()) {
        const QString serial = waiting.first().spec.serial;
        QList<SettleStep> steps;
        while (!waiting.isEmpty() && waiting.first().spec.serial == serial) {
            const SettlingCopy copy = waiting.takeFirst();
            if (copy.token->isCancelled())
                discardCopy(copy.spec, copy.written, true);
            else
                steps << settleStepOf(copy.spec, copy.written);
        }
        // A copy whose name was taken meanwhile stays under its hidden name: without the
        // model there is no row to say which numbered name it took.
        if (!steps.isEmpty())
            settleOnPhone(serial, steps);
    }
}
