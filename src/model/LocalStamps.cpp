/*
 * Local side of a merge. localStampedInventory walks a tree into files and folders keyed by paths
 * relative to the root, setLocalFolderTimes restores folder times afterwards, and mergeLocalFiles
 * moves staged files into the destination, replacing a file only while it still matches the stamp
 * the walk recorded. Keys are "" for the root and start with "/" below it, so root + key and
 * staging + key both give full paths.
 */
#include "model/LocalStamps.h"

#include "model/LocalSettle.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

QString fromNative(const fs::path &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

void walk(const fs::path &folder, const QString &relative, StampedInventory &inventory)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::directory_entry &entry = *entries;
        // A child of the root gets "/a", its child "/a/b".
        const QString path = relative + QLatin1Char('/') + fromNative(entry.path().filename());
        struct stat info {};
        // lstat, not the iterator's type: a link is neither folder nor regular file here, so links
        // are neither followed nor listed.
        if (::lstat(entry.path().c_str(), &info) != 0)
            continue; // gone meanwhile
        if (S_ISDIR(info.st_mode)) {
            inventory.folders.insert(path, info.st_mtim.tv_sec);
            walk(entry.path(), path, inventory);
        } else if (S_ISREG(info.st_mode)) {
            inventory.files.insert(path, FileStamp{qint64(info.st_size), qint64(info.st_mtim.tv_sec)});
        }
    }
    // An iteration error ends this folder only; entries read before it stay, and the inventory is
    // later marked incomplete.
    if (error)
        inventory.unreadable.append(fromNative(folder));
}

} // namespace

StampedInventory localStampedInventory(const QString &root)
{
    StampedInventory inventory;
    struct stat info {};
    if (::stat(native(root).constData(), &info) != 0) {
        // A missing root gives an empty, complete inventory; any other stat failure, such as
        // EACCES, marks the root as existing but unreadable.
        inventory.exists = errno != ENOENT;
        inventory.complete = !inventory.exists;
        if (inventory.exists)
            inventory.unreadable.append(root);
        return inventory;
    }
    // stat follows a link at the root; a root that is neither file nor folder leaves both maps
    // empty.
    if (S_ISREG(info.st_mode)) {
        inventory.files.insert(QString(), FileStamp{qint64(info.st_size), qint64(info.st_mtim.tv_sec)});
    } else if (S_ISDIR(info.st_mode)) {
        inventory.folders.insert(QString(), info.st_mtim.tv_sec);
        walk(fs::path(native(root).toStdString()), QString(), inventory);
    }
    inventory.complete = inventory.unreadable.isEmpty();
    return inventory;
}

std::optional<QString> setLocalFolderTimes(const QString &root, const QHash<QString, qint64> &folders)
{
    QStringList keys = folders.keys();
    // Deeper paths have more slashes; a folder's own time is set after everything inside it.
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        // "/a/b" (two slashes) sorts before "/a" (one), and the root "" (none) comes last.
        return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
    });
    std::optional<QString> failure;
    for (const QString &key : std::as_const(keys)) {
        // The access time is left as it is (UTIME_OMIT) and the modification time set to whole
        // seconds; a link gets its own times, not its target's.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {folders.value(key), 0}};
        // The loop goes on after a failure; only the first reason is kept.
        if (::utimensat(AT_FDCWD, native(root + key).constData(), times, AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOENT
            && !failure)
            failure = QString::fromLocal8Bit(std::strerror(errno));
    }
    return failure;
}

MergeOutcome mergeLocalFiles(const QString &staging, const QString &destination, const QStringList &keys,
                             const QHash<QString, FileStamp> &replaced)
{
    MergeOutcome outcome;
    for (const QString &key : keys) {
        const QString target = destination + key;
        const QString staged = staging + key;
        std::error_code error;
        fs::create_directories(fs::path(native(target).toStdString()).parent_path(), error);
        if (error) {
            outcome.failure = QString::fromStdString(error.message());
            break;
        }
        // Starting at EEXIST makes a replaced key whose file changed since the walk count as
        // taken: its staged copy is discarded and the key listed as kept.
        int moved = EEXIST;
        struct stat there {};
        const auto walked = replaced.constFind(key);
        if (walked != replaced.cend() && ::lstat(native(target).constData(), &there) == 0) {
            // Still the file the walk compared: it is replaced, as the rule decided.
            if (S_ISREG(there.st_mode) && qint64(there.st_size) == walked->size
                && qint64(there.st_mtim.tv_sec) == walked->modified)
                moved = ::rename(native(staged).constData(), native(target).constData()) == 0 ? 0 : errno;
        } else {
            // A name the walk found free (or whose file has gone since) is taken only if free.
            moved = renameLocalNoReplace(staged, target);
        }
        // EEXIST, from a stale stamp or a name taken meanwhile, leaves the destination's file
        // untouched.
        if (moved == EEXIST) {
            discardLocal(staged);
            outcome.kept << key;
        } else if (moved != 0) {
            outcome.failure = QString::fromLocal8Bit(std::strerror(moved));
            break;
        }
    }
    return outcome;
}
