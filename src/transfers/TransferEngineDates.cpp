// Folders keep their times. adb keeps a copied file's time (push always, pull with -a) but
// gives every folder it makes the time of the copy; once a folder's copy has its name, its
// folders take their source's times, deepest first: on the phone in as few shell runs as the
// commands allow (toybox touch), here with utimensat.
#include "transfers/TransferEngine.h"

#include "model/AppModel.h"

#include "bridge/ADB.h"
#include "bridge/StagedCopy.h"
#include "model/LocalStamps.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QFuture<StampedInventory> startLocalFolderStamps(const QString &root)
{
    return QtConcurrent::run([root] { return localStampedInventory(root); });
}

QFuture<std::optional<QString>> startTiming(const QString &root, const QHash<QString, qint64> &folders)
{
    return QtConcurrent::run([root, folders] { return setLocalFolderTimes(root, folders); });
}

} // namespace

QCoro::Task<> TransferEngine::keepFolderTimes(TransferSpec spec, QString destination)
{
    if (spec.kind == TransferJob::Kind::toAndroid) {
        if (!QFileInfo(spec.source).isDir())
            co_return;
        QFuture<StampedInventory> walk = startLocalFolderStamps(spec.source);
        const StampedInventory source = co_await walk;
        // A time not set is no loss of data: the copy stands as it is.
        co_await ADB::shared().runCommands(spec.serial, folderTimesCommands(destination, source.folders));
    } else if (spec.kind == TransferJob::Kind::toMac) {
        if (!QFileInfo(destination).isDir())
            co_return;
        const StampedInventory source = co_await ADB::shared().stampedInventory(spec.serial, spec.source, true);
        QFuture<std::optional<QString>> timing = startTiming(destination, source.folders);
        co_await timing;
    }
}
