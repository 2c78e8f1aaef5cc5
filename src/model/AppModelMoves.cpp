// Copying a pane's selection, moves with their confirmation, and APK installs. A batch goes
// in the order its pane shows the rows, so the transfers run as the user reads them.
#include "model/AppModel.h"

#include "drives/Drives.h"
#include "model/SelectionOrder.h"
#include "model/transfer/TransferPaths.h"
#include "platform/PlatformTexts.h"

namespace {

// The one text both device checks in this file show.
const QString connectFirst = QStringLiteral("Connect and authorize an Android device first.");

} // namespace

void AppModel::sendSelectedToAndroid()
{
    enqueue(inRowOrder(macSelection(), macItems()), TransferJob::Kind::toAndroid, androidPath(), false);
}

void AppModel::getSelectedFromAndroid()
{
    enqueue(inRowOrder(androidSelection(), androidItems()), TransferJob::Kind::toMac, macPath(), false);
}

void AppModel::requestMove(bool toPhone, const std::optional<QStringList> &paths)
{
    const QList<FileEntry> &rows = toPhone ? m_macItems : m_androidItems;
    // Explicit paths are put in row order too, just like the selection.
    const QStringList sources = paths ? inRowOrder(*paths, rows)
                                      : inRowOrder(toPhone ? macSelection() : androidSelection(), rows);
    if (sources.isEmpty())
        return;
    if (!readyDevice()) {
        setMessage(connectFirst);
        return;
    }
    QString destination;
    if (toPhone) {
        for (const QString &source : sources) {
            // One read-only source refuses the whole move; nothing is queued.
            if (Drives::isReadOnly(source)) {
                setMessage(platformText(PlatformText::readOnlyMoveRefused));
                return;
            }
        }
        destination = androidPath();
    } else {
        // A move to the computer is refused when the pane's folder is on a read-only drive.
        if (Drives::isReadOnly(macPath())) {
            setMessage(Drives::explanation(macPath(), drives()));
            return;
        }
        destination = macPath();
    }
    // Only records the request; confirmMove queues it.
    setMoveRequest(MoveRequest{sources, toPhone, destination});
}

void AppModel::confirmMove()
{
    const std::optional<MoveRequest> request = moveRequest();
    if (!request)
        return;
    // The request is cleared before queuing, so a second confirmation finds nothing and does
    // nothing.
    setMoveRequest(std::nullopt);
    // The final true marks the batch as a move, where the plain copies above pass false.
    enqueue(request->paths,
            request->toPhone ? TransferJob::Kind::toAndroid : TransferJob::Kind::toMac,
            request->destDir, true);
}

void AppModel::installAPKs(const QStringList &paths)
{
    const std::optional<AndroidDevice> device = readyDevice();
    if (!device) {
        setMessage(connectFirst);
        return;
    }
    // Each APK becomes its own queued job, so one failed install does not stop the rest.
    for (const QString &path : paths) {
        TransferSpec spec;
        spec.source = path;
        spec.kind = TransferJob::Kind::install;
        spec.serial = device->serial;
        spec.deleteSource = false;
        TransferJob job;
        job.id = QUuid::createUuid();
        job.name = QStringLiteral("Install ") + lastPathComponent(path);
        job.kind = TransferJob::Kind::install;
        job.state = TransferJob::State::queued();
        job.spec = spec;
        m_engine->insertJob(job);
        m_engine->m_queue.append(PendingTransfer{job.id, spec});
    }
    // The worker is started once, after every job is queued.
    m_engine->startWorker();
}

void AppModel::pickAndInstallAPK()
{
    if (!m_apkPicker)
        return;
    const QStringList chosen = m_apkPicker(QStringLiteral("Choose APK files to install on your phone"));
    // A cancelled picker returns an empty list, and nothing is installed.
    if (!chosen.isEmpty())
        installAPKs(chosen);
}
