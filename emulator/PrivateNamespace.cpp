/*
 * Moves the emulator process into namespaces of its own, so that the mounts it makes stay private
 * to it. As root, only a new mount namespace is needed. Otherwise a user namespace is created
 * together with the mount namespace and the caller is mapped to its root; only after that can / be
 * made private. Failures on the unprivileged path are turned into advice built from the kernel
 * settings that govern user namespaces.
 */
#include "PrivateNamespace.h"

#include "NamespaceAdvice.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Reads a kernel setting as a number. It returns nullopt when the file is missing, unreadable or
// not numeric, so an absent setting stays distinct from a real value.
std::optional<qint64> setting(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const qint64 value = file.readAll().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString advice(const QString &step, int error)
{
    NamespaceSettings settings;
    settings.unprivilegedClone = setting("/proc/sys/kernel/unprivileged_userns_clone");
    settings.apparmorRestriction = setting("/proc/sys/kernel/apparmor_restrict_unprivileged_userns");
    settings.maxUserNamespaces = setting("/proc/sys/user/max_user_namespaces");
    return namespaceAdvice(settings, step, error);
}

bool writeProcFile(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    // close() may overwrite errno, so errno is restored and the caller's advice reports the
    // write's own failure.
    const int error = errno;
    ::close(fd);
    errno = error;
    return written;
}

}

bool enterPrivateNamespace(QString &error)
{
    // Making / recursively private right after unshare keeps later mounts from propagating back
    // into the host's namespace.
    if (geteuid() == 0) {
        // Root's phone keeps its mounts (capped and caseless storage) to itself as well.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            error = QStringLiteral("cannot make a mount namespace for the phone: %1")
                        .arg(QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        return true;
    }
    // The ids are read before unshare, because inside a new user namespace they no longer read as
    // the caller's until the maps are written. For uid 1000 the map line is "0 1000 1".
    const QByteArray uid = QByteArray::number(geteuid());
    const QByteArray gid = QByteArray::number(getegid());
    // Both namespaces are created in one call, so the new mount namespace is owned by the new user
    // namespace, where this process becomes root.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        error = advice(QStringLiteral("create a user namespace"), errno);
        return false;
    }
    // Without setgroups denied, an unprivileged process may not map its group.
    if (!writeProcFile("/proc/self/setgroups", "deny") || !writeProcFile("/proc/self/uid_map", "0 " + uid + " 1")
        || !writeProcFile("/proc/self/gid_map", "0 " + gid + " 1")) {
        error = advice(QStringLiteral("map this user to root in its user namespace"), errno);
        return false;
    }
    // The capped and caseless storage mounted here stay here.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        error = advice(QStringLiteral("make the phone's mounts private"), errno);
        return false;
    }
    return true;
}

bool canMakeSandbox(QString &error)
{
    // The unshare happens in the calling process itself, which stays in the new mount namespace
    // when it succeeds.
    if (unshare(CLONE_NEWNS) != 0) {
        error = QStringLiteral("cannot create a mount namespace for the phone's shell: %1")
                    .arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return true;
}
