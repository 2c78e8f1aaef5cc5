/*
 * Wires a non-blocking pipe to a socket notifier and a one-shot timer. readReady does one read per
 * wake-up. After a small read past the eager threshold, it disables the notifier until the timer
 * enables it again. End of file, a failed read and drain all close the descriptor before emitting
 * ended, and both entry points return early once it is closed, so ended comes once.
 */
#include "bridge/PipeReader.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Room for what a fast writer produces during a pause; the kernel keeps its default where a
// user's pipes may not grow this large.
constexpr int pipeRoom = 1024 * 1024;

}

PipeReader::PipeReader(int fd, QObject *parent)
    : QObject(parent), m_fd(fd), m_buffer(256 * 1024, Qt::Uninitialized)
{
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &PipeReader::readReady);
    m_resume.setSingleShot(true);
    m_resume.setTimerType(Qt::PreciseTimer);
    m_resume.setInterval(pauseMs);
    connect(&m_resume, &QTimer::timeout, this, [this] {
        if (m_notifier)
            m_notifier->setEnabled(true);
    });
}

PipeReader::~PipeReader()
{
    close();
}

qsizetype PipeReader::readOnce()
{
    for (;;) {
        const ssize_t n = ::read(m_fd, m_buffer.data(), size_t(m_buffer.size()));
        if (n > 0) {
            // The pipe is enlarged once, on the read that crosses eagerBytes; fcntl's result is
            // not checked.
            if (m_total < eagerBytes && m_total + n >= eagerBytes)
                ::fcntl(m_fd, F_SETPIPE_SZ, pipeRoom);
            m_total += n;
            emit received(QByteArray(m_buffer.constData(), n));
            return n;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Empty for now: readReady does nothing, and the still-enabled notifier wakes it again.
        if (n < 0 && errno == EAGAIN)
            return -1;
        return 0;
    }
}

void PipeReader::readReady()
{
    if (m_fd < 0)
        return;
    const qsizetype n = readOnce();
    if (n == 0) {
        close();
        emit ended();
        return;
    }
    // Example: past 64 KiB, a 2 KiB read pauses reading for 5 ms, while a 20 KiB read leaves the
    // notifier on.
    if (n > 0 && n < smallRead && m_total >= eagerBytes) {
        m_notifier->setEnabled(false);
        m_resume.start();
    }
}

void PipeReader::drain()
{
    if (m_fd < 0)
        return;
    while (readOnce() > 0) {
    }
    close();
    emit ended();
}

void PipeReader::close()
{
    m_resume.stop();
    // Dropping the notifier before closing keeps it from watching a descriptor number that is no
    // longer this pipe's.
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
