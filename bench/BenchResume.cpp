// Figure 15: a retry that continues a 1 GiB push cancelled at 90 %, beside a full push of it;
// 15b: how long the partial's digests take in the background after the cancel.
#include "Bench.h"

#include "Content.h"
#include "Wait.h"

#include "model/AppModel.h"

#include <cstdio>
#include <stdexcept>

namespace {

// 1 GiB before Options::shrink divides it.
constexpr qint64 resumedSize = qint64(1) << 30;
// Bound for each wait of this figure: reaching 90 %, the digests and the retry.
constexpr int resumeWaitMs = 600000;
const QString phoneResume = QStringLiteral("/storage/emulated/0/Bench");

} // namespace

// Each run times a full push through timeJob, then pushes again, cancels at 90 %, measures how
// long the kept partial's digests take, and times the retry until done; the retry must report that
// it resumed.
QList<FigureRow> Bench::resumeFigure()
{
    const QString local = m_home.filePath(QStringLiteral("resume.bin"));
    const QString remote = phoneResume + QStringLiteral("/resume.bin");
    std::fprintf(stderr, "figure 15: writing a 1 GiB file\n");
    writeBigFile(local, shrunk(resumedSize));

    QList<double> resumed, full, digested;
    for (int i = 0; i < m_options.runs; ++i) {
        // The phone copy is removed before each push so every push writes the whole file anew.
        removePath(onPhone(remote));
        writeBackToDisk();
        full.append(timeJob(local, TransferJob::Kind::toAndroid, phoneResume));
        removePath(onPhone(remote));
        writeBackToDisk();

        // Cancelled once the bar has passed 90 %, then retried: the retry's time until done,
        // the whole-file check included.
        m_model->clearFinishedTransfers();
        // Enqueued directly rather than through timeJob, because the job has to be cancelled while
        // running.
        m_model->enqueue({local}, TransferJob::Kind::toAndroid, phoneResume, false);
        std::optional<TransferJob> job;
        if (!waitUntil(*m_model, [&] {
                const QList<TransferJob> jobs = m_model->transfers();
                // Captured only while running with progress at 0.9 or more; its id is used for
                // both the cancel and the retry.
                if (!jobs.isEmpty() && jobs.first().state.value() == TransferJob::State::Case::running
                    && jobs.first().progress >= 0.9)
                    job = jobs.first();
                return job.has_value();
            }, resumeWaitMs))
            throw std::runtime_error("the push did not get to 90 %");
        m_model->cancelTransfer(job->id);
        // The partial is kept once the row shows the cancel; its digests follow in the
        // background, and the retry is pressed once they are there.
        QElapsedTimer keptTimer;
        // keptAt is when the row first shows a partial; the digest time runs from there until the
        // partial has its prefix. Seen at 0.3 s and done at 2.1 s, that is 1.8 s.
        std::optional<double> keptAt;
        keptTimer.start();
        if (!waitUntil(*m_model, [&] {
                const TransferJob row = m_model->transfers().first();
                if (!keptAt && row.partial)
                    keptAt = elapsedSeconds(keptTimer);
                return row.partial && row.partial->prefix;
            }, resumeWaitMs))
            throw std::runtime_error("the partial's digests were not taken");
        // The wait only ends on a row with a partial, so keptAt has been set by then and
        // value_or(0) is not reached.
        digested.append(elapsedSeconds(keptTimer) - keptAt.value_or(0));
        waitIdle();
        // A push that finished before the cancel reached it would leave nothing to resume, so the
        // run stops.
        if (m_model->transfers().first().state.value() != TransferJob::State::Case::cancelled)
            throw std::runtime_error("the push ended before it was cancelled");
        writeBackToDisk();
        QElapsedTimer timer;
        timer.start();
        m_model->retryTransfer(job->id);
        std::optional<TransferJob> finished;
        const bool ended = waitUntil(*m_model, [&] {
            const QList<TransferJob> jobs = m_model->transfers();
            if (!jobs.isEmpty() && jobs.first().state.isFinished())
                finished = jobs.first();
            return finished.has_value();
        }, resumeWaitMs);
        resumed.append(elapsedSeconds(timer));
        if (!ended || finished->state.value() != TransferJob::State::Case::done)
            throw std::runtime_error("the retry did not end done");
        // A retry whose detail does not start with "Resumed at " copied the whole file again,
        // which would make the comparison with the full push meaningless.
        if (!finished->detail.startsWith(QStringLiteral("Resumed at ")))
            throw std::runtime_error("the retry started over");
        waitIdle();
        std::fprintf(stderr, "figure 15: run %d/%d: resumed %s (%s), full push %s, digests after the cancel %s\n",
                     i + 1, m_options.runs, qPrintable(secondsText(resumed.last())), qPrintable(finished->detail),
                     qPrintable(secondsText(full.last())), qPrintable(secondsText(digested.last())));
    }
    // The rows, the phone copy and the local file are removed so later figures start from an empty
    // queue and folder.
    m_model->clearFinishedTransfers();
    removePath(onPhone(remote));
    removePath(local);
    return {slowdownRow(QStringLiteral("15"), QStringLiteral("retry of a 1 GiB push cancelled at 90 % vs a full push"),
                        resumed, full, 0.2),
            recordRow(QStringLiteral("15b"), QStringLiteral("digests of its kept partial, after the cancel"), digested)};
}
