// Figure 14: Update re-running the copy of a folder most of which is at the destination
// already, beside a copy of only the files that are missing.
#include "Bench.h"

#include "Content.h"
#include "Wait.h"

#include "model/AppModel.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace {

// Of the files written, the first alreadyThere in name order are placed at the destination before
// each Update, so count minus there (1,000 at full size) are what it has to send.
constexpr int updateCount = 10000;
constexpr int alreadyThere = 9000;
constexpr qint64 updateFileSize = 4096;
// 1,200,000 ms is 20 minutes, the limit for each wait on the model.
constexpr int updateWaitMs = 1200000;
const QString phoneUpdate = QStringLiteral("/storage/emulated/0/Bench/Update");

void progress(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Copies the files `names` of `from` into `to` with their times, as an earlier copy left them.
void copyWithTimes(const QString &from, const QString &to, const QStringList &names)
{
    namespace fs = std::filesystem;
    // mkpath also makes missing parent folders, so "Missing/Album" can be made in one call.
    QDir().mkpath(to);
    for (const QString &name : names) {
        const fs::path source(QDir(from).filePath(name).toStdString());
        const fs::path target(QDir(to).filePath(name).toStdString());
        fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        // The copy gets the source's modification time, as an earlier copy would have left it,
        // instead of the time of copying.
        fs::last_write_time(target, fs::last_write_time(source));
    }
}

} // namespace

QList<FigureRow> Bench::updateFigures()
{
    const int count = int(shrunk(updateCount));
    const int there = int(shrunk(alreadyThere));
    const QString local = m_home.filePath(QStringLiteral("Album"));
    const QString missing = m_home.filePath(QStringLiteral("Missing/Album"));
    progress(QStringLiteral("figure 14: writing 10,000 files of 4 KiB"));
    writeFiles(local, count, updateFileSize, QStringLiteral("IMG_"), QStringLiteral(".jpg"));
    // Sorted by name, so names.first(there) and names.mid(there) split the files into two parts
    // that never overlap.
    const QStringList names = QDir(local).entryList(QDir::Files, QDir::Name);
    // The reference folder holds only the files the Update has to add, so the other timed job
    // copies just those.
    copyWithTimes(local, missing, names.mid(there));

    QList<double> update, copyMissing;
    for (int i = 0; i < m_options.runs; ++i) {
        // The order alternates from run to run: even runs time the Update first, odd runs the
        // plain copy first.
        const bool updateFirst = i % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            // Each turn starts from an empty destination folder, whatever the previous turn left
            // there.
            removePath(onPhone(phoneUpdate));
            QDir().mkpath(onPhone(phoneUpdate));
            // For example, with i = 1 updateFirst is false, so turn 0 copies the missing files and
            // turn 1 runs the Update.
            if ((turn == 0) == updateFirst) {
                copyWithTimes(local, onPhone(phoneUpdate + QStringLiteral("/Album")), names.first(there));
                writeBackToDisk();
                m_model->clearFinishedTransfers();
                QElapsedTimer timer;
                timer.start();
                m_model->enqueue({local}, TransferJob::Kind::toAndroid, phoneUpdate, false);
                // The Album folder already at the destination raises the name-clash question; the
                // timer keeps running through the wait for it and the answer.
                if (!waitUntil(*m_model, [this] { return m_model->conflict().has_value(); }, updateWaitMs))
                    throw std::runtime_error("the name-clash question did not come");
                m_model->answerConflict(ConflictResolution::update);
                std::optional<TransferJob> finished;
                // The predicate keeps the first transfer once it has finished, so its end state
                // can be checked after the wait.
                const bool ended = waitUntil(*m_model, [&] {
                    const QList<TransferJob> jobs = m_model->transfers();
                    if (!jobs.isEmpty() && jobs.first().state.isFinished())
                        finished = jobs.first();
                    return finished.has_value();
                }, updateWaitMs);
                // The time is recorded before the outcome is checked, so a run that timed out
                // still adds its sample before the throw.
                update.append(elapsedSeconds(timer));
                if (!ended || finished->state.value() != TransferJob::State::Case::done)
                    throw std::runtime_error("the Update did not end done");
                waitIdle();
                if (QDir(onPhone(phoneUpdate + QStringLiteral("/Album"))).entryList(QDir::Files).size() != count)
                    throw std::runtime_error("the Update did not leave every file at the destination");
            } else {
                writeBackToDisk();
                copyMissing.append(timeJob(missing, TransferJob::Kind::toAndroid, phoneUpdate));
            }
        }
        progress(QStringLiteral("figure 14: run %1/%2: Update %3 (copy of the missing files %4)")
                     .arg(i + 1).arg(m_options.runs).arg(secondsText(update.last()), secondsText(copyMissing.last())));
    }
    m_model->clearFinishedTransfers();
    removePath(onPhone(phoneUpdate));
    removePath(local);
    // The parent of "Missing/Album" is removed, taking the whole "Missing" folder with it.
    removePath(QFileInfo(missing).path());
    // Met when the Update's median time is at most 1.2 times the median time of copying only the
    // missing files.
    return {slowdownRow(QStringLiteral("14"), QStringLiteral("Update of 10,000 files, 9,000 there, vs copying the 1,000 missing"),
                        update, copyMissing, 1.2)};
}
