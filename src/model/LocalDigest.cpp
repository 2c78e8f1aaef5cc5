#include "model/LocalDigest.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

std::optional<QByteArray> localMd5(const QString &path, const CancelTokenPtr &token)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray block(4 << 20, Qt::Uninitialized);
    for (;;) {
        if (token && token->isCancelled())
            return std::nullopt;
        const qint64 read = file.read(block.data(), block.size());
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), read));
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
