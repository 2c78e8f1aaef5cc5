/*
 * Reads and writes thumbnails in the freedesktop.org shared cache. A source path becomes an
 * escaped file URI, and the MD5 of that URI names the PNG. folder resolves where each size's files
 * live. read tries normal, then large, and keeps the first image whose embedded URI and MTime
 * match the file. write embeds those keys and saves through QSaveFile into a folder that is first
 * made private.
 */
#include "thumbnails/FreedesktopThumbnail.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace {

bool keptInUri(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // Bytes are tested one at a time on the UTF-8 encoding, so every byte of a non-ASCII character
    // is escaped: "é" becomes %C3%A9.
    return QByteArrayView("-_.!~*'()/:@&=+$,").contains(c);
}

const QFileDevice::Permissions ownerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Makes the folder (and its missing parents) for the user alone.
bool makePrivateFolder(const QString &path)
{
    const QDir dir(path);
    if (dir.exists())
        return true;
    const QString parent = QFileInfo(path).absolutePath();
    // Missing parents are made first, by recursion. The root's absolutePath equals itself, which
    // ends the recursion; folders that already exist keep their rights.
    if (parent != path && !makePrivateFolder(parent))
        return false;
    // Each new folder gets owner-only rights right after mkdir. A failure at either step stops the
    // whole chain.
    return QDir().mkdir(path) && QFile::setPermissions(path, ownerFolder);
}

} // namespace

namespace FreedesktopThumbnail {

QString uri(const QString &path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray text("file://");
    for (const char c : path.toUtf8()) {
        if (keptInUri(c)) {
            text += c;
        } else {
            text += '%';
            // High nibble, then low, in upper-case hex: a space (0x20) becomes %20.
            text += hex[uchar(c) >> 4];
            text += hex[uchar(c) & 0xF];
        }
    }
    return QString::fromLatin1(text);
}

QString fileName(const QString &uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex())
        + QStringLiteral(".png");
}

QString folder(const QString &size)
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative or empty XDG_CACHE_HOME is ignored, as the XDG base directory rules ask.
    if (!QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/thumbnails/") + size;
}

bool isCurrent(const QString &thumbUri, const QString &thumbMTime, const QString &uri, qint64 mtime)
{
    bool ok = false;
    // trimmed tolerates stray whitespace. A missing key reads as an empty string, which fails
    // toLongLong, so that thumbnail is never current.
    const qint64 stamped = thumbMTime.trimmed().toLongLong(&ok);
    return thumbUri == uri && ok && stamped == mtime;
}

QImage read(const QString &path, qint64 mtime)
{
    const QString fileUri = uri(path);
    const QString name = fileName(fileUri);
    for (const QLatin1String size : {QLatin1String("normal"), QLatin1String("large")}) {
        // QImageReader::text splits keys at their first colon ("Thumb"): the keys are read from
        // the decoded image, which is small.
        QImageReader reader(folder(size) + QLatin1Char('/') + name, "png");
        QImage image = reader.read();
        if (image.isNull()
            || !isCurrent(image.text(QStringLiteral("Thumb::URI")), image.text(QStringLiteral("Thumb::MTime")), fileUri, mtime))
            continue;
        // An entry from the large (256 px) folder is scaled down to fit 128 px, keeping its aspect
        // ratio.
        if (image.width() > 128 || image.height() > 128)
            image = image.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    }
    return {};
}

bool write(const QImage &thumbnail, const QString &path, qint64 mtime, qint64 size)
{
    const QString target = folder(QStringLiteral("normal"));
    if (thumbnail.isNull() || !makePrivateFolder(target))
        return false;
    const QString fileUri = uri(path);
    // Keys are set on a copy, so the caller's image is left unchanged.
    QImage image = thumbnail;
    image.setText(QStringLiteral("Thumb::URI"), fileUri);
    image.setText(QStringLiteral("Thumb::MTime"), QString::number(mtime));
    image.setText(QStringLiteral("Thumb::Size"), QString::number(size));
    image.setText(QStringLiteral("Software"), QStringLiteral("Tessary"));
    QSaveFile file(target + QLatin1Char('/') + fileName(fileUri));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Owner read and write only (0600), as the cache's rules ask.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        // The write is marked failed, so the temporary file is dropped and no partial PNG takes
        // the cache name.
        file.cancelWriting();
        return false;
    }
    // commit moves the temporary file to the final name and reports whether that succeeded.
    return file.commit();
}

} // namespace FreedesktopThumbnail
