/*
 * Keeps phone thumbnails in one folder, each named by a hashed key: a JPEG for an image, an empty
 * .none marker when there is none. find looks for the marker first, then the JPEG. store writes
 * through QSaveFile under the mutex, keeps a running total of disk bytes and trims the oldest
 * files once the cap is passed.
 */
#include "thumbnails/PhoneThumbnailCache.h"

#include "bridge/FileEntry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QLatin1String imageSuffix(".jpg");
const QLatin1String noneSuffix(".none");

// What a file takes on disk: an empty marker still takes a block.
qint64 diskBytes(const QFileInfo &info)
{
    // A 300-byte JPEG and an empty marker each count as 4096 bytes.
    return std::max<qint64>(info.size(), 4096);
}

} // namespace

PhoneThumbnailCache::PhoneThumbnailCache(QString folder, qint64 capBytes)
    : m_folder(std::move(folder)), m_capBytes(capBytes)
{
}

QString PhoneThumbnailCache::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/tessary/thumbnails");
}

QString PhoneThumbnailCache::key(const QString &serial, const FileEntry &entry)
{
    // NUL cannot occur in a serial or a path, so the fields cannot run into each other.
    QByteArray identity = serial.toUtf8();
    for (const QByteArray &field : {entry.path.toUtf8(), QByteArray::number(entry.size), entry.modified.toUtf8()})
        identity += '\0' + field;
    // The SHA-256 hex digest is 64 characters; its first 40 become the file name stem.
    return QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(40));
}

std::optional<QImage> PhoneThumbnailCache::find(const QString &key) const
{
    const QDir dir(m_folder);
    // A marker wins over a JPEG of the same key and yields the null image meaning "known to have
    // none".
    if (QFileInfo::exists(dir.filePath(key + noneSuffix)))
        return QImage();
    const QString path = dir.filePath(key + imageSuffix);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QImage image(path);
    // A damaged file is as good as none: the thumbnail is read again.
    if (image.isNull())
        return std::nullopt;
    return image;
}

void PhoneThumbnailCache::store(const QString &key, const QImage &image)
{
    QMutexLocker locker(&m_lock);
    if (!QDir().mkpath(m_folder))
        return;
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(QDir(m_folder).filePath(key + (image.isNull() ? noneSuffix : imageSuffix)));
    if (!file.open(QIODevice::WriteOnly))
        return;
    // A null image writes nothing, so committing the empty file leaves the marker.
    if (!image.isNull() && !image.save(&file, "JPG", 85)) {
        file.cancelWriting();
        return;
    }
    if (!file.commit())
        return;
    // The first store measures the whole folder, which already includes the file just committed;
    // later stores add only that file.
    if (m_bytes < 0) {
        m_bytes = 0;
        for (const QFileInfo &info : QDir(m_folder).entryInfoList(QDir::Files))
            m_bytes += diskBytes(info);
    } else {
        m_bytes += diskBytes(QFileInfo(file.fileName()));
    }
    if (m_bytes > m_capBytes)
        trim();
}

void PhoneThumbnailCache::trim()
{
    // Down to nine tenths, so the next stores do not trim again at once.
    QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files);
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    qint64 bytes = 0;
    for (const QFileInfo &info : std::as_const(files))
        bytes += diskBytes(info);
    for (const QFileInfo &info : std::as_const(files)) {
        // Files go oldest first until the total is at most nine tenths of the cap; a 64 MiB cap
        // stops at 60,397,977 bytes.
        if (bytes <= m_capBytes * 9 / 10)
            break;
        // A file that cannot be removed still counts toward the total.
        if (QFile::remove(info.filePath()))
            bytes -= diskBytes(info);
    }
    // The running total is replaced by this recount.
    m_bytes = bytes;
}
