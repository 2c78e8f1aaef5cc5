/*
 * Reads local files for their content hash and for the stamps that tell whether they changed: an
 * MD5 of a byte range read in 4 MiB blocks, size with whole-second modification time through
 * QFileInfo, and size with the nanosecond inode change time through stat. No state is kept between
 * calls.
 */
#include "model/LocalDigest.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>

std::optional<QByteArray> localMd5(const QString &path, const CancelTokenPtr &token, qint64 begin,
                                   std::optional<qint64> end)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || (begin > 0 && !file.seek(begin)))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray block(4 << 20, Qt::Uninitialized);
    qint64 position = begin;
    for (;;) {
        if (token && token->isCancelled())
            return std::nullopt;
        // With an end, a read asks only for what is left: begin 0 and end 5 MiB read 4 MiB, then 1
        // MiB, then ask for 0 and stop. Without an end, whole blocks are read until the file ends.
        const qint64 wanted = end ? std::min<qint64>(block.size(), *end - position) : block.size();
        if (wanted == 0)
            break;
        const qint64 read = file.read(block.data(), wanted);
        if (read < 0)
            return std::nullopt;
        // A file shorter than `end` cannot give the range asked for, so that fails; without `end`,
        // running out of bytes is the normal stop.
        if (read == 0) {
            if (end)
                return std::nullopt;
            break;
        }
        hash.addData(QByteArrayView(block.constData(), read));
        position += read;
    }
    return hash.result().toHex();
}

std::optional<FileStamp> localStamp(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return FileStamp{info.size(), info.lastModified().toSecsSinceEpoch()};
}

std::optional<PartialStamp> localPartialStamp(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // Seconds, a dot, then nanoseconds padded to nine digits: 5 s and 42 ns give "5.000000042", so
    // two changes within one second still differ.
    const QString changed = QStringLiteral("%1.%2").arg(status.st_ctim.tv_sec).arg(status.st_ctim.tv_nsec, 9, 10, QLatin1Char('0'));
    return PartialStamp{status.st_size, changed};
}
