// Drag and drop: the payloads of rows, the pull of a phone item for a drag out of the
// window, and the drops on a pane or on a row.
#include "model/AppModel.h"

#include "bridge/ADB.h"
#include "bridge/ADBError.h"
#include "bridge/FileInventory.h"
#include "model/DragFolder.h"
#include "model/LiveCopies.h"
#include "model/DragPayload.h"
#include "model/PhoneDragData.h"
#include "bridge/ProcessStartError.h"
#include "model/StopHandle.h"
#include "model/TransferCopy.h"
#include "model/transfer/TemporaryName.h"
#include "model/transfer/TransferPaths.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

// Gives other applications a file URL for the dragged entry alone. The model's own payload carries
// the computer side and the paths that draggedPaths takes from the entry, the selection and the
// pane's rows. The QMimeData is returned newly allocated for the drag to own.
QMimeData *AppModel::macProvider(const FileEntry &entry, const QSet<QString> &selection) const
{
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(entry.path)});
    data->setData(QLatin1String(dragPathsMimeType),
                  DroppedPaths{DragSide::mac, draggedPaths(entry, selection, m_macItems)}.toJson());
    return data;
}

QMimeData *AppModel::androidProvider(const FileEntry &entry, const QSet<QString> &selection)
{
    // The guarded pointer lets the drag data tell whether the model is gone before it uses it.
    auto *data = new PhoneDragData(QPointer<AppModel>(this), entry.path);
    data->setData(QLatin1String(dragPathsMimeType),
                  DroppedPaths{DragSide::android, draggedPaths(entry, selection, m_androidItems)}.toJson());
    return data;
}

// Copies one phone item into a new folder of its own under the drag folder and returns the item's
// local path. Every failure is first written on the job's row and then thrown as an ADBError.
QCoro::Task<QString> AppModel::pullForDrag(QString remote)
{
    const std::optional<AndroidDevice> device = readyDevice();
    if (!device)
        throw ADBError::failed(QStringLiteral("No device connected"));
    QPointer<AppModel> self(this);
    const QString name = lastPathComponent(remote);
    TransferJob job;
    job.id = QUuid::createUuid();
    job.name = name;
    job.kind = TransferJob::Kind::toMac;
    // The row exists and shows as running before any check below, so each early failure can be
    // recorded on it.
    m_engine->insertJob(job);
    const QUuid id = job.id;
    m_engine->updateJob(id, [](TransferJob &row) { row.state = TransferJob::State::running(); });

    const PrivateFolder dragFolder = DragFolder::prepare();
    if (!dragFolder.usable()) {
        const QString reason = dragFolder.problem;
        m_engine->updateJob(id, [&reason](TransferJob &row) { row.state = TransferJob::State::failed(reason); });
        throw ADBError::failed(reason);
    }
    // Each drag gets its own UUID-named subfolder, so two drags of items with the same name never
    // meet.
    const QString folder = QDir(dragFolder.path).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkdir(folder)) {
        const QString reason = QStringLiteral("Could not create the folder “%1”.").arg(folder);
        m_engine->updateJob(id, [&reason](TransferJob &row) { row.state = TransferJob::State::failed(reason); });
        throw ADBError::failed(reason);
    }
    // The pull takes the queued pulls' path: written under a hidden name, checked (adb's
    // error lines, phone folders it could not read), and only then given its name.
    TransferSpec spec;
    spec.source = remote;
    spec.destDir = folder;
    spec.kind = TransferJob::Kind::toMac;
    spec.serial = device->serial;
    const QHash<QString, bool> folders = m_engine->listedFolders();
    // A listed-folder flag is set only when the engine has one for this exact remote path.
    if (const auto listed = folders.constFind(remote); listed != folders.cend())
        spec.listedFolder = *listed;
    const QString temporary =
        temporaryPath(destinationPath(spec), QUuid::createUuid().toString(QUuid::Id128).left(8));
    const auto token = std::make_shared<CancelToken>();
    // Registering the token lets the job be cancelled like a queued one; it is removed again once
    // the copy ends.
    m_engine->m_tokens.insert(id, token);
    const LiveCopy live(QString(), temporary);

    const auto monitorStop = std::make_shared<StopHandle>();
    // The watcher runs beside the copy and ends through monitorStop once the copy returns.
    launch(m_engine->watchPull(id, device->serial, remote, spec.listedFolder, temporary, monitorStop));
    const CopyRun run = [this, id, token](QStringList args, ChildStreams streams) {
        return m_engine->runCopy(id, args, token, std::move(streams));
    };

    std::optional<QString> failure;
    try {
        failure = co_await copyToTemporary(spec, temporary, token, run, monitorStop,
                                           std::make_shared<FileInventory>());
        if (!failure) {
            // The drag's folder is new and its own, so nothing else can hold the name.
            const SettleOutcome settled = co_await settleOnComputer(spec, temporary);
            if (settled.kind == SettleOutcome::Kind::failed)
                failure = settled.message;
            else if (settled.kind == SettleOutcome::Kind::nameTaken)
                failure = QStringLiteral("Couldn't save “%1”: File exists.")
                              .arg(lastPathComponent(destinationPath(spec)));
        }
    } catch (const ADBError &error) {
        failure = error.message();
    } catch (const ProcessStartError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The watcher is stopped before the model check, so it ends even when the model is gone.
    monitorStop->stop();
    if (!self)
        throw ADBError::failed(QStringLiteral("App closed"));
    m_engine->m_tokens.remove(id);
    m_engine->m_gauges.remove(id);
    if (failure) {
        // The token decides whether the row ends cancelled or failed.
        const bool cancelled = token->isCancelled();
        m_engine->updateJob(id, [&failure, cancelled](TransferJob &row) {
            row.detail.clear();
            row.indeterminate = false;
            row.state = cancelled ? TransferJob::State::cancelled() : TransferJob::State::failed(*failure);
        });
        // What was written is discarded before the failure is rethrown to the drag.
        co_await discardCopy(spec, temporary, cancelled);
        throw ADBError::failed(*failure);
    }
    m_engine->updateJob(id, [](TransferJob &row) {
        row.detail.clear();
        row.indeterminate = false;
        row.progress = 1.0;
        row.state = TransferJob::State::done();
    });
    co_return destinationPath(spec);
}

// Returns false only for missing data, or for data with no model payload that is not a URL drop on
// the phone pane. It returns true once the drop is taken, even if every path is then filtered out.
bool AppModel::handleDrop(const QMimeData *data, DragSide side)
{
    if (!data)
        return false;
    const bool hasPaths = data->hasFormat(QLatin1String(dragPathsMimeType));
    if (!hasPaths && !(side == DragSide::android && data->hasUrls()))
        return false;
    QStringList paths;
    for (const DroppedPaths &item : droppedItems(data)) {
        // A drag onto its own pane does nothing.
        if (!item.side || *item.side != side)
            paths += item.paths;
    }
    // A path dragged twice is copied once.
    paths = withoutDuplicates(paths);
    if (paths.isEmpty())
        return true;
    if (side == DragSide::android)
        routeToAndroid(paths, std::nullopt);
    else
        enqueue(paths, TransferJob::Kind::toMac, macPath(), false);
    return true;
}

void AppModel::handleRowDrop(const QMimeData *data, const FileEntry &entry, DragSide side)
{
    handleRowDrop(droppedItems(data), entry, side);
}

void AppModel::handleRowDrop(const QList<DroppedPaths> &items, const FileEntry &entry, DragSide side)
{
    QStringList paths;
    for (const DroppedPaths &item : items) {
        // A phone row takes items from the computer or from other applications; a computer row
        // takes only phone items, so a URL dropped from elsewhere onto a computer row is ignored.
        const bool accepted = side == DragSide::android
            ? (!item.side || *item.side == DragSide::mac)
            : (item.side && *item.side == DragSide::android);
        if (accepted)
            paths += item.paths;
    }
    paths = withoutDuplicates(paths);
    if (paths.isEmpty())
        return;
    if (side == DragSide::android) {
        // A folder row is the destination; a file row falls back to the pane's folder.
        routeToAndroid(paths, entry.isDirectory ? std::optional<QString>(entry.path) : std::nullopt);
        return;
    }
    enqueue(paths, TransferJob::Kind::toMac, entry.isDirectory ? entry.path : macPath(), false);
}

void AppModel::routeToAndroid(const QStringList &paths, const std::optional<QString> &dest)
{
    QStringList apks;
    QStringList others;
    for (const QString &path : paths) {
        // The suffix test ignores case, so "App.APK" is installed. One drop can both install APKs
        // and copy the other paths.
        if (path.toLower().endsWith(QLatin1String(".apk")))
            apks.append(path);
        else
            others.append(path);
    }
    if (!apks.isEmpty())
        installAPKs(apks);
    if (!others.isEmpty())
        enqueue(others, TransferJob::Kind::toAndroid, dest.value_or(androidPath()), false);
}
