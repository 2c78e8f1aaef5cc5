/*
 * Streams a tar archive of a local folder as pieces, each returned by one call to next. Each piece
 * is about 256 KiB, so a caller can send the archive without holding it whole. Entries come from
 * one of two sources: a recursive walk of the root, or a given list of keys with their names in
 * the archive, in which case each folder leading to a name is added first as a made-up entry.
 * startEntry writes one header per call and opens a regular file, then next copies that file's
 * bytes and padding. fail keeps the first error, closes the open file and ends the stream.
 */
#include "bridge/TarPacker.h"

#include "model/transfer/TarHeader.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One piece: large enough that a folder of small files takes few calls, small enough to keep
// the main thread's turn short.
constexpr qsizetype pieceSize = 256 * 1024;

// Permission bits and time are kept, and a folder's name gains a trailing slash. A size is set
// only for entries that are neither folders nor links.
TarHeader headerFor(const QByteArray &name, const struct stat &status)
{
    TarHeader header;
    header.name = name;
    header.mode = int(status.st_mode & 07777);
    header.modified = qint64(status.st_mtime);
    if (S_ISDIR(status.st_mode)) {
        header.type = TarHeader::Type::folder;
        header.name += '/';
    } else if (S_ISLNK(status.st_mode)) {
        header.type = TarHeader::Type::symbolicLink;
    } else {
        header.type = TarHeader::Type::file;
        header.size = qint64(status.st_size);
    }
    return header;
}

} // namespace

TarPacker::TarPacker(QString root)
    : m_root(std::move(root)),
      m_walk(std::make_unique<QDirIterator>(m_root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDirIterator::Subdirectories))
{
}

TarPacker::TarPacker(QString root, const QStringList &keys, const QStringList &names)
    : m_root(std::move(root))
{
    QSet<QString> folders;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // When names runs short, the key is used as the name. Each folder prefix of a name, such
        // as "/a" and "/a/b" for "/a/b/c.jpg", is listed once, before the first entry below it,
        // with an empty key marking it as made-up.
        const QString name = i < names.size() ? names.at(i) : keys.at(i);
        const QStringList steps = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString folder;
        for (qsizetype step = 0; step + 1 < steps.size(); ++step) {
            folder += QLatin1Char('/') + steps.at(step);
            if (!folders.contains(folder)) {
                folders.insert(folder);
                m_listed.append({QString(), folder});
            }
        }
        m_listed.append({keys.at(i), name});
    }
}

TarPacker::~TarPacker()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray TarPacker::next()
{
    QByteArray piece;
    while (!m_ended && piece.size() < pieceSize) {
        if (m_fileLeft > 0) {
            const qsizetype at = piece.size();
            // A read takes no more than the file still owes and the piece has room for, so it
            // never runs into the next entry.
            const qsizetype wanted = qsizetype(std::min<qint64>(m_fileLeft, pieceSize - at));
            piece.resize(at + wanted);
            const ssize_t read = ::read(m_fd, piece.data() + at, size_t(wanted));
            // An interrupted read is retried after dropping the space reserved for it.
            if (read < 0 && errno == EINTR) {
                piece.resize(at);
                continue;
            }
            if (read <= 0) {
                // A file that shrank, or one that could not be read, has no true copy here.
                piece.resize(at);
                fail(read == 0 ? QStringLiteral("A file changed while it was copied.")
                               : QString::fromLocal8Bit(std::strerror(errno)));
                break;
            }
            piece.resize(at + read);
            m_fileLeft -= read;
            if (m_fileLeft == 0) {
                ::close(m_fd);
                m_fd = -1;
                // Once the last byte is in, zeros pad the data to the block boundary computed when
                // the file was opened.
                piece.append(QByteArray(m_padding, '\0'));
            }
            continue;
        }
        if (!startEntry(piece))
            break;
    }
    return piece;
}

bool TarPacker::startEntry(QByteArray &piece)
{
    // The root itself comes first, as ".", read with stat so that a root that is a link is
    // followed.
    if (!m_rootSent) {
        m_rootSent = true;
        struct stat status {};
        if (::stat(QFile::encodeName(m_root).constData(), &status) != 0) {
            fail(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        piece += tarHeaderBlocks(headerFor(".", status));
        return true;
    }
    const bool more = m_walk ? m_walk->hasNext() : m_nextListed < m_listed.size();
    if (!more) {
        // Two zero blocks close the archive; m_ended then stops next.
        piece += QByteArray(2 * tarBlockSize, '\0');
        m_ended = true;
        return false;
    }
    QString path;
    QByteArray name;
    if (m_walk) {
        path = m_walk->next();
        // The walk's names come out as "./sub/x". Listed names begin with '/', so prefixing "."
        // gives the same form.
        name = "./" + QFile::encodeName(QDir(m_root).relativeFilePath(path));
    } else {
        const auto &[key, listedName] = m_listed.at(m_nextListed++);
        name = "." + QFile::encodeName(listedName);
        if (key.isEmpty()) {
            // A folder that only leads to names: the copy's own, writable, of now.
            struct stat made {};
            made.st_mode = S_IFDIR | 0755;
            made.st_mtime = ::time(nullptr);
            piece += tarHeaderBlocks(headerFor(name, made));
            return true;
        }
        path = m_root + key;
    }
    const QByteArray local = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(local.constData(), &status) != 0) {
        fail(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    TarHeader header = headerFor(name, status);
    if (S_ISDIR(status.st_mode)) {
        // The walk passes over a folder it cannot open without a word.
        if (::access(local.constData(), R_OK | X_OK) != 0) {
            fail(QStringLiteral("Couldn't read the folder “%1”.").arg(path));
            return false;
        }
    } else if (S_ISLNK(status.st_mode)) {
        // A link is stored with its target as read. lstat above describes the link itself, so it
        // is never followed.
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(local.constData(), target.data(), size_t(target.size()));
        if (length < 0) {
            fail(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        target.resize(length);
        header.linkName = target;
    } else if (S_ISREG(status.st_mode)) {
        // O_NOFOLLOW makes the open fail if the name has become a link since lstat.
        m_fd = ::open(local.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (m_fd < 0) {
            fail(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        m_fileLeft = header.size;
        m_padding = tarPaddedSize(header.size) - header.size;
        // An empty file needs no reads, so it is closed at once and next goes straight to the
        // following header.
        if (m_fileLeft == 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    } else {
        // Pipes, sockets and devices are left out, with no header.
        return true;
    }
    piece += tarHeaderBlocks(header);
    return true;
}

void TarPacker::fail(const QString &reason)
{
    // Only the first reason is kept; later failures still end the stream.
    if (!m_failure)
        m_failure = reason;
    m_ended = true;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
