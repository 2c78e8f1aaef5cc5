// Figures 1, 2, 6, 8, 9, 10, 11 and 12: transfers through the model's queue beside bare adb
// push and pull.
#include "Bench.h"

#include "Content.h"
#include "ProgressRecorder.h"
#include "StallMeter.h"
#include "Wait.h"

#include "PhoneFixture.h"

#include "model/AppModel.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

// 1 GiB before Options::shrink divides it.
constexpr qint64 bigSize = qint64(1) << 30;
constexpr int smallCount = 10000;
constexpr qint64 smallSize = 4096;
constexpr int batchCount = 1000;
// Twenty minutes for the batch figure's waits.
constexpr int batchWaitMs = 1200000;
constexpr qint64 batchFileSize = 20000;
const QString phoneBench = QStringLiteral("/storage/emulated/0/Bench");

// Progress lines go to stderr, apart from the table.
void progress(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

// The file is written anew for each call, at the shrunk size, and removed once its copies are
// timed.
Bench::CopyTimes Bench::timeBigFile(const QString &figure, const AroundJob &probe)
{
    const QString local = m_home.filePath(QStringLiteral("big.bin"));
    progress(QStringLiteral("figure %1: writing a 1 GiB file").arg(figure));
    writeBigFile(local, shrunk(bigSize));
    const CopyTimes times = timeCopies(figure, local, probe);
    removePath(local);
    return times;
}

Bench::CopyTimes Bench::timeSmallFiles(const QString &figure)
{
    const QString local = m_home.filePath(QStringLiteral("SmallFiles"));
    progress(QStringLiteral("figure %1: writing 10,000 files of 4 KiB").arg(figure));
    // 10,000 files of 4 KiB before shrink; only the count is shrunk, the size of each file stays
    // 4096 bytes.
    writeFiles(local, int(shrunk(smallCount)), smallSize, QStringLiteral("IMG_"), QStringLiteral(".jpg"));
    const CopyTimes times = timeCopies(figure, local);
    removePath(local);
    return times;
}

// Each run makes two passes, Tessary first and then bare adb first; each pass pushes twice and
// pulls twice, so every list gains two entries per run. The pulls read the file the pass's pushes
// left on the phone.
Bench::CopyTimes Bench::timeCopies(const QString &figure, const QString &local, const AroundJob &probe)
{
    const QString name = QFileInfo(local).fileName();
    const QString pulls = m_home.filePath(QStringLiteral("pulled"));
    const QString remote = phoneBench + QLatin1Char('/') + name;
    QDir().mkpath(pulls);
    // Used only when a probe was given; the probe's copies are untimed here, since timeJob's
    // return is ignored.
    const auto probed = [&](const QString &source, TransferJob::Kind kind, const QString &destination) {
        probe(kind, true);
        timeJob(source, kind, destination);
        probe(kind, false);
    };

    // One untimed copy each way first: a figure's first copy each way took up to three times
    // as long as the others here, and the first order of every run makes it Tessary's.
    timeAdb({QStringLiteral("-s"), m_serial, QStringLiteral("push"), local, phoneBench});
    timeAdb({QStringLiteral("-s"), m_serial, QStringLiteral("pull"), remote, pulls});

    CopyTimes times;
    for (int i = 0; i < m_options.runs; ++i) {
        // The first copy after copies the other way is the slower one here, whichever tool
        // makes it, so in every run each side goes first once and second once.
        for (const bool tessaryFirst : {true, false}) {
            for (int turn = 0; turn < 2; ++turn) {
                removePath(onPhone(remote));
                writeBackToDisk();
                // With tessaryFirst true, turn 0 is Tessary's and turn 1 adb's; with false the
                // order is reversed.
                if ((turn == 0) == tessaryFirst) {
                    times.push.append(timeJob(local, TransferJob::Kind::toAndroid, phoneBench));
                    times.pushMainThread.append(m_lastJobMainThread);
                } else
                    times.pushBare.append(timeAdb({QStringLiteral("-s"), m_serial, QStringLiteral("push"), local, phoneBench}));
            }
            for (int turn = 0; turn < 2; ++turn) {
                // The previous pulled copy is removed so every pull writes a fresh file.
                removePath(pulls + QLatin1Char('/') + name);
                writeBackToDisk();
                if ((turn == 0) == tessaryFirst) {
                    times.pull.append(timeJob(remote, TransferJob::Kind::toMac, pulls));
                    times.pullMainThread.append(m_lastJobMainThread);
                } else
                    times.pullBare.append(timeAdb({QStringLiteral("-s"), m_serial, QStringLiteral("pull"), remote, pulls}));
            }
        }
        // The probe's push and pull come after the timed ones, each on a freshly removed
        // destination.
        if (probe) {
            removePath(onPhone(remote));
            probed(local, TransferJob::Kind::toAndroid, phoneBench);
            removePath(pulls + QLatin1Char('/') + name);
            probed(remote, TransferJob::Kind::toMac, pulls);
        }
        // This run added two entries to each list; this prints the two, the list having at least
        // two by then.
        const auto lastTwo = [](const QList<double> &list) {
            return secondsText(list.at(list.size() - 2)) + QStringLiteral(", ") + secondsText(list.last());
        };
        progress(QStringLiteral("figure %1: run %2/%3: push %4 (adb %5), pull %6 (adb %7)")
                     .arg(figure).arg(i + 1).arg(m_options.runs)
                     .arg(lastTwo(times.push), lastTwo(times.pushBare), lastTwo(times.pull), lastTwo(times.pullBare)));
    }
    // The remote file and the pulled folder are removed; the local source is left to the caller.
    removePath(onPhone(remote));
    removePath(pulls);
    return times;
}

// Figures 1, 6 and 12 share one set of runs: the timed copies give figure 1, while the probe's
// extra copies carry the stall meter (push and pull) and the progress recorder (push only).
QList<FigureRow> Bench::bigFileFigures()
{
    StallMeter meter;
    ProgressRecorder recorder(m_model.get());
    QList<double> values, gaps;
    // The stall meter runs during the probe's push and pull, the recorder during its push.
    const auto probe = [&](TransferJob::Kind kind, bool starting) {
        const bool push = kind == TransferJob::Kind::toAndroid;
        if (starting) {
            meter.start();
            if (push)
                recorder.start();
            return;
        }
        meter.stop();
        // One stall per probed copy, so two per run: push and pull.
        m_stalls.append(meter.worst());
        if (push) {
            recorder.stop();
            // One progress count and one largest gap per run, from the probed push.
            values.append(recorder.distinctValues());
            gaps.append(recorder.largestGap());
        }
    };
    const CopyTimes times = timeBigFile(QStringLiteral("1"), probe);

    QList<FigureRow> rows;
    if (wanted(1)) {
        rows << throughputRow(QStringLiteral("1a"), QStringLiteral("1 GiB push, queued job vs adb push"), times.push, times.pushBare, 0.97)
             << throughputRow(QStringLiteral("1b"), QStringLiteral("1 GiB pull, queued job vs adb pull"), times.pull, times.pullBare, 0.97);
        // What a copy costs the main thread, beside what it waits for: no goal of its own.
        const auto share = [](const QList<double> &thread, const QList<double> &copy) {
            return QStringLiteral("%1 (%2 % of the copy)")
                .arg(secondsText(median(thread)))
                .arg(100.0 * median(thread) / std::max(median(copy), 1e-9), 0, 'f', 1);
        };
        rows << FigureRow{QStringLiteral("1c"), QStringLiteral("main-thread processor time per 1 GiB push"),
                          share(times.pushMainThread, times.push), QStringLiteral("—"), QStringLiteral("—"),
                          QStringLiteral("—"), QStringLiteral("recorded")}
             << FigureRow{QStringLiteral("1d"), QStringLiteral("main-thread processor time per 1 GiB pull"),
                          share(times.pullMainThread, times.pull), QStringLiteral("—"), QStringLiteral("—"),
                          QStringLiteral("—"), QStringLiteral("recorded")};
    }
    if (wanted(6)) {
        // The row's value is the median of the per-copy worst stalls; the single worst one is
        // shown beside it.
        const double worst = median(m_stalls);
        const double worstOfAll = *std::max_element(m_stalls.cbegin(), m_stalls.cend());
        rows << limitRow(QStringLiteral("6"), QStringLiteral("main-thread worst stall during figure 1 (10 ms timer)"),
                         QStringLiteral("%1 (worst of all runs %2)").arg(secondsText(worst), secondsText(worstOfAll)),
                         worst * 1000, QStringLiteral("—"), 16, QStringLiteral("ms"));
    }
    if (wanted(12)) {
        // The fewest distinct values and longest gap over all runs are shown beside the medians.
        const double fewest = *std::min_element(values.cbegin(), values.cend());
        const double longest = *std::max_element(gaps.cbegin(), gaps.cend());
        rows << atLeastRow(QStringLiteral("12a"), QStringLiteral("distinct progress values during the 1 GiB push"),
                           QStringLiteral("%1 (fewest %2)").arg(median(values)).arg(fewest), median(values), 50)
             << limitRow(QStringLiteral("12b"), QStringLiteral("largest gap between two progress updates, 1 GiB push"),
                         QStringLiteral("%1 (longest %2)").arg(secondsText(median(gaps)), secondsText(longest)),
                         median(gaps), QStringLiteral("—"), 0.5, QStringLiteral("s"));
    }
    return rows;
}

QList<FigureRow> Bench::smallFilesFigures()
{
    const CopyTimes times = timeSmallFiles(QStringLiteral("2"));
    // A folder goes as one tar stream where adb would ask for (or, before adb 30, send) its
    // files one at a time: five times bare adb then; adb 34's pipelined push is matched.
    const bool pipelinedPush = adbRelease() >= 30;
    return {throughputRow(QStringLiteral("2a"), QStringLiteral("10,000 × 4 KiB folder push vs adb push"), times.push, times.pushBare,
                          pipelinedPush ? 1.0 : 5.0),
            throughputRow(QStringLiteral("2b"), QStringLiteral("10,000 × 4 KiB folder pull vs adb pull"), times.pull, times.pullBare, 5.0)};
}

// Adds a throttled emulated phone, runs figures 1 and 2 on it, and always switches back to the
// fast phone and stops the throttled one, on failure before rethrowing, so later figures use the
// unthrottled link.
QList<FigureRow> Bench::throttledFigures(int figure, double MBps)
{
    PhoneOptions options;
    options.model = QStringLiteral("Throttled %1").arg(MBps);
    options.throttleMBps = MBps;
    const QString serial = m_fixture->addPhone(options);
    if (serial.isEmpty())
        throw std::runtime_error(m_fixture->errorString().toStdString());
    usePhone(serial);
    // The figure number becomes the rows' prefix: figure 10 gives rows 10a to 10d.
    const QString number = QString::number(figure);
    const QString link = QStringLiteral(" at %1 MB/s").arg(MBps);
    CopyTimes big, small;
    try {
        big = timeBigFile(number);
        small = timeSmallFiles(number);
    } catch (...) {
        usePhone(m_fastSerial);
        m_fixture->stopPhone(serial);
        throw;
    }
    usePhone(m_fastSerial);
    m_fixture->stopPhone(serial);
    // Push and pull rows of both the big file and the small-file folder, each against bare adb
    // over the same link.
    return {throughputRow(number + QLatin1Char('a'), QStringLiteral("1 GiB push") + link, big.push, big.pushBare, 0.98),
            throughputRow(number + QLatin1Char('b'), QStringLiteral("1 GiB pull") + link, big.pull, big.pullBare, 0.98),
            throughputRow(number + QLatin1Char('c'), QStringLiteral("10,000 × 4 KiB folder push") + link, small.push, small.pushBare, 0.98),
            throughputRow(number + QLatin1Char('d'), QStringLiteral("10,000 × 4 KiB folder pull") + link, small.pull, small.pullBare, 0.98)};
}

// Times 1,000 files queued as separate jobs against one adb push of them all, measuring the main
// thread's worst stall during the queued batch; the panes are pointed at the folders involved and
// restored at the end.
QList<FigureRow> Bench::batchFigures()
{
    const int count = int(shrunk(batchCount));
    const QString local = m_home.filePath(QStringLiteral("Photos"));
    const QString remote = phoneBench + QStringLiteral("/Batch");
    progress(QStringLiteral("figure 9: writing 1,000 files of 20 kB"));
    writeFiles(local, count, batchFileSize, QStringLiteral("IMG_"), QStringLiteral(".jpg"));
    QStringList paths;
    // Paths in name order, the order both tools are handed.
    for (const QString &name : QDir(local).entryList(QDir::Files, QDir::Name))
        paths << QDir(local).filePath(name);

    // As a user would copy them: both panes show the folders involved, and both are reloaded
    // after every job.
    const QString home = m_model->macPath();
    const QString phoneFolder = m_model->androidPath();
    m_model->setMacPath(local);
    m_model->reloadMac();

    QList<double> tessary, bare, stalls;
    StallMeter meter;
    for (int i = 0; i < m_options.runs; ++i) {
        // Run 0 puts Tessary first, run 1 adb, alternating; unlike timeCopies, each run has one
        // order only.
        const bool tessaryFirst = i % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            removePath(onPhone(remote));
            writeBackToDisk();
            // The phone folder is removed and made again empty before each turn, so each tool
            // copies into an empty folder.
            QDir().mkpath(onPhone(remote));
            if ((turn == 0) == tessaryFirst) {
                m_model->clearFinishedTransfers();
                // The phone pane shows the destination before the jobs are queued, and its loading
                // has to end before the clock starts.
                m_model->goAndroid(remote);
                waitUntil(*m_model, [this] { return !m_model->androidLoading(); }, batchWaitMs);
                meter.start();
                QElapsedTimer timer;
                timer.start();
                m_model->enqueue(paths, TransferJob::Kind::toAndroid, remote, false);
                const bool ended = waitUntil(*m_model, [&] {
                    const QList<TransferJob> jobs = m_model->transfers();
                    // Finished only when every job's row exists, none is active, and the worker
                    // and the phone pane are at rest.
                    return jobs.size() == count && !m_model->workerRunning() && !m_model->androidLoading()
                        && std::none_of(jobs.cbegin(), jobs.cend(), [](const TransferJob &job) { return job.state.isActive(); });
                }, batchWaitMs);
                // The time and stall are recorded before the timeout check, so the meter is
                // stopped even when the batch ran out of time.
                tessary.append(elapsedSeconds(timer));
                meter.stop();
                stalls.append(meter.worst());
                if (!ended)
                    throw std::runtime_error("the batch did not finish in time");
                const QList<TransferJob> jobs = m_model->transfers();
                if (std::any_of(jobs.cbegin(), jobs.cend(),
                                [](const TransferJob &job) { return job.state.value() != TransferJob::State::Case::done; }))
                    throw std::runtime_error("a job of the batch did not end done");
            } else {
                // What a user at a terminal types: one push of every file into the folder.
                QElapsedTimer timer;
                timer.start();
                // One push with every path and the folder as destination; the trailing slash names
                // the destination as a folder.
                timeAdb(QStringList{QStringLiteral("-s"), m_serial, QStringLiteral("push")} + paths
                        + QStringList{remote + QLatin1Char('/')});
                bare.append(elapsedSeconds(timer));
            }
        }
        progress(QStringLiteral("figure 9: run %1/%2: batch %3 (one adb push %4), worst stall %5")
                     .arg(i + 1).arg(m_options.runs)
                     .arg(secondsText(tessary.last()), secondsText(bare.last()), secondsText(stalls.last())));
    }
    // Restores the panes' earlier folders and waits for the phone pane to load before cleaning up.
    m_model->clearFinishedTransfers();
    m_model->setMacPath(home);
    m_model->reloadMac();
    m_model->goAndroid(phoneFolder);
    waitUntil(*m_model, [this] { return !m_model->androidLoading(); }, batchWaitMs);
    removePath(onPhone(remote));
    removePath(local);
    const double worst = median(stalls);
    return {slowdownRow(QStringLiteral("9a"), QStringLiteral("1,000 × 20 kB batch, queue vs one adb push"), tessary, bare, 1.5),
            limitRow(QStringLiteral("9b"), QStringLiteral("main-thread worst stall during figure 9a (10 ms timer)"),
                     secondsText(worst), worst * 1000, QStringLiteral("—"), 16, QStringLiteral("ms"))};
}

// Pushes the 1 GiB file, cancels it once a tenth is through, and times cancelTransfer until the
// row is finished; the row must end cancelled.
FigureRow Bench::cancelFigure()
{
    const QString local = m_home.filePath(QStringLiteral("cancel.bin"));
    const QString remote = phoneBench + QStringLiteral("/cancel.bin");
    progress(QStringLiteral("figure 8: writing a 1 GiB file"));
    writeBigFile(local, shrunk(bigSize));

    QList<double> latencies;
    for (int i = 0; i < m_options.runs; ++i) {
        removePath(onPhone(remote));
        m_model->clearFinishedTransfers();
        m_model->enqueue({local}, TransferJob::Kind::toAndroid, phoneBench, false);
        // Cancelled in full flow: once adb has moved a tenth of the file.
        std::optional<TransferJob> job;
        // Up to 2 minutes for the push to reach 10 %.
        if (!waitUntil(*m_model, [&] {
                const QList<TransferJob> jobs = m_model->transfers();
                if (!jobs.isEmpty() && jobs.first().state.value() == TransferJob::State::Case::running
                    && jobs.first().progress >= 0.1)
                    job = jobs.first();
                return job.has_value();
            }, 120000))
            throw std::runtime_error("the push did not get going");
        QElapsedTimer timer;
        timer.start();
        m_model->cancelTransfer(job->id);
        // Up to 60 s for the row to show any finished state.
        const bool cancelled = waitUntil(*m_model, [&] {
            const QList<TransferJob> jobs = m_model->transfers();
            return !jobs.isEmpty() && jobs.first().state.isFinished();
        }, 60000);
        latencies.append(elapsedSeconds(timer));
        const TransferJob::State state = m_model->transfers().first().state;
        if (!cancelled || state.value() != TransferJob::State::Case::cancelled)
            throw std::runtime_error(("the push ended otherwise: " + state.message()).toStdString());
        // The worker must rest before the next run clears the rows and enqueues again.
        waitIdle();
        progress(QStringLiteral("figure 8: run %1/%2: %3").arg(i + 1).arg(m_options.runs).arg(secondsText(latencies.last())));
    }
    removePath(onPhone(remote));
    removePath(local);
    const double latency = median(latencies);
    return limitRow(QStringLiteral("8"), QStringLiteral("cancelTransfer → cancelled during a 1 GiB push"),
                    secondsText(latency), latency, QStringLiteral("—"), 1, QStringLiteral("s"));
}
