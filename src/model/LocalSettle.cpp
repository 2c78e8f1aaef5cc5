#include "model/LocalSettle.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path native(const QString &path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

bool isRealFolder(const fs::path &path)
{
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

std::error_code renameOver(const fs::path &from, const fs::path &to)
{
    std::error_code error;
    // A folder (or a link to one) would take the item inside it.
    if (fs::is_directory(fs::status(to, error)))
        return std::make_error_code(std::errc::is_a_directory);
    fs::rename(from, to, error);
    return error;
}

std::error_code merge(const fs::path &from, const fs::path &to)
{
    // The entries are read first: the folder changes as they are moved out of it.
    std::error_code error;
    std::vector<fs::path> sources;
    for (fs::directory_iterator entries(from, error); !error && entries != fs::directory_iterator();
         entries.increment(error))
        sources.push_back(entries->path());
    if (error)
        return error;
    for (const fs::path &source : sources) {
        const fs::path target = to / source.filename();
        const std::error_code step = isRealFolder(source) && isRealFolder(target)
            ? merge(source, target)
            : renameOver(source, target);
        if (step)
            return step;
    }
    fs::remove(from, error);
    return error;
}

std::error_code lastError()
{
    return std::error_code(errno, std::generic_category());
}

// Where the file system has no RENAME_NOREPLACE: the name is claimed by creating an empty
// folder or file under it, which fails when anything has it, and the copy is then renamed
// over its own claim.
std::error_code claimThenRename(const fs::path &from, const fs::path &to)
{
    const bool folder = isRealFolder(from);
    if (folder) {
        if (::mkdir(to.c_str(), 0700) != 0)
            return lastError();
    } else {
        const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return lastError();
        ::close(fd);
    }
    if (::rename(from.c_str(), to.c_str()) == 0)
        return {};
    const std::error_code error = lastError();
    if (folder)
        ::rmdir(to.c_str());
    else
        ::unlink(to.c_str());
    return error;
}

std::error_code renameNoReplace(const fs::path &from, const fs::path &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    const int error = errno;
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)
        return claimThenRename(from, to);
    return std::error_code(error, std::generic_category());
}

SettleOutcome outcomeOf(const std::error_code &error)
{
    if (!error)
        return SettleOutcome::settled();
    if (error == std::errc::file_exists)
        return SettleOutcome::nameTaken();
    return SettleOutcome::failed(QString::fromStdString(error.message()));
}

} // namespace

SettleOutcome settleLocal(const QString &temporary, const QString &destination, bool replace)
{
    const fs::path from = native(temporary);
    const fs::path to = native(destination);
    if (!replace)
        return outcomeOf(renameNoReplace(from, to));
    const std::error_code error =
        isRealFolder(from) && isRealFolder(to) ? merge(from, to) : renameOver(from, to);
    // "File exists" here is a failure of the merge, not a name to give up.
    return error ? SettleOutcome::failed(QString::fromStdString(error.message())) : SettleOutcome::settled();
}

int renameLocalNoReplace(const QString &from, const QString &to)
{
    return renameNoReplace(native(from), native(to)).value();
}

void discardLocal(const QString &temporary)
{
    std::error_code error;
    fs::remove_all(native(temporary), error);
}
