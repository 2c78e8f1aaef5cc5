// The photo backup: a scan of DCIM and Pictures against the computer's copies, then one job
// that pulls the new files one at a time outside the transfer queue.
#include "model/AppModel.h"
#include "common/Uptime.h"

#include "bridge/ADB.h"
#include "common/ByteCount.h"
#include "common/Plural.h"
#include "model/BackupDestination.h"
#include "model/KeepBothPlace.h"
#include "model/LiveCopies.h"
#include "model/transfer/BatchTally.h"
#include "model/transfer/DestinationCheck.h"
#include "model/transfer/Naming.h"
#include "model/transfer/TemporaryName.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

bool isFileOfSize(const QString &path, qint64 size)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && info.size() == size;
}

// A file counts as backed up when the computer holds a file of exactly the phone's size under
// its name or, where that name was taken by a different file, under one of the numbered names
// the backup then gives it.
bool alreadyBackedUp(const QString &local, qint64 size)
{
    if (isFileOfSize(local, size))
        return true;
    const QFileInfo info(local);
    const QString name = info.fileName();
    QSet<QString> taken{name};
    for (;;) {
        const QString numbered = uniqueName(name, taken);
        const QString path = QDir(info.path()).filePath(numbered);
        if (!QFileInfo::exists(path))
            return false;
        if (isFileOfSize(path, size))
            return true;
        taken.insert(numbered);
    }
}

// "6 of 7": the files a backup has gone through; a failure is counted apart.
QString backupCount(qsizetype count, qsizetype gone, int failures)
{
    BatchTally tally;
    tally.jobs = int(count);
    tally.finished = int(gone);
    tally.failed = failures;
    return tally.countText();
}

// The identity written in a backup folder's owner file; absent without one.
std::optional<QString> folderOwner(const QString &folder)
{
    QFile file(QDir(folder).filePath(backupOwnerFileName()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Marks the backup folder as the phone `owner`'s, unless it already carries an owner.
void claimFolder(const QString &folder, const QString &owner)
{
    if (owner.isEmpty() || folderOwner(folder))
        return;
    QDir().mkpath(folder);
    QSaveFile file(QDir(folder).filePath(backupOwnerFileName()));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(owner.toUtf8() + '\n');
        file.commit();
    }
}

} // namespace

void AppModel::prepareBackup()
{
    const std::optional<AndroidDevice> device = readyDevice();
    if (!device) {
        setMessage(QStringLiteral("Connect and authorize an Android device first."));
        return;
    }
    if (scanningBackup())
        return;
    setScanningBackup(true);
    launch(scanBackup(*device));
}

QCoro::Task<> AppModel::scanBackup(AndroidDevice device)
{
    QPointer<AppModel> self(this);
    const QString hardwareSerial = co_await ADB::shared().hardwareSerial(device.serial);
    if (!self)
        co_return;
    const QString owner = phoneIdentity(hardwareSerial, device);
    const QString destination = backupDestination(QDir::homePath(), device, owner, folderOwner);
    QList<BackupFile> files;
    int scanned = 0;
    for (const QString &folder : {QStringLiteral("DCIM"), QStringLiteral("Pictures")}) {
        const QList<FileEntry> found =
            co_await ADB::shared().allFiles(device.serial, internalStorage + QLatin1Char('/') + folder);
        if (!self)
            co_return;
        scanned += int(found.size());
        for (const FileEntry &entry : found) {
            const QString relative = backupRelative(entry.path);
            if (!alreadyBackedUp(destination + QLatin1Char('/') + relative, entry.size))
                files.append(BackupFile{entry.path, relative, entry.size});
        }
    }
    if (scanned == 0)
        setMessage(QStringLiteral("No photos or videos found in DCIM or Pictures on this phone."),
                   MessageKind::information);
    else if (files.isEmpty())
        setMessage(QStringLiteral("Everything is already backed up (%1 checked).").arg(countOf(scanned, QStringLiteral("file"), QStringLiteral("files"))),
                   MessageKind::information);
    else
        setBackupPlan(BackupPlan{files, scanned, destination, device.serial, owner});
    setScanningBackup(false);
}

void AppModel::confirmBackup()
{
    const std::optional<BackupPlan> plan = backupPlan();
    if (!plan)
        return;
    setBackupPlan(std::nullopt);
    TransferJob job;
    job.id = QUuid::createUuid();
    job.name = QStringLiteral("Photo backup (%1)").arg(countOf(plan->files.size(), QStringLiteral("file"), QStringLiteral("files")));
    job.kind = TransferJob::Kind::backup;
    job.state = TransferJob::State::running();
    m_engine->insertJob(job);
    const auto token = std::make_shared<CancelToken>();
    m_engine->m_tokens.insert(job.id, token);
    launch(runBackup(job.id, *plan, token));
}

QCoro::Task<std::optional<QString>> AppModel::backUpFile(BackupFile file, QString destination, QString serial,
                                                         CancelTokenPtr token, std::shared_ptr<QString> writing)
{
    // Like every copy: written under a hidden name beside its place and given its name only
    // once whole, never over a file that is already there.
    const QString local = destination + QLatin1Char('/') + file.relative;
    if (const std::optional<QString> outside = destinationOutsideFailure(local, destination))
        co_return outside;
    QDir().mkpath(QFileInfo(local).path());
    const QString temporary = temporaryPath(local, QUuid::createUuid().toString(QUuid::Id128).left(8));
    // Listing the backup folder meanwhile must not sweep the photo being written.
    const LiveCopy live(QString(), temporary);
    std::optional<QString> failure;
    try {
        const QStringList args{QStringLiteral("-s"), serial, QStringLiteral("pull"),
                               QStringLiteral("-a"), file.remote, temporary};
        *writing = temporary;
        const ProcessResult result = co_await ADB::shared().run(args, token);
        writing->clear();
        const QString output = QString(result.output + result.error).replace(temporary, local);
        if (result.status != 0)
            failure = ADB::failureLine(output);
        else
            failure = ADB::errorLine(output);
    } catch (const ADBError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    writing->clear();
    if (!failure && !token->isCancelled()) {
        const PlacedFile placed = placeKeepingBoth(temporary, local);
        if (!placed.failure)
            co_return std::nullopt;
        failure = QStringLiteral("Couldn't save “%1”: %2.").arg(QFileInfo(local).fileName(), *placed.failure);
    }
    QFile::remove(temporary);
    co_return failure ? failure : std::optional<QString>(QStringLiteral("Cancelled"));
}

QCoro::Task<> AppModel::runBackup(QUuid id, BackupPlan plan, CancelTokenPtr token)
{
    QPointer<AppModel> self(this);
    const qsizetype count = plan.files.size();
    int failures = 0;
    claimFolder(plan.destination, plan.owner);

    // The bar and the text move by bytes: a video of nine tenths of the bytes is nine tenths
    // of the bar. The bytes are those of the files gone through, saved or not, and of the one
    // being written, read from its hidden file's size.
    qint64 total = 0;
    for (const BackupFile &file : std::as_const(plan.files))
        total += file.size;
    TransferGauge gauge;
    gauge.setTotal(total);
    qsizetype gone = 0;
    qint64 goneBytes = 0;
    const auto writing = std::make_shared<QString>();
    const auto publish = [&](bool always) {
        const double now = uptime();
        if (!always && !gauge.isDue(now))
            return;
        gauge.markShown(now);
        const double progress = gauge.progress();
        const QString detail = backupCount(count, gone, failures) + QStringLiteral(" \u00B7 ") + gauge.detail(now);
        m_engine->updateJob(id, [progress, &detail](TransferJob &job) {
            job.progress = progress;
            job.detail = detail;
        });
    };
    QTimer poll;
    poll.setInterval(250);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (writing->isEmpty() || gone >= count)
            return;
        const qint64 written = std::min(QFileInfo(*writing).size(), plan.files.at(gone).size);
        gauge.polled(uptime(), goneBytes + written);
        publish(false);
    });
    poll.start();

    for (qsizetype i = 0; i < count; ++i) {
        if (token->isCancelled())
            break;
        const std::optional<QString> failure =
            co_await backUpFile(plan.files.at(i), plan.destination, plan.serial, token, writing);
        if (!self)
            co_return;
        if (failure && !token->isCancelled())
            ++failures;
        gone = i + 1;
        goneBytes += plan.files.at(i).size;
        gauge.polled(uptime(), goneBytes);
        publish(true);
    }
    poll.stop();
    m_engine->m_tokens.remove(id);
    // What the finished row keeps: how many files it went through, and their bytes.
    const QString detail = backupCount(count, gone, failures) + QStringLiteral(" \u00B7 ") + formatByteCount(goneBytes);
    m_engine->updateJob(id, [&detail](TransferJob &job) { job.detail = detail; });
    if (token->isCancelled()) {
        m_engine->updateJob(id, [](TransferJob &job) { job.state = TransferJob::State::cancelled(); });
    } else if (failures > 0) {
        const QString text = countOf(failures, QStringLiteral("file"), QStringLiteral("files")) + QStringLiteral(" failed");
        m_engine->updateJob(id, [&text](TransferJob &job) {
            job.progress = 1.0;
            job.state = TransferJob::State::failed(text);
        });
    } else {
        m_engine->updateJob(id, [](TransferJob &job) {
            job.progress = 1.0;
            job.state = TransferJob::State::done();
        });
        Platform::instance().fileBrowser().reveal({plan.destination});
    }
    m_engine->notifyFinished(int(count) - failures, failures);
}
