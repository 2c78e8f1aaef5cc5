/*
 * Unpacks a tar stream as it arrives. add() gathers header blocks of tarBlockSize bytes, and
 * startMember then sends each member's data to a sink: an open file descriptor, a buffer for a
 * long name or pax records, or nowhere. The padding after the data is skipped. Long-name and pax
 * members change only the next real member, and that member's path is checked against the root
 * before any folder or file is made. The first failure is kept, closes the open file and stops
 * add(); finish() must come last to date the folders.
 */
#include "bridge/TarUnpacker.h"

#include "common/PathInside.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The most a long name or a pax header may hold; a longer one is no name of a phone's file.
constexpr qint64 metaLimit = 1024 * 1024;

// The text for errno as the failing call left it; each caller reads it straight after that call.
QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Loops over partial writes and retries a write a signal interrupted; any other error returns
// false and leaves errno for systemReason().
bool writeAll(int fd, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = ::write(fd, bytes.data(), size_t(bytes.size()));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes = bytes.sliced(written);
    }
    return true;
}

// Access and modification time both become `modified`, in whole seconds.
bool setDates(int fd, qint64 modified)
{
    const timespec times[2] = {{time_t(modified), 0}, {time_t(modified), 0}};
    return ::futimens(fd, times) == 0;
}

} // namespace

// mkdir fails on an existing path, so a stream is never unpacked over something already there. The
// empty path in m_folders stands for the root, so a "./" folder member and makeParents treat it as
// made.
TarUnpacker::TarUnpacker(QString root)
    : m_root(QFile::encodeName(root))
{
    if (::mkdir(m_root.constData(), 0700) != 0)
        fail(QStringLiteral("Couldn't create the folder: %1").arg(systemReason()));
    else
        m_folders.insert(QByteArray());
}

// A file still open when the stream was cut mid-member is closed here; what was written stays.
TarUnpacker::~TarUnpacker()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Each pass serves the current member's data first, then its padding, then header bytes. Tar pads
// members to whole blocks: with tar's 512-byte blocks, a 700-byte file is followed by 324 bytes of
// padding, skipped here.
void TarUnpacker::add(QByteArrayView bytes)
{
    // Bytes after a failure or after the end mark are ignored.
    while (!bytes.isEmpty() && !m_failure && !m_ended) {
        if (m_dataLeft > 0) {
            // A chunk may end mid-member; the rest of the member is taken on the next add().
            const qsizetype taken = qsizetype(std::min<qint64>(m_dataLeft, bytes.size()));
            takeData(bytes.first(taken));
            bytes = bytes.sliced(taken);
            m_dataLeft -= taken;
            // The last data byte closes the file or parses the gathered name or records. After a
            // failure, fail() has already closed the file.
            if (m_dataLeft == 0 && !m_failure)
                endData();
            continue;
        }
        if (m_paddingLeft > 0) {
            const qsizetype skipped = qsizetype(std::min<qint64>(m_paddingLeft, bytes.size()));
            bytes = bytes.sliced(skipped);
            m_paddingLeft -= skipped;
            continue;
        }
        // A header may arrive split over several add() calls; m_block fills until it holds a whole
        // block.
        const qsizetype wanted = std::min(tarBlockSize - m_block.size(), bytes.size());
        m_block.append(bytes.first(wanted));
        bytes = bytes.sliced(wanted);
        if (m_block.size() == tarBlockSize) {
            // takeHeader sets m_dataLeft and m_paddingLeft, so the next passes go to the member's
            // data.
            takeHeader();
            m_block.clear();
        }
    }
}

// A recorded failure wins; a stream with no end mark counts as cut off.
std::optional<QString> TarUnpacker::finish()
{
    if (m_failure)
        return m_failure;
    if (!m_ended) {
        fail(QStringLiteral("The stream ended before its end mark."));
        return m_failure;
    }
    // The deepest folders first, each once everything inside it is written.
    for (auto folder = m_folderDates.crbegin(); folder != m_folderDates.crend(); ++folder) {
        // A folder member naming the root itself has an empty path and sets the root's own mode
        // and date.
        const QByteArray path = folder->path.isEmpty() ? m_root : m_root + '/' + folder->path;
        const timespec times[2] = {{time_t(folder->modified), 0}, {time_t(folder->modified), 0}};
        // The copy stays the user's to rename and remove, whatever the phone's folder allowed.
        if (::chmod(path.constData(), mode_t((folder->mode & 0777) | 0700)) != 0
            || ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) != 0) {
            // The first folder that fails stops the loop; the folders after it keep mkdir's 0700
            // and the time they were made.
            fail(QStringLiteral("Couldn't set the folder's date: %1").arg(systemReason()));
            return m_failure;
        }
    }
    return std::nullopt;
}

// The first block isTarEndBlock accepts ends the stream; add() then ignores whatever follows.
void TarUnpacker::takeHeader()
{
    if (isTarEndBlock(m_block)) {
        m_ended = true;
        return;
    }
    const std::optional<TarHeader> header = parseTarHeader(m_block);
    if (!header) {
        fail(QStringLiteral("The stream holds a damaged header."));
        return;
    }
    startMember(*header);
}

// Meta members fill m_meta, and endData turns it into a pending long name, long link name or pax
// record set. metaLimit bounds how much is buffered.
void TarUnpacker::startMember(TarHeader header)
{
    switch (header.type) {
    case TarHeader::Type::longName:
    case TarHeader::Type::longLinkName:
    case TarHeader::Type::pax:
        if (header.size > metaLimit) {
            fail(QStringLiteral("The stream holds a name too long to be one."));
            return;
        }
        m_sink = header.type == TarHeader::Type::longName ? Sink::longName
            : header.type == TarHeader::Type::longLinkName ? Sink::longLinkName
                                                            : Sink::pax;
        m_meta.clear();
        m_dataLeft = header.size;
        m_paddingLeft = tarPaddedSize(header.size) - header.size;
        // add() only ends data when m_dataLeft falls to zero, so an empty meta member is finished
        // here.
        if (m_dataLeft == 0)
            endData();
        return;
    // A global pax member's data is read and dropped.
    case TarHeader::Type::globalPax:
        // Settings for the whole stream (a charset, a comment): nothing to place.
        m_sink = Sink::none;
        m_dataLeft = header.size;
        m_paddingLeft = tarPaddedSize(header.size) - header.size;
        return;
    default:
        break;
    }

    // Pax records change the header first, then GNU long names override its names. All three are
    // then cleared, so each pending value applies to this one member only.
    if (m_pax && !applyTarPaxRecords(*m_pax, header)) {
        fail(QStringLiteral("The stream holds a damaged header."));
        return;
    }
    if (m_longName)
        header.name = *m_longName;
    if (m_longLinkName)
        header.linkName = *m_longLinkName;
    m_pax.reset();
    m_longName.reset();
    m_longLinkName.reset();

    // tarMemberPath gives the path below the root, empty for the root itself, or nothing. The
    // lexical check rejects a name whose ".." parts lead above the root.
    const std::optional<QByteArray> relative = tarMemberPath(header.name);
    const QString shown = QString::fromUtf8(header.name);
    if (!relative
        || (!relative->isEmpty() && !isInsideFolder(QFile::decodeName(m_root + '/' + *relative), QFile::decodeName(m_root)))) {
        fail(QStringLiteral("The stream names “%1”, outside its folder.").arg(shown));
        return;
    }
    // The sink is reset before the switch, so data of a folder, link or skipped special file is
    // read and dropped.
    m_sink = Sink::none;
    m_dataLeft = header.size;
    m_paddingLeft = tarPaddedSize(header.size) - header.size;

    switch (header.type) {
    // makeFolder returns true for a folder already made as a parent, so its own header later still
    // records its mode and date.
    case TarHeader::Type::folder:
        if (makeParents(*relative) && makeFolder(*relative))
            m_folderDates.append({*relative, header.mode, header.modified});
        return;
    case TarHeader::Type::file:
        // An empty path is the root itself, which a file can't replace.
        if (relative->isEmpty()) {
            fail(QStringLiteral("The stream holds a file in the folder's place."));
            return;
        }
        // A file of size zero gets no data, so it is closed right away.
        if (makeParents(*relative) && createFile(*relative, header.mode, header.modified)) {
            m_sink = Sink::file;
            if (m_dataLeft == 0)
                endData();
        }
        return;
    // The target must be a file this stream already created; its bytes are copied from disk, and
    // any data of this member is dropped.
    case TarHeader::Type::hardLink: {
        const std::optional<QByteArray> target = tarMemberPath(header.linkName);
        if (!target || !m_files.contains(*target) || relative->isEmpty()) {
            fail(QStringLiteral("The stream links “%1” to a file it does not hold.").arg(shown));
            return;
        }
        if (makeParents(*relative))
            copyFile(*target, *relative, header.mode, header.modified);
        return;
    }
    // A symbolic link is refused rather than created, so no link inside the root can lead a later
    // path out.
    case TarHeader::Type::symbolicLink:
        fail(QStringLiteral("The stream holds the link “%1”.").arg(shown));
        return;
    // Devices and pipes: their data, if any, is dropped using the sizes set above.
    default:
        // A device or pipe: nothing of it is copied.
        return;
    }
}

void TarUnpacker::takeData(QByteArrayView bytes)
{
    switch (m_sink) {
    case Sink::file:
        if (!writeAll(m_fd, bytes))
            fail(QStringLiteral("Couldn't write: %1").arg(systemReason()));
        return;
    case Sink::longName:
    case Sink::longLinkName:
    case Sink::pax:
        m_meta.append(bytes);
        return;
    case Sink::none:
        return;
    }
}

// The sink is cleared before it is handled, so after a failure the next data goes nowhere.
void TarUnpacker::endData()
{
    const Sink sink = m_sink;
    m_sink = Sink::none;
    switch (sink) {
    case Sink::file:
        closeFile();
        return;
    case Sink::longName:
    case Sink::longLinkName: {
        // GNU's long names end with a NUL.
        const qsizetype end = m_meta.indexOf('\0');
        // With no NUL, the whole buffer is the name.
        const QByteArray text = end < 0 ? m_meta : m_meta.left(end);
        if (sink == Sink::longName)
            m_longName = text;
        else
            m_longLinkName = text;
        return;
    }
    case Sink::pax:
        // The parsed records wait for the next real member.
        m_pax = parseTarPaxRecords(m_meta);
        if (!m_pax)
            fail(QStringLiteral("The stream holds a damaged header."));
        return;
    case Sink::none:
        return;
    }
}

// For "a/b/c.txt" with nothing made yet, "a/b" is unknown, so makeParents("a/b") makes "a" and
// then "a/b". Folders made this way get a date and mode in finish() only if their own member also
// arrives.
bool TarUnpacker::makeParents(const QByteArray &relative)
{
    const qsizetype slash = relative.lastIndexOf('/');
    if (slash < 0)
        return true;
    const QByteArray parent = relative.left(slash);
    if (m_folders.contains(parent))
        return true;
    return makeParents(parent) && makeFolder(parent);
}

// mkdir also fails where a file already holds the name, which ends the stream. New folders stay
// 0700 until finish().
bool TarUnpacker::makeFolder(const QByteArray &relative)
{
    if (m_folders.contains(relative))
        return true;
    const QByteArray path = m_root + '/' + relative;
    if (::mkdir(path.constData(), 0700) != 0) {
        fail(QStringLiteral("Couldn't create a folder: %1").arg(systemReason()));
        return false;
    }
    m_folders.insert(relative);
    return true;
}

// Only one file is open at a time, in m_fd; it is created 0600 and gets the member's mode and date
// when closed.
bool TarUnpacker::createFile(const QByteArray &relative, int mode, qint64 modified)
{
    const QByteArray path = m_root + '/' + relative;
    // Never onto something already there, never through a link.
    m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        fail(QStringLiteral("Couldn't create a file: %1").arg(systemReason()));
        return false;
    }
    m_fileMode = mode;
    m_fileModified = modified;
    // Recorded so that a later hard link may name this file.
    m_files.insert(relative);
    return true;
}

// The copy goes through createFile and closeFile like any file, so it gets the link member's own
// mode and date.
bool TarUnpacker::copyFile(const QByteArray &from, const QByteArray &relative, int mode, qint64 modified)
{
    const QByteArray source = m_root + '/' + from;
    const int in = ::open(source.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        fail(QStringLiteral("Couldn't read a file: %1").arg(systemReason()));
        return false;
    }
    bool copied = createFile(relative, mode, modified);
    char buffer[64 * 1024];
    while (copied) {
        const ssize_t read = ::read(in, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0) {
            // A read of 0 is the end of the source and counts as success; a negative one is an
            // error.
            copied = read == 0;
            break;
        }
        copied = writeAll(m_fd, QByteArrayView(buffer, read));
    }
    ::close(in);
    if (!copied) {
        // When createFile failed, its own reason is already kept.
        if (!m_failure)
            fail(QStringLiteral("Couldn't copy a file: %1").arg(systemReason()));
        return false;
    }
    return closeFile();
}

// Runs only after the last byte is written, so no later write moves the date. m_fd is cleared
// before fail(), so the file is not closed twice.
bool TarUnpacker::closeFile()
{
    const bool set = ::fchmod(m_fd, mode_t(m_fileMode & 0777)) == 0 && setDates(m_fd, m_fileModified);
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!set || !closed) {
        fail(QStringLiteral("Couldn't write: %1").arg(systemReason()));
        return false;
    }
    return true;
}

// Only the first reason is kept; closing the file stops all further writes to it.
void TarUnpacker::fail(const QString &reason)
{
    if (!m_failure)
        m_failure = reason;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
