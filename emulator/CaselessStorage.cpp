// Mounts a FUSE file system over a folder so that the names inside it match without regard to
// case, as on a phone's shared storage. mount opens the folder as an O_PATH descriptor, mounts
// /dev/fuse over it with mount(2), then forks a child that runs libfuse's multithreaded loop on
// the open device. Every operation works relative to that descriptor, which still reaches the
// files under the mount. A path is tried first as spelled, then resolved name by name through a
// cache of folded names per folder, kept in Volume under its mutex. Creates, removes and renames
// update that cache; the destructor detaches the mount and kills the child.
#define FUSE_USE_VERSION 31

#include "CaselessStorage.h"

#include "CaselessNames.h"

#include <QFile>

#include <fuse.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace {

// The names of one folder by their folded key, valid while the folder's times, size and link
// count stay as they were when it was read. Changes made through this file system update it
// in place, so that a folder that fills with thousands of files is read once.
struct FolderNames {
    // The folder's status when byKey was filled; if any of these four differs, the folder may have
    // changed without this file system.
    timespec modified{};
    timespec changed{};
    off_t size = 0;
    nlink_t links = 0;
    // Folded key to the name as stored; when two stored names fold alike, try_emplace keeps the
    // one read first.
    std::unordered_map<std::string, std::string> byKey;

    bool matches(const struct stat &st) const
    {
        // All four must be equal, nanoseconds included, for the cached names to count as current.
        return st.st_mtim.tv_sec == modified.tv_sec && st.st_mtim.tv_nsec == modified.tv_nsec
            && st.st_ctim.tv_sec == changed.tv_sec && st.st_ctim.tv_nsec == changed.tv_nsec && st.st_size == size
            && st.st_nlink == links;
    }
    void stamp(const struct stat &st)
    {
        modified = st.st_mtim;
        changed = st.st_ctim;
        size = st.st_size;
        links = st.st_nlink;
    }
};

struct Volume {
    // Stays -1 until serve stores the descriptor of the folder under the mount.
    int folder = -1; // the storage folder under the mount
    std::mutex mutex;
    // Keyed by device and inode, so a folder keeps its cache when renamed and two folders never
    // share one.
    std::map<std::pair<dev_t, ino_t>, FolderNames> folders;
};

Volume &volume()
{
    // private_data is the Volume that serve passes to fuse_new and init hands back.
    return *static_cast<Volume *>(fuse_get_context()->private_data);
}

// A FUSE path ("/a/b") as a path relative to the storage folder.
std::string relative(const char *path)
{
    // "/" becomes "." and "/a/b" becomes "a/b"; path must begin with '/'.
    return path[1] == '\0' ? std::string(".") : std::string(path + 1);
}

std::string joined(const std::string &parent, const std::string &name)
{
    return parent == "." ? name : parent + '/' + name;
}

bool exists(const std::string &rel)
{
    struct stat st;
    // AT_SYMLINK_NOFOLLOW makes a symbolic link count as existing even when its target is missing.
    return fstatat(volume().folder, rel.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The existing name in folder parent that name stands for, if any.
bool caselessMatch(const std::string &parent, const std::string &name, std::string &actual)
{
    Volume &v = volume();
    // The folder is opened once, so the status used for the stamp and the listing read through
    // fdopendir come from the same folder.
    const int fd = openat(v.folder, parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    // The lock is held while the folder is read, so concurrent threads of fuse_loop_mt cannot fill
    // the same entry at once.
    std::lock_guard lock(v.mutex);
    // operator[] creates an entry with a zero stamp, which a real folder's status does not match,
    // so a new entry is filled on its first use.
    FolderNames &names = v.folders[{st.st_dev, st.st_ino}];
    if (!names.matches(st)) {
        names.byKey.clear();
        names.stamp(st);
        // fdopendir takes over fd and closedir closes it; on every other path fd is closed
        // directly.
        if (DIR *dir = fdopendir(fd)) {
            while (const dirent *entry = readdir(dir)) {
                const std::string_view entryName(entry->d_name);
                if (entryName != "." && entryName != "..")
                    names.byKey.try_emplace(foldedName(entryName), entryName);
            }
            closedir(dir);
        } else
            close(fd);
    } else
        close(fd);
    const auto found = names.byKey.find(foldedName(name));
    if (found == names.byKey.end())
        return false;
    actual = found->second;
    return true;
}

// A folder's status just before a change made through this file system.
struct stat folderStatus(const std::string &parent)
{
    // Zero-filled when fstatat fails; that fails to match any filled cache entry, so noteChange
    // then drops the folder's names.
    struct stat st{};
    fstatat(volume().folder, parent.c_str(), &st, 0);
    return st;
}

// Records a name that appeared in (added) or left (!added) folder parent through this file
// system, when the folder's names are known and were current just before the change (before):
// a name a test wrote into the folder directly in the meantime is not lost, the names are read
// again when next needed.
void noteChange(const std::string &parent, const std::string &name, bool added, const struct stat &before)
{
    Volume &v = volume();
    struct stat st;
    // The status after the change is what the cache is stamped with at the end.
    if (fstatat(v.folder, parent.c_str(), &st, 0) != 0)
        return;
    std::lock_guard lock(v.mutex);
    const auto known = v.folders.find({st.st_dev, st.st_ino});
    // A folder with no cached names has nothing to update; it is read at its next lookup.
    if (known == v.folders.end())
        return;
    FolderNames &names = known->second;
    // If the status before the change differs from the stamp, something else changed the folder
    // first, so its names are dropped and read again.
    if (!names.matches(before)) {
        v.folders.erase(known);
        return;
    }
    const std::string key = foldedName(name);
    // Adding overwrites the key, so a new spelling replaces the old one; removing erases only when
    // the stored spelling is the removed name.
    if (added)
        names.byKey[key] = name;
    else if (const auto entry = names.byKey.find(key); entry != names.byKey.end() && entry->second == name)
        names.byKey.erase(entry);
    names.stamp(st);
}

std::pair<std::string, std::string> split(const std::string &rel)
{
    // "a/b/c" splits into {"a/b", "c"} and "c" into {".", "c"}.
    const size_t slash = rel.rfind('/');
    if (slash == std::string::npos)
        return {".", rel};
    return {rel.substr(0, slash), rel.substr(slash + 1)};
}

// The entry a path names, each of its names compared without case.
int resolveExisting(const char *path, std::string &rel)
{
    rel = relative(path);
    // The exact spelling is tried first, so a correctly spelled path never touches the cache.
    if (rel == "." || exists(rel))
        return 0;
    std::string resolved = ".";
    size_t start = 0;
    // For "a/B", the first pass takes "a" and sets start to 2; the second takes "B" up to the end
    // and sets start to 4, which ends the loop.
    while (start <= rel.size()) {
        const size_t end = std::min(rel.find('/', start), rel.size());
        const std::string name = rel.substr(start, end - start);
        start = end + 1;
        std::string actual;
        if (exists(joined(resolved, name)))
            resolved = joined(resolved, name);
        else if (caselessMatch(resolved, name, actual))
            resolved = joined(resolved, actual);
        else
            return -ENOENT;
    }
    // rel now holds the stored spelling of every name along the path.
    rel = resolved;
    return 0;
}

// The entry a path names, or the name to create when there is none; a name FAT cannot hold
// is refused.
int resolveNew(const char *path, std::string &rel)
{
    // An entry of any spelling wins, so creating "notes.txt" beside "Notes.txt" opens the existing
    // "Notes.txt".
    if (resolveExisting(path, rel) == 0)
        return 0;
    const auto [parentPath, name] = split(relative(path));
    std::string parent = ".";
    if (parentPath != ".") {
        // The parent must exist under some spelling; otherwise its resolve error, -ENOENT, is
        // returned.
        if (const int error = resolveExisting(('/' + parentPath).c_str(), parent))
            return error;
    }
    // Only the new last name is checked; names that already exist are never refused.
    if (isRefusedName(name))
        return -EINVAL;
    // The parent keeps its stored spelling and the new name keeps the spelling asked for.
    rel = joined(parent, name);
    return 0;
}

int result(int status)
{
    // Maps a -1 return from a system call to the negated errno FUSE expects, and success to 0.
    return status < 0 ? -errno : 0;
}

int fileHandle(const fuse_file_info *fi)
{
    return int(fi->fh);
}

void *init(fuse_conn_info *, fuse_config *config)
{
    // Every name is asked again each time: the same file answers to several spellings, and
    // tests change the folder behind the file system's back. Each such lookup brings the
    // entry's attributes along; kept, they spare a second request for every stat that follows.
    config->use_ino = 1;
    config->entry_timeout = 0;
    config->negative_timeout = 0;
    config->attr_timeout = 1;
    config->hard_remove = 1;
    config->nullpath_ok = 1;
    return fuse_get_context()->private_data;
}

int getattr(const char *path, struct stat *st, fuse_file_info *fi)
{
    // With an open handle the descriptor answers, whatever its path has become.
    if (fi)
        return result(fstat(fileHandle(fi), st));
    // The exact spelling is tried before the caseless resolve.
    if (fstatat(volume().folder, relative(path).c_str(), st, AT_SYMLINK_NOFOLLOW) == 0)
        return 0;
    std::string rel;
    if (const int error = resolveExisting(path, rel))
        return error;
    return result(fstatat(volume().folder, rel.c_str(), st, AT_SYMLINK_NOFOLLOW));
}

int readLink(const char *path, char *buffer, size_t size)
{
    std::string rel;
    if (const int error = resolveExisting(path, rel))
        return error;
    // size - 1 leaves room for the terminator; a longer target is cut to fit the buffer.
    const ssize_t n = readlinkat(volume().folder, rel.c_str(), buffer, size - 1);
    if (n < 0)
        return -errno;
    buffer[n] = '\0';
    return 0;
}

// Runs a call that creates an entry at path's resolved place and records the new name.
template<typename Create>
int createEntry(const char *path, Create create)
{
    std::string rel;
    if (const int error = resolveNew(path, rel))
        return error;
    const auto [parent, name] = split(rel);
    // The folder's status is taken before the change, for noteChange to compare with the cache.
    const struct stat before = folderStatus(parent);
    // create returns 0, or the new descriptor for openat; createFile uses that value as its file
    // handle.
    const int status = create(rel);
    if (status < 0)
        return -errno;
    noteChange(parent, name, true, before);
    return status;
}

int makeNode(const char *path, mode_t mode, dev_t device)
{
    return createEntry(path, [&](const std::string &rel) { return mknodat(volume().folder, rel.c_str(), mode, device); });
}

int makeFolder(const char *path, mode_t mode)
{
    return createEntry(path, [&](const std::string &rel) { return mkdirat(volume().folder, rel.c_str(), mode); });
}

int makeLink(const char *target, const char *path)
{
    return createEntry(path, [&](const std::string &rel) { return symlinkat(target, volume().folder, rel.c_str()); });
}

// The existing entry is resolved without case; the new name goes through createEntry and is
// recorded in the cache.
int makeHardLink(const char *from, const char *to)
{
    std::string source;
    if (const int error = resolveExisting(from, source))
        return error;
    return createEntry(to, [&](const std::string &rel) {
        return linkat(volume().folder, source.c_str(), volume().folder, rel.c_str(), 0);
    });
}

int removeEntry(const char *path, int flags)
{
    std::string rel;
    if (const int error = resolveExisting(path, rel))
        return error;
    const auto [parent, name] = split(rel);
    // The status before the unlink lets noteChange tell whether the cache was current.
    const struct stat before = folderStatus(parent);
    if (unlinkat(volume().folder, rel.c_str(), flags) != 0)
        return -errno;
    noteChange(parent, name, false, before);
    return 0;
}

int removeFile(const char *path)
{
    return removeEntry(path, 0);
}

int removeFolder(const char *path)
{
    return removeEntry(path, AT_REMOVEDIR);
}

int renameEntry(const char *from, const char *to, unsigned int flags)
{
    std::string source;
    if (const int error = resolveExisting(from, source))
        return error;
    std::string target;
    if (const int error = resolveNew(to, target))
        return error;
    // A new spelling of the same name renames the entry to it (as FAT and casefolded
    // storage do), rather than onto itself.
    if (target == source) {
        const auto [parent, name] = split(source);
        const std::string spelled = split(relative(to)).second;
        if (isRefusedName(spelled))
            return -EINVAL;
        target = joined(parent, spelled);
    }
    const auto [oldParent, oldName] = split(source);
    const auto [newParent, newName] = split(target);
    const struct stat oldBefore = folderStatus(oldParent);
    // Within one folder both sides share one status taken before the rename.
    const struct stat newBefore = oldParent == newParent ? oldBefore : folderStatus(newParent);
    // flags are passed through to renameat2 unchanged.
    if (renameat2(volume().folder, source.c_str(), volume().folder, target.c_str(), flags) != 0)
        return -errno;
    noteChange(oldParent, oldName, false, oldBefore);
    // Within one folder the first note has brought its names up to date.
    noteChange(newParent, newName, true, oldParent == newParent ? folderStatus(newParent) : newBefore);
    return 0;
}

int changeMode(const char *path, mode_t mode, fuse_file_info *fi)
{
    if (fi)
        return result(fchmod(fileHandle(fi), mode));
    std::string rel;
    if (const int error = resolveExisting(path, rel))
        return error;
    return result(fchmodat(volume().folder, rel.c_str(), mode, 0));
}

int changeOwner(const char *path, uid_t uid, gid_t gid, fuse_file_info *fi)
{
    if (fi)
        return result(fchown(fileHandle(fi), uid, gid));
    std::string rel;
    if (const int error = resolveExisting(path, rel))
        return error;
    return result(fchownat(volume().folder, rel.c_str(), uid, gid, AT_SYMLINK_NOFOLLOW));
}

int truncateFile(const char *path, off_t size, fuse_file_info *fi)
{
    if (fi)
        return result(ftruncate(fileHandle(fi), size));
    std::string rel;
    if (const int error = resolveExisting(path, rel))
        return error;
    // Truncating by path needs a descriptor, so the file is opened for writing only for this call.
    const int fd = openat(volume().folder, rel.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    const int status = result(ftruncate(fd, size));
    close(fd);
    return status;
}

int setTimes(const char *path, const timespec times[2], fuse_file_info *fi)
{
    if (fi)
        return result(futimens(fileHandle(fi), times));
    std::string rel;
    if (const int error = resolveExisting(path, rel))
        return error;
    return result(utimensat(volume().folder, rel.c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int openFile(const char *path, fuse_file_info *fi)
{
    std::string rel;
    if (const int error = resolveExisting(path, rel))
        return error;
    // The caller's open flags are passed through, with close-on-exec added.
    const int fd = openat(volume().folder, rel.c_str(), fi->flags | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    fi->fh = uint64_t(fd);
    return 0;
}

int createFile(const char *path, mode_t mode, fuse_file_info *fi)
{
    // createEntry returns openat's descriptor on success and a negated errno on failure.
    const int fd = createEntry(path, [&](const std::string &rel) {
        return openat(volume().folder, rel.c_str(), fi->flags | O_CLOEXEC, mode);
    });
    if (fd < 0)
        return fd;
    fi->fh = uint64_t(fd);
    return 0;
}

int readFile(const char *, char *buffer, size_t size, off_t offset, fuse_file_info *fi)
{
    const ssize_t n = pread(fileHandle(fi), buffer, size, offset);
    return n < 0 ? -errno : int(n);
}

int writeFile(const char *, const char *buffer, size_t size, off_t offset, fuse_file_info *fi)
{
    const ssize_t n = pwrite(fileHandle(fi), buffer, size, offset);
    return n < 0 ? -errno : int(n);
}

int fileSystemStatus(const char *, struct statvfs *st)
{
    return result(fstatvfs(volume().folder, st));
}

int releaseFile(const char *, fuse_file_info *fi)
{
    close(fileHandle(fi));
    return 0;
}

int syncFile(const char *, int dataOnly, fuse_file_info *fi)
{
    return result(dataOnly ? fdatasync(fileHandle(fi)) : fsync(fileHandle(fi)));
}

int allocate(const char *, int mode, off_t offset, off_t length, fuse_file_info *fi)
{
    return result(fallocate(fileHandle(fi), mode, offset, length));
}

off_t seek(const char *, off_t offset, int whence, fuse_file_info *fi)
{
    const off_t position = lseek(fileHandle(fi), offset, whence);
    return position < 0 ? -errno : position;
}

int openFolder(const char *path, fuse_file_info *fi)
{
    std::string rel;
    if (const int error = resolveExisting(path, rel))
        return error;
    const int fd = openat(volume().folder, rel.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    fi->fh = uint64_t(fd);
    return 0;
}

int readFolder(const char *, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *fi, fuse_readdir_flags)
{
    // A duplicate is opened as the stream, so closedir does not close the handle kept in fi.
    const int fd = dup(fileHandle(fi));
    if (fd < 0)
        return -errno;
    DIR *dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return -errno;
    }
    // Each call lists the folder from its start and ignores the offset; fill is given offset 0,
    // and a nonzero return means its buffer is full.
    rewinddir(dir);
    while (const dirent *entry = readdir(dir)) {
        struct stat st{};
        st.st_ino = entry->d_ino;
        // Only the inode and the type bits that DTTOIF derives from d_type are filled in.
        st.st_mode = mode_t(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, 0, fuse_fill_dir_flags(0)))
            break;
    }
    closedir(dir);
    return 0;
}

int releaseFolder(const char *, fuse_file_info *fi)
{
    close(fileHandle(fi));
    return 0;
}

int checkAccess(const char *path, int mask)
{
    std::string rel;
    if (const int error = resolveExisting(path, rel))
        return error;
    return result(faccessat(volume().folder, rel.c_str(), mask, AT_SYMLINK_NOFOLLOW));
}

fuse_operations operations()
{
    fuse_operations ops{};
    ops.init = init;
    ops.getattr = getattr;
    ops.readlink = readLink;
    ops.mknod = makeNode;
    ops.mkdir = makeFolder;
    ops.symlink = makeLink;
    ops.link = makeHardLink;
    ops.unlink = removeFile;
    ops.rmdir = removeFolder;
    ops.rename = renameEntry;
    ops.chmod = changeMode;
    ops.chown = changeOwner;
    ops.truncate = truncateFile;
    ops.utimens = setTimes;
    ops.open = openFile;
    ops.create = createFile;
    ops.read = readFile;
    ops.write = writeFile;
    ops.statfs = fileSystemStatus;
    ops.release = releaseFile;
    ops.fsync = syncFile;
    ops.fallocate = allocate;
    ops.lseek = seek;
    ops.opendir = openFolder;
    ops.readdir = readFolder;
    ops.releasedir = releaseFolder;
    ops.access = checkAccess;
    return ops;
}

// The child that serves the mounted file system until the phone ends.
[[noreturn]] void serve(int folder, int device)
{
    // The child is killed if the process that started it dies.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // These signals get their default action, so they end the child instead of running handlers
    // kept from the parent.
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        signal(sig, SIG_DFL);
    // Static, so the Volume given to libfuse as private data lives as long as the process.
    static Volume state;
    state.folder = folder;
    const fuse_operations ops = operations();
    char program[] = "phone-emulator";
    char *argv[] = {program, nullptr};
    fuse_args args = FUSE_ARGS_INIT(1, argv);
    fuse *fs = fuse_new(&args, &ops, sizeof ops, &state);
    // A mount point of the form "/dev/fd/N" makes libfuse use the already-mounted, open device
    // instead of mounting itself.
    const std::string mounted = "/dev/fd/" + std::to_string(device);
    if (!fs || fuse_mount(fs, mounted.c_str()) != 0)
        _exit(1);
    // _exit ends the child without running the parent's exit handlers or destructors.
    _exit(fuse_loop_mt(fs, 0) == 0 ? 0 : 1);
}

QString systemError(const QString &what)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(strerror(errno)));
}

QString fuseDeviceError()
{
    return systemError(QStringLiteral("cannot open /dev/fuse for the phone's caseless storage"))
        + QStringLiteral(" (a phone with --case-sensitive storage does without it)");
}

}

CaselessStorage::~CaselessStorage()
{
    // m_server is set only after a successful mount and fork.
    if (m_server > 0) {
        // The mount is detached first, then the server is killed and reaped so it leaves no
        // zombie.
        umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        kill(m_server, SIGKILL);
        waitpid(m_server, nullptr, 0);
    }
}

bool CaselessStorage::isAvailable(QString &error)
{
    // Only checks that the device opens; the descriptor is closed at once.
    const int device = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device < 0) {
        error = fuseDeviceError();
        return false;
    }
    close(device);
    return true;
}

bool CaselessStorage::mount(const QString &folder, QString &error)
{
    const QByteArray path = QFile::encodeName(folder);
    // The folder is opened before the mount, so this descriptor keeps reaching the files under it.
    const int under = open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (under < 0) {
        error = systemError(QStringLiteral("cannot open %1").arg(folder));
        return false;
    }
    const int device = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device < 0) {
        error = fuseDeviceError();
        close(under);
        return false;
    }
    // fd hands the open device to the kernel; user_id and group_id are the effective ids;
    // allow_other opens the mount to other users and default_permissions has the kernel check mode
    // bits.
    const QByteArray options = "fd=" + QByteArray::number(device) + ",rootmode=40000,user_id="
        + QByteArray::number(geteuid()) + ",group_id=" + QByteArray::number(getegid())
        + ",allow_other,default_permissions";
    if (::mount("phone-storage", path.constData(), "fuse.phone-storage", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        error = systemError(QStringLiteral("cannot mount the caseless storage on %1").arg(folder));
        close(device);
        close(under);
        return false;
    }
    // The kernel queues requests from the moment of mounting; the forked child starts answering
    // them.
    const pid_t server = fork();
    if (server == 0)
        serve(under, device);
    // The parent drops its copies of both descriptors; the child keeps its own.
    close(device);
    close(under);
    if (server < 0) {
        error = systemError(QStringLiteral("cannot start the caseless storage"));
        // With no server to answer it, the new mount is detached again.
        umount2(path.constData(), MNT_DETACH);
        return false;
    }
    m_folder = folder;
    m_server = server;
    return true;
}
