/*
 * Serves one sync stream of stat, list, push (Send) and pull (Recv) requests on phone paths.
 * received() appends host bytes to m_input, and process() parses as many complete messages as it
 * can, keeping partial ones for the next call. m_state decides whether the next message is a
 * request, a chunk of a running push, a chunk to throw away, or must wait while a pull streams.
 * Pushes write through m_fd to a host path mapped by PhoneFileSystem, and the file is removed if
 * the push is abandoned. Pulls are paced by pumpReceive() against the connection's backlog, and
 * both directions count file bytes on the shared link.
 */
#include "SyncService.h"

#include "Connection.h"
#include "EmulatorContext.h"
#include "SyncProtocol.h"

#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

QByteArray errorText(int error)
{
    return QByteArray(strerror(error));
}

// mkdir -p of the folders above path.
bool makeParents(const QByteArray &path)
{
    // Creates each prefix that ends before a slash, skipping the leading one: "/r/a/b/f" makes
    // "/r", "/r/a" and "/r/a/b". An existing folder (EEXIST) is accepted; any other error stops
    // the loop.
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1)) {
        const QByteArray folder = path.left(slash);
        if (::mkdir(folder.constData(), 0775) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

}

SyncService::SyncService(Connection *connection, quint32 localId, quint32 remoteId)
    : Service(connection, localId, remoteId)
{
}

SyncService::~SyncService()
{
    // A push cut off mid-file is closed and its partial file removed.
    abandonSend();
    if (m_recvFd >= 0)
        ::close(m_recvFd);
}

void SyncService::received(QByteArrayView data)
{
    m_input += data;
    process();
    // Once the state is Ended (after QUIT, a bad message or a drop), nothing more is acknowledged.
    if (m_state != State::Ended)
        acknowledge(data.size());
}

void SyncService::process()
{
    m_processing = true;
    qsizetype pos = 0;
    // Each message starts with a header holding the id at offset 0 and a little-endian length at
    // offset 4. A shorter remainder waits in m_input for more bytes.
    while (m_input.size() - pos >= SyncProtocol::RequestSize) {
        // While a pull is streaming, later requests stay queued; pumpReceive() resumes processing
        // when the pull ends.
        if (m_state == State::Receiving || m_state == State::Ended)
            break;
        const quint32 id = qFromLittleEndian<quint32>(m_input.constData() + pos);
        const quint32 length = qFromLittleEndian<quint32>(m_input.constData() + pos + 4);
        if (m_state == State::Sending || m_state == State::Discarding) {
            if (id == SyncProtocol::Done) {
                pos += SyncProtocol::RequestSize;
                // For DONE, the length field carries the file's modification time, which is handed
                // to endSend.
                if (m_state == State::Sending)
                    endSend(length);
                // A failure inside endSend leaves the state at Discarding, but DONE ends the
                // transfer either way, so the state returns to Requests; only Ended is kept.
                m_state = m_state == State::Ended ? State::Ended : State::Requests;
                continue;
            }
            // Mid-transfer, any message other than DATA or DONE, or a chunk above MaxData, ends
            // the stream.
            if (id != SyncProtocol::Data || length > quint32(SyncProtocol::MaxData)) {
                failSend("invalid data message", EINVAL);
                m_state = State::Ended;
                finish();
                break;
            }
            // An incomplete chunk is left for the next received(), and pos is not advanced past
            // it.
            if (m_input.size() - pos < SyncProtocol::RequestSize + qsizetype(length))
                break;
            const QByteArrayView chunk = QByteArrayView(m_input).sliced(pos + SyncProtocol::RequestSize, length);
            pos += SyncProtocol::RequestSize + length;
            // In Discarding, the chunk is consumed without being written.
            if (m_state == State::Sending)
                sendData(chunk);
            continue;
        }
        if (id == SyncProtocol::Quit) {
            m_state = State::Ended;
            finish();
            break;
        }
        // The length is checked before waiting for the path, so a huge declared length is refused
        // before its bytes are buffered.
        if (length > SyncProtocol::MaxPathLength) {
            send(SyncProtocol::fail("path too long"));
            m_state = State::Ended;
            finish();
            break;
        }
        if (m_input.size() - pos < SyncProtocol::RequestSize + qsizetype(length))
            break;
        const QByteArray path = m_input.mid(pos + SyncProtocol::RequestSize, length);
        pos += SyncProtocol::RequestSize + length;
        // A false return (an unknown request) ends the stream after its fail reply.
        if (!handleRequest(id, path)) {
            m_state = State::Ended;
            finish();
            break;
        }
    }
    // Consumed messages are removed in one go after the loop, which keeps pos and the chunk views
    // used inside the loop valid.
    m_input.remove(0, pos);
    m_processing = false;
}

bool SyncService::handleRequest(quint32 id, const QByteArray &pathBytes)
{
    const QString path = QString::fromUtf8(pathBytes);
    switch (id) {
    case SyncProtocol::Stat:
    case SyncProtocol::Stat2:
    case SyncProtocol::Lstat2:
        stat(id, path);
        return true;
    case SyncProtocol::List:
    case SyncProtocol::List2:
        list(id == SyncProtocol::List2, path);
        return true;
    case SyncProtocol::Send:
        beginSend(path);
        return true;
    case SyncProtocol::Recv:
        beginReceive(path);
        return true;
    default:
        send(SyncProtocol::fail("unknown sync request"));
        return false;
    }
}

void SyncService::stat(quint32 id, const QString &path)
{
    const PhoneFileSystem &files = context().files;
    struct stat st;
    int error = 0;
    if (files.isInsideDenied(path)) {
        error = EACCES;
    } else {
        const QByteArray host = files.hostPath(path);
        // Stat2 follows links, while Stat and Lstat2 report on the link itself.
        const int result = id == SyncProtocol::Stat2 ? ::stat(host.constData(), &st)
                                                     : ::lstat(host.constData(), &st);
        if (result != 0)
            error = errno;
    }
    // v1 carries no error code, so on failure it gets null; v2 sends the errno alongside the
    // result.
    if (id == SyncProtocol::Stat)
        send(SyncProtocol::statV1(error ? nullptr : &st));
    else
        send(SyncProtocol::statV2(id, error, &st));
}

void SyncService::list(bool v2, const QString &path)
{
    const PhoneFileSystem &files = context().files;
    QByteArray reply;
    // A denied folder, or anything inside one, lists as empty: only the end marker is sent.
    if (!files.isInsideDenied(path) && !files.isDeniedFolder(path)) {
        const QByteArray host = files.hostPath(path);
        if (DIR *dir = ::opendir(host.constData())) {
            while (const dirent *entry = ::readdir(dir)) {
                const QByteArray name(entry->d_name);
                const QByteArray entryPath = host + '/' + name;
                struct stat st = {};
                const int error = ::lstat(entryPath.constData(), &st) == 0 ? 0 : errno;
                // v2 reports every entry together with its lstat error, while v1 leaves out
                // entries that could not be stat'ed.
                if (v2)
                    reply += SyncProtocol::dentV2(st, error, name);
                else if (!error)
                    reply += SyncProtocol::dentV1(st, name);
            }
            ::closedir(dir);
        }
    }
    send(reply + SyncProtocol::listDone(v2));
}

void SyncService::beginSend(const QString &pathAndMode)
{
    // The request is "path,mode", split at the last comma so that commas in the name survive. The
    // mode is decimal: ",33188" is 0100644, a regular file created with mode 0644.
    const qsizetype comma = pathAndMode.lastIndexOf(QLatin1Char(','));
    const QString path = comma < 0 ? pathAndMode : pathAndMode.left(comma);
    const mode_t mode = comma < 0 ? 0644 : mode_t(pathAndMode.mid(comma + 1).toUInt());
    // Sending is set first so that the push's DATA messages are still parsed even if it fails
    // here; failSend then switches to Discarding.
    m_state = State::Sending;
    if (context().files.isInsideDenied(path) || context().files.isDeniedFolder(path)) {
        failSend("couldn't create file", EACCES);
        return;
    }
    m_sendPath = context().files.hostPath(path);
    m_sendIsLink = S_ISLNK(mode);
    m_linkTarget.clear();
    struct stat st;
    // A missing entry, a file or a link is replaced. An existing folder is kept, so the O_EXCL
    // open below fails on it and the push is refused.
    const bool replace = ::lstat(m_sendPath.constData(), &st) != 0 || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
    if (replace)
        ::unlink(m_sendPath.constData());
    // A link is created only at DONE, once its target has arrived as data.
    if (m_sendIsLink)
        return;
    auto create = [&] {
        return ::open(m_sendPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
    };
    m_fd = create();
    // ENOENT means a parent folder is missing, so the parents are made and the open is tried once
    // more.
    if (m_fd < 0 && errno == ENOENT && makeParents(m_sendPath))
        m_fd = create();
    if (m_fd < 0) {
        const int error = errno;
        // The path is cleared before failSend, so abandonSend does not unlink a path this push
        // never created.
        m_sendPath.clear();
        failSend("couldn't create file", error);
    }
}

void SyncService::sendData(QByteArrayView chunk)
{
    if (m_sendIsLink) {
        m_linkTarget += chunk;
        return;
    }
    qsizetype written = 0;
    // write() may take only part of the chunk, so the loop continues from where it stopped and
    // retries on EINTR.
    while (written < chunk.size()) {
        const ssize_t n = ::write(m_fd, chunk.constData() + written, size_t(chunk.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failSend("write failed", errno);
            return;
        }
        written += n;
    }
    // Bytes are counted after the write, so the chunk that reaches the drop threshold still lands
    // in the file.
    if (context().link->countFileBytes(chunk.size()))
        dropConnection();
}

void SyncService::endSend(quint32 mtime)
{
    if (m_sendIsLink) {
        QByteArray target = m_linkTarget;
        // Trailing NUL bytes from the host are dropped, so the link target is the plain path.
        while (target.endsWith('\0'))
            target.chop(1);
        // As adbd does, a link's missing folders are made, as a file's are.
        bool linked = ::symlink(target.constData(), m_sendPath.constData()) == 0;
        if (!linked && errno == ENOENT && makeParents(m_sendPath))
            linked = ::symlink(target.constData(), m_sendPath.constData()) == 0;
        if (!linked) {
            failSend("symlink failed", errno);
            return;
        }
        // The link keeps the time it had on the computer, as with fixed_push_symlink_timestamp.
        const timespec times[2] = {{time_t(mtime), 0}, {time_t(mtime), 0}};
        ::utimensat(AT_FDCWD, m_sendPath.constData(), times, AT_SYMLINK_NOFOLLOW);
    } else {
        // A failed close() fails the push. Because m_sendPath is still set at that point,
        // abandonSend removes the file.
        if (::close(std::exchange(m_fd, -1)) != 0) {
            failSend("close failed", errno);
            return;
        }
        // The time is set after closing, so no later write can change it.
        const utimbuf times{time_t(mtime), time_t(mtime)};
        ::utime(m_sendPath.constData(), &times);
    }
    // Clearing the path lets the destructor's abandonSend leave the finished file in place.
    m_sendPath.clear();
    send(SyncProtocol::okay());
}

void SyncService::failSend(const QByteArray &reason, int error)
{
    abandonSend();
    send(SyncProtocol::fail(reason + ": " + errorText(error)));
    // The host keeps sending the rest of the file; it is read and thrown away up to DONE.
    m_state = State::Discarding;
}

void SyncService::abandonSend()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_sendPath.isEmpty())
        ::unlink(m_sendPath.constData());
    m_sendPath.clear();
}

void SyncService::beginReceive(const QString &path)
{
    // A denied path reports EACCES without touching the host.
    int error = EACCES;
    if (!context().files.isInsideDenied(path)) {
        const QByteArray host = context().files.hostPath(path);
        m_recvFd = ::open(host.constData(), O_RDONLY | O_CLOEXEC);
        error = errno;
    }
    if (m_recvFd < 0) {
        send(SyncProtocol::fail("open failed: " + errorText(error)));
        return;
    }
    m_state = State::Receiving;
    pumpReceive();
}

void SyncService::pumpReceive()
{
    // Guards against re-entry through readyForMore() while a pump is already running.
    if (m_pumping)
        return;
    m_pumping = true;
    // Output is bounded by twice the connection's maximum payload, counting what still waits in
    // the backlog. With 1 MiB that bound is 2 MiB, and readyForMore() resumes the pull once the
    // backlog drains.
    const qsizetype window = 2 * qsizetype(connection()->maxPayload());
    QByteArray out;
    out.reserve(window + SyncProtocol::MaxData);
    while (m_state == State::Receiving && backlog() + out.size() < window) {
        // Each DATA message is read straight behind its header.
        const qsizetype at = out.size();
        out.resize(at + SyncProtocol::RequestSize + SyncProtocol::MaxData);
        const ssize_t n = ::read(m_recvFd, out.data() + at + SyncProtocol::RequestSize, SyncProtocol::MaxData);
        const int error = errno;
        // n may be -1; the buffer then shrinks to just the header, and the branches below cut it
        // back to `at`.
        out.resize(at + SyncProtocol::RequestSize + std::max<ssize_t>(n, 0));
        if (n < 0 && error == EINTR) {
            out.resize(at);
            continue;
        }
        // End of file sends DONE and a read error sends a fail message. Either way the pull ends
        // and requests are accepted again.
        if (n <= 0) {
            out.resize(at);
            out += n == 0 ? SyncProtocol::done() : SyncProtocol::fail("read failed: " + errorText(error));
            ::close(std::exchange(m_recvFd, -1));
            m_state = State::Requests;
            break;
        }
        // The header is written after the read, once the chunk's real length is known.
        memcpy(out.data() + at, SyncProtocol::header(SyncProtocol::Data, quint32(n)).constData(), SyncProtocol::RequestSize);
        if (context().link->countFileBytes(n)) {
            dropConnection();
            // Nothing read in this round is sent once the link has dropped.
            m_pumping = false;
            return;
        }
    }
    if (!out.isEmpty())
        send(out);
    m_pumping = false;
    // Requests that arrived while the file was going out; inside process() its loop goes on.
    if (m_state == State::Requests && !m_processing && !m_input.isEmpty())
        process();
}

void SyncService::readyForMore()
{
    if (m_state == State::Receiving)
        pumpReceive();
}

void SyncService::dropConnection()
{
    m_state = State::Ended;
    // The drop is queued, so the connection is torn down after this service's current call returns
    // rather than during it. Meanwhile, Ended stops any further processing and acknowledgement.
    QMetaObject::invokeMethod(connection(), &Connection::drop, Qt::QueuedConnection);
}
