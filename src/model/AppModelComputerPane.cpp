/*
 * Backs the computer pane: listing its current folder, opening an item, and creating, renaming and
 * trashing items in it. Every action that changes the folder ends in reloadMac, which clears the
 * pane's error, reads the listing, hands the listing's hidden temporaries to the engine's sweep,
 * sorts the rows and clears the selection. A name refusal or a read-only drive stops an action
 * before it touches the disk. A failure on disk only sets a message, and the folder is still
 * reloaded, so the pane shows what is really there.
 */
#include "model/AppModel.h"

#include "bridge/Listing.h"
#include "drives/Drives.h"
#include "model/LocalErrorText.h"
#include "model/LocalListing.h"
#include "model/LocalSettle.h"
#include "model/TypedName.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

void AppModel::reloadMac()
{
    setMacError(std::nullopt);
    LocalListing listing = LocalListing::read(m_macPath, m_showHidden);
    // The empty serial names this computer's side, as it does for LiveCopies elsewhere in the
    // model.
    m_engine->sweepLeftovers(QString(), listing.temporaries);
    // Even after a read error the rows are still sorted and set below, so the error and the rows
    // change together. Permission errors get the Full Disk Access explanation instead of the errno
    // text.
    if (listing.error != 0) {
        setMacError(isPermissionError(listing.error)
                        ? fullDiskAccessExplanation()
                        : localErrorText(QStringLiteral("open"), m_macPath, listing.error));
    }
    sortEntries(listing.rows);
    setMacItems(listing.rows);
    // Rows may have changed or gone, so no earlier selection is kept.
    setMacSelection({});
}

void AppModel::openMac(const QString &path)
{
    struct stat info {};
    // A path that can no longer be read is ignored without a message.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode)) {
        setMacPath(path);
        reloadMac();
        return;
    }
    // Whether an application really started is not checked.
    Platform::instance().launcher().open(QUrl::fromLocalFile(path));
}

void AppModel::newMacFolder(const QString &name)
{
    if (const std::optional<QString> refusal = typedNameRefusal(name)) {
        setMessage(refusal);
        return;
    }
    if (Drives::isReadOnly(m_macPath)) {
        setMessage(Drives::explanation(m_macPath, m_drives));
        return;
    }
    const QString folder = QDir(m_macPath).filePath(name);
    // The mode is reduced by the process umask; errno is read right after the failed call, before
    // anything else can change it.
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0)
        setMessage(localErrorText(QStringLiteral("create"), folder, errno));
    reloadMac();
}

void AppModel::renameMac(const QString &path, const QString &newName)
{
    if (const std::optional<QString> refusal = typedNameRefusal(newName)) {
        setMessage(refusal);
        return;
    }
    // The target stays in the item's own folder; only the last component is replaced.
    const QString target = QDir(QFileInfo(path).path()).filePath(newName);
    // Renaming never replaces an item that already has the new name.
    const int result = renameLocalNoReplace(path, target);
    // The result is an errno-style code, and 0 means success.
    if (result != 0)
        setMessage(localErrorText(QStringLiteral("rename"), path, result));
    reloadMac();
}

void AppModel::trashMac(const QStringList &paths)
{
    // Every item is tried; after several failures the notice is the last one.
    for (const QString &path : paths) {
        // Each failure replaces the previous message.
        if (const std::optional<QString> failure = Platform::instance().trash().moveToTrash(path))
            setMessage(failure);
    }
    reloadMac();
}

void AppModel::openFullDiskAccessSettings()
{
    Platform::instance().accessSettings().openFullDiskAccessSettings(m_macPath);
}
