// Enqueueing copies and moves: the refusals, the destination's names, the one name-clash
// question per batch, Android-safe and numbered names, and the jobs.
#include "transfers/TransferEngine.h"

#include "model/AppModel.h"

#include "bridge/ADB.h"
#include "drives/Drives.h"
#include "model/LocalNameComparison.h"
#include "model/transfer/DestinationComparison.h"
#include "model/transfer/Naming.h"
#include "model/transfer/TransferPaths.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QPointer>

#include <coroutine>
#include <filesystem>
#include <system_error>

namespace {

const QString connectFirst = QStringLiteral("Connect and authorize an Android device first.");
const QString readOnlyMove = QStringLiteral(
    "Files on this drive can't be moved, because the originals can't be removed from a "
    "read-only drive. Use Copy instead.\n\n");

// The coroutines below build their records through these functions, away from g++ 12's
// mishandling of temporaries inside coroutines.
TransferSpec makeSpec(const QString &source, const QString &destDir,
                      const std::optional<QString> &targetName, TransferJob::Kind kind,
                      const QString &serial, bool deleteSource, bool replace, bool update)
{
    return TransferSpec{source, destDir, targetName, kind, serial, deleteSource, replace, update};
}

PendingTransfer makePending(const QUuid &jobID, const TransferSpec &spec)
{
    return PendingTransfer{jobID, spec};
}

// Every entry of a local folder, hidden ones included, into `names`; the system's reason when
// the folder cannot be read.
std::optional<QString> readLocalNames(const QString &dir, QSet<QString> &names)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator entries(fs::path(QFile::encodeName(dir).toStdString()), error);
         !error && entries != fs::directory_iterator(); entries.increment(error))
        names.insert(QFile::decodeName(QByteArray::fromStdString(entries->path().filename().native())));
    if (error)
        return QString::fromStdString(error.message());
    return std::nullopt;
}

QString unreadableNamesText(const QString &dir, const QString &reason)
{
    return QStringLiteral("Couldn't read the names in \u201C%1\u201D: %2.").arg(lastPathComponent(dir), reason);
}

// The folder `dir` as names in it compare, so two spellings of one folder are one.
QString folderKey(TransferJob::Kind kind, const QString &dir, NameComparison comparison)
{
    const QString folder = kind == TransferJob::Kind::toAndroid ? normalizedAndroid(dir) : QDir::cleanPath(dir);
    return comparison.key(folder);
}

} // namespace

NameComparison TransferEngine::destinationComparison(TransferJob::Kind kind, const QString &destDir)
{
    return kind == TransferJob::Kind::toAndroid ? phoneNameComparison(normalizedAndroid(destDir))
                                                : localNameComparison(destDir);
}

void TransferEngine::addPromisedNames(TransferJob::Kind kind, const QString &serial, const QString &destDir,
                                TakenNames &names, const QUuid &except) const
{
    const QString folder = folderKey(kind, destDir, names.comparison());
    for (const TransferJob &job : m_model.m_transfers) {
        if (job.id == except || !job.state.isActive() || !job.spec || job.spec->kind != kind)
            continue;
        if (kind == TransferJob::Kind::toAndroid && job.spec->serial != serial)
            continue;
        if (folderKey(kind, job.spec->destDir, names.comparison()) == folder)
            names.insert(lastPathComponent(destinationPath(*job.spec)));
    }
}

QCoro::Task<std::optional<QString>> TransferEngine::readDestinationNames(TransferJob::Kind kind, QString serial,
                                                                   QString destDir, QSet<QString> *names)
{
    if (kind != TransferJob::Kind::toAndroid)
        co_return readLocalNames(destDir, *names);
    try {
        *names = co_await ADB::shared().namesIn(serial, destDir);
    } catch (const ADBError &error) {
        co_return error.message();
    } catch (const ProcessStartError &error) {
        co_return error.message();
    }
    co_return std::nullopt;
}

QHash<QString, bool> TransferEngine::listedFolders() const
{
    QHash<QString, bool> folders;
    folders.reserve(m_model.m_androidItems.size());
    for (const FileEntry &entry : m_model.m_androidItems)
        folders.insert(entry.path, entry.isDirectory);
    return folders;
}

void TransferEngine::enqueue(const QStringList &paths, TransferJob::Kind kind, const QString &destDir,
                       bool deleteSource)
{
    if (paths.isEmpty())
        return;
    const std::optional<AndroidDevice> device = m_model.readyDevice();
    if (!device) {
        m_model.setMessage(connectFirst);
        return;
    }
    if (kind == TransferJob::Kind::toMac && Drives::isReadOnly(destDir)) {
        m_model.setMessage(Drives::explanation(destDir, m_model.drives()));
        return;
    }
    if (kind == TransferJob::Kind::toAndroid && deleteSource) {
        for (const QString &source : paths) {
            if (Drives::isReadOnly(source)) {
                m_model.setMessage(readOnlyMove + Drives::explanation(source, m_model.drives()));
                return;
            }
        }
    }
    // The serial is taken now, so a change of phone while the question is open does not
    // redirect the batch.
    m_model.launch(enqueueBatch(paths, kind, destDir, deleteSource, device->serial));
}

QCoro::Task<> TransferEngine::enqueueBatch(QStringList paths, TransferJob::Kind kind, QString destDir,
                                     bool deleteSource, QString serial)
{
    // The model may be destroyed while the phone answers or the question is open; nothing
    // of it is touched once it is gone.
    const QPointer<TransferEngine> alive(this);
    const bool toPhone = kind == TransferJob::Kind::toAndroid;
    TakenNames taken(destinationComparison(kind, destDir));
    // The names promised to jobs are read before the folder as well as after it: a job that
    // ends while the folder is read is in one or the other.
    TakenNames promisedBefore(taken.comparison());
    addPromisedNames(kind, serial, destDir, promisedBefore);
    QSet<QString> existing;
    const std::optional<QString> unreadable = co_await readDestinationNames(kind, serial, destDir, &existing);
    if (!alive)
        co_return;
    // A folder whose names are unknown is never taken for an empty one.
    if (unreadable) {
        m_model.setMessage(unreadableNamesText(destDir, *unreadable));
        co_return;
    }
    for (const QString &name : std::as_const(existing))
        taken.insert(name);
    addPromisedNames(kind, serial, destDir, taken);
    for (const QString &name : promisedBefore.names())
        taken.insert(name);

    // What the phone pane lists now spares each pull asking the phone whether it copies a folder.
    const QHash<QString, bool> folders = toPhone ? QHash<QString, bool>() : listedFolders();
    QStringList names;
    for (const QString &path : std::as_const(paths)) {
        const QString own = lastPathComponent(path);
        names.append(toPhone ? androidSafeName(own) : own);
    }

    // The question names what has the name at the destination ("Notes.txt" for notes.txt).
    QStringList clashing;
    for (const QString &name : std::as_const(names)) {
        if (taken.contains(name) && !clashing.contains(taken.spelling(name)))
            clashing.append(taken.spelling(name));
    }
    std::optional<ConflictResolution> resolution;
    if (!clashing.isEmpty()) {
        resolution = co_await askConflict(clashing, toPhone);
        if (!alive || *resolution == ConflictResolution::cancel)
            co_return;
    }

    TakenNames batchNames(taken.comparison());
    QList<TransferJob> batch;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QString name = names.at(i);
        std::optional<QString> targetName;
        if (name != lastPathComponent(paths.at(i)))
            targetName = name;
        bool replace = false;
        bool update = false;
        if (taken.contains(name)) {
            if (resolution == ConflictResolution::skip)
                continue;
            // Two items of one batch never share a destination (a:b.txt and a?b.txt both
            // become a_b.txt): the later one is numbered even without a question or with
            // "replace", so it cannot overwrite what this batch has just copied.
            if (resolution == ConflictResolution::keepBoth || batchNames.contains(name)) {
                name = uniqueName(name, taken);
                targetName = name;
            } else if (resolution == ConflictResolution::update) {
                update = true;
            } else {
                replace = true;
            }
        }
        taken.insert(name);
        batchNames.insert(name);

        TransferSpec spec = makeSpec(paths.at(i), destDir, targetName, kind, serial, deleteSource, replace, update);
        if (const auto listed = folders.constFind(paths.at(i)); listed != folders.cend())
            spec.listedFolder = *listed;
        TransferJob job;
        job.id = QUuid::createUuid();
        job.name = name;
        job.kind = kind;
        job.state = TransferJob::State::queued();
        job.spec = spec;
        batch.append(job);
        m_queue.append(makePending(job.id, spec));
    }
    // One change of the list for the whole batch: a thousand changes, each copying and
    // comparing the growing list, held the window for a noticeable moment.
    if (!batch.isEmpty()) {
        insertJobs(batch);
        startWorker();
    }
}

QCoro::Task<ConflictResolution> TransferEngine::askConflict(QStringList names, bool toPhone)
{
    if (m_conflictContinuation)
        co_return ConflictResolution::cancel;
    connect(&m_model, &AppModel::conflictChanged, this, &TransferEngine::conflictClosed,
            Qt::UniqueConnection);

    // Suspends until answerConflict or conflictClosed resumes it.
    struct Answer
    {
        Answer(TransferEngine *model, const QStringList &names, bool toPhone)
            : model(model), names(names), toPhone(toPhone)
        {
        }
        TransferEngine *model;
        QStringList names;
        bool toPhone;
        ConflictResolution result = ConflictResolution::cancel;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter)
        {
            model->m_conflictContinuation = [this, waiter](ConflictResolution answer) {
                result = answer;
                waiter.resume();
            };
            model->m_model.setConflict(ConflictPrompt{QUuid::createUuid(), names, toPhone});
        }
        ConflictResolution await_resume() const noexcept { return result; }
    };
    // A named awaiter: g++ 12 destroys a temporary that spans a co_await twice.
    Answer answer(this, names, toPhone);
    co_return co_await answer;
}

void TransferEngine::answerConflict(ConflictResolution resolution)
{
    if (!m_conflictContinuation)
        return;
    const auto waiter = std::exchange(m_conflictContinuation, {});
    m_model.setConflict(std::nullopt);
    // Resumed from the event loop, not from inside the caller (a button's click handler).
    QMetaObject::invokeMethod(this, [waiter, resolution] { waiter(resolution); },
                              Qt::QueuedConnection);
}

void TransferEngine::conflictClosed()
{
    if (!m_model.m_conflict && m_conflictContinuation)
        answerConflict(ConflictResolution::cancel);
}
