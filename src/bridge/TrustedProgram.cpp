/*
 * Decides whether a program path can only have been put there by this user or root. Every prefix
 * of the path is checked with lstat, and the file the path resolves to must be regular; when that
 * differs from the path, every prefix of it is checked too.
 */
#include "bridge/TrustedProgram.h"

#include "bridge/OwnershipRule.h"

#include <QFile>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "/" and every path from it down to `path` (absolute), each checked as lstat reports it.
bool chainPasses(const QString &path, uint user)
{
    // A relative path has no chain from "/" to check, so it fails.
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    QStringList prefixes{QStringLiteral("/")};
    // "/usr/bin/tool" gives "/", "/usr", "/usr/bin" and then, below, "/usr/bin/tool".
    for (qsizetype slash = path.indexOf(QLatin1Char('/'), 1); slash != -1; slash = path.indexOf(QLatin1Char('/'), slash + 1))
        prefixes << path.left(slash);
    if (path.size() > 1)
        prefixes << path;
    for (const QString &prefix : std::as_const(prefixes)) {
        struct stat info {};
        // lstat judges a link itself, not what it points at.
        if (::lstat(QFile::encodeName(prefix).constData(), &info) != 0)
            return false;
        if (!onlyUserOrRootCanChange({prefix, uint(info.st_uid), uint(info.st_mode)}, user))
            return false;
    }
    return true;
}

} // namespace

bool onlyUserOrRootCouldHavePut(const QString &path)
{
    const uint user = ::geteuid();
    if (!chainPasses(path, user))
        return false;
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), resolved))
        return false;
    const QString target = QFile::decodeName(resolved);
    struct stat info {};
    if (::stat(resolved, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Equal paths mean no link was passed, and that chain was already checked.
    return target == path || chainPasses(target, user);
}
