/*
 * Runs a command inside the sandbox with its standard streams wired to pipes or a pseudo-terminal,
 * then drives it entirely from the Qt event loop without blocking. Output is read through up to
 * two Reader slots, each watched by a read notifier; input is buffered in m_pendingInput and
 * written whenever the descriptor accepts more; exit is noticed through a pidfd notifier. finished
 * is emitted only after the process has been reaped and every reader has hit end of file, so no
 * output arrives after it. Once an output passes eagerBytes, small reads pause that reader for
 * restMs so the pipe can fill.
 */
#include "ChildProcess.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A phone's toybox writes a long listing a few bytes at a time. Read at once, every piece
// would become a message of its own through adb, and relaying them takes the processors
// the command itself needs (they are the computer's, shared with adb and the program under
// test; a real phone's are its own). So once an output has grown long, a small read is
// followed by a short rest while the pipe, made roomy, fills.
constexpr qint64 eagerBytes = 64 * 1024;
// After an output has passed eagerBytes, a read shorter than this makes the reader rest. For
// example, a 200-byte read at 70000 bytes total rests, while a 20000-byte read does not.
constexpr qint64 smallRead = 16 * 1024;
constexpr int restMs = 5;
// Requested through F_SETPIPE_SZ in start; the result is not checked, so the kernel may grant
// less.
constexpr int pipeRoom = 1024 * 1024;

// Lets reads and writes return EAGAIN instead of stalling the event loop.
void setNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Takes a non-const list so data() yields writable char pointers for exec. The pointers stay valid
// only while the strings live unchanged, and the final nullptr ends the array.
std::vector<char *> pointers(QList<QByteArray> &strings)
{
    std::vector<char *> result;
    for (QByteArray &s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

}

ChildProcess::ChildProcess(QObject *parent) : QObject(parent) {}

// Kills the whole process group, then waits, blocking, so no zombie remains before the descriptors
// are closed.
ChildProcess::~ChildProcess()
{
    kill();
    if (m_pid > 0 && !m_exited)
        waitpid(m_pid, nullptr, 0);
    for (Reader &reader : m_readers)
        closeReader(reader);
    delete m_inputNotifier;
    if (m_inputFd >= 0)
        ::close(m_inputFd);
    delete m_exitNotifier;
    if (m_pidFd >= 0)
        ::close(m_pidFd);
}

// In Terminal mode the pty master is both reader 0 and the input descriptor. In Merged mode stderr
// shares stdout's write end, and only Separate creates a third pipe.
bool ChildProcess::start(const SandboxPlan &plan, const QList<QByteArray> &argv,
                         const QList<QByteArray> &env, Streams streams)
{
    int childIn = -1, childOut = -1, childErr = -1;
    int terminal = -1;
    if (streams == Streams::Terminal) {
        int master = -1, slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            m_error = QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        // openpty leaves the master inheritable; close-on-exec keeps the command from holding its
        // own master.
        fcntl(master, F_SETFD, FD_CLOEXEC);
        m_readers[0].fd = master;
        m_inputFd = master;
        m_inputIsTerminal = true;
        terminal = slave;
    } else {
        int in[2], out[2], err[2] = {-1, -1};
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0
            || (streams == Streams::Separate && pipe2(err, O_CLOEXEC) != 0)) {
            m_error = QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        childIn = in[0];
        m_inputFd = in[1];
        childOut = out[1];
        m_readers[0].fd = out[0];
        fcntl(out[0], F_SETPIPE_SZ, pipeRoom);
        fcntl(in[1], F_SETPIPE_SZ, pipeRoom);
        if (streams == Streams::Separate) {
            childErr = err[1];
            m_readers[1].fd = err[0];
            m_readers[1].channel = 2;
        } else {
            // Merged: both streams go to one pipe, so reader 1 stays unused.
            childErr = out[1];
        }
    }

    // The copies and pointer arrays are built before fork, so the child needs no allocation before
    // exec.
    QList<QByteArray> args = argv;
    QList<QByteArray> environment = env;
    std::vector<char *> argvPointers = pointers(args);
    std::vector<char *> envPointers = pointers(environment);

    m_pid = fork();
    if (m_pid < 0) {
        m_error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    if (m_pid == 0) {
        // Blocked signals and ignored dispositions survive exec, so the child clears what it
        // inherited from this process.
        sigset_t all;
        sigemptyset(&all);
        sigprocmask(SIG_SETMASK, &all, nullptr);
        for (int sig : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
            signal(sig, SIG_DFL);
        // A new session makes the child a process-group leader with id m_pid, which kill() relies
        // on to reach all descendants. It is also needed before TIOCSCTTY can take the pty as
        // controlling terminal.
        setsid();
        // The command goes when the phone does, even if the phone is killed outright.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (terminal >= 0) {
            ioctl(terminal, TIOCSCTTY, 0);
            childIn = childOut = childErr = terminal;
        }
        dup2(childIn, STDIN_FILENO);
        dup2(childOut, STDOUT_FILENO);
        dup2(childErr, STDERR_FILENO);
        // Only descriptors 0-2 reach the command.
        close_range(3, ~0u, 0);
        execInSandbox(plan, argvPointers.data(), envPointers.data());
    }

    // Closes the child's ends in the parent so end of file arrives once the command side closes
    // them. childErr is skipped when it equals childOut to avoid closing it twice.
    for (int fd : {childIn, childOut, childErr == childOut ? -1 : childErr, terminal}) {
        if (fd >= 0)
            ::close(fd);
    }
    // A pidfd becomes readable when the process exits.
    m_pidFd = int(syscall(SYS_pidfd_open, m_pid, 0));
    m_exitNotifier = new QSocketNotifier(m_pidFd, QSocketNotifier::Read, this);
    connect(m_exitNotifier, &QSocketNotifier::activated, this, &ChildProcess::reap);

    for (Reader &reader : m_readers) {
        if (reader.fd < 0)
            continue;
        setNonBlocking(reader.fd);
        reader.notifier = new QSocketNotifier(reader.fd, QSocketNotifier::Read, this);
        // The lambda holds a reference to an array member, which stays at a fixed address for the
        // object's lifetime.
        connect(reader.notifier, &QSocketNotifier::activated, this, [this, &reader] { readFrom(reader); });
    }
    setNonBlocking(m_inputFd);
    m_inputNotifier = new QSocketNotifier(m_inputFd, QSocketNotifier::Write, this);
    // A writable descriptor would fire continuously, so this notifier is enabled only after a
    // write meets EAGAIN.
    m_inputNotifier->setEnabled(false);
    connect(m_inputNotifier, &QSocketNotifier::activated, this, &ChildProcess::flushInput);
    return true;
}

void ChildProcess::readFrom(Reader &reader)
{
    char buffer[65536];
    const ssize_t n = ::read(reader.fd, buffer, sizeof buffer);
    if (n > 0) {
        reader.total += n;
        emit output(reader.channel, QByteArray(buffer, n));
        if (n < smallRead && reader.total >= eagerBytes && reader.notifier) {
            reader.resting = true;
            reader.notifier->setEnabled(false);
            QTimer::singleShot(restMs, Qt::PreciseTimer, this, [this, &reader] {
                reader.resting = false;
                // Stays off if output was paused meanwhile, or if the reader was closed (its
                // notifier is then null).
                if (reader.notifier && !m_paused)
                    reader.notifier->setEnabled(true);
            });
        }
        return;
    }
    // Only EAGAIN and EINTR are transient; zero or any other error is treated as end of file.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // End of file; a terminal's master reports EIO once every holder of the slave is gone.
    closeReader(reader);
    finishIfDone();
}

void ChildProcess::closeReader(Reader &reader)
{
    if (reader.fd < 0)
        return;
    delete reader.notifier;
    reader.notifier = nullptr;
    // In terminal mode this descriptor also carries input, so input ends with it and is not closed
    // twice.
    if (reader.fd == m_inputFd) {
        m_inputFd = -1;
        delete m_inputNotifier;
        m_inputNotifier = nullptr;
    }
    ::close(reader.fd);
    reader.fd = -1;
}

void ChildProcess::writeInput(const QByteArray &data)
{
    // Data is discarded, yet inputWritten still fires so a caller waiting on it proceeds.
    if (m_inputFd < 0 || m_closeInputWhenDrained) {
        emit inputWritten();
        return;
    }
    m_pendingInput += data;
    flushInput();
}

void ChildProcess::closeInput()
{
    // A pty's input cannot be closed apart from its output, which shares the master.
    if (m_inputIsTerminal)
        return;
    m_closeInputWhenDrained = true;
    flushInput();
}

void ChildProcess::flushInput()
{
    if (m_inputFd < 0)
        return;
    while (!m_pendingInput.isEmpty()) {
        // Partial writes remove only the accepted prefix, and the loop retries until EAGAIN or the
        // buffer is empty.
        const ssize_t n = ::write(m_inputFd, m_pendingInput.constData(), size_t(m_pendingInput.size()));
        if (n < 0 && errno == EAGAIN) {
            m_inputNotifier->setEnabled(true);
            return;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The command no longer reads its input (EPIPE): what it did not take is dropped.
            m_pendingInput.clear();
            break;
        }
        m_pendingInput.remove(0, n);
    }
    m_inputNotifier->setEnabled(false);
    // Closing the write end gives the command end of file on stdin.
    if (m_closeInputWhenDrained && !m_inputIsTerminal) {
        delete m_inputNotifier;
        m_inputNotifier = nullptr;
        ::close(m_inputFd);
        m_inputFd = -1;
    }
    emit inputWritten();
}

void ChildProcess::setOutputPaused(bool paused)
{
    m_paused = paused;
    for (Reader &reader : m_readers) {
        if (reader.notifier)
            reader.notifier->setEnabled(!paused && !reader.resting);
    }
}

void ChildProcess::setWindowSize(int rows, int cols, int xPixels, int yPixels)
{
    if (!m_inputIsTerminal || m_inputFd < 0)
        return;
    // winsize order is rows, columns, x pixels, y pixels; setting it signals SIGWINCH to the
    // terminal's foreground group.
    winsize size{quint16(rows), quint16(cols), quint16(xPixels), quint16(yPixels)};
    ioctl(m_inputFd, TIOCSWINSZ, &size);
}

void ChildProcess::kill()
{
    if (m_pid > 0 && !m_exited)
        ::kill(-m_pid, SIGKILL);
}

void ChildProcess::reap()
{
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) != m_pid)
        return;
    m_exited = true;
    // The pidfd stays readable after reaping, so its notifier must be switched off.
    m_exitNotifier->setEnabled(false);
    // A command killed by SIGKILL (9) reports 128 + 9 = 137.
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    finishIfDone();
}

void ChildProcess::finishIfDone()
{
    // Called from both reap and readFrom; whichever happens last emits, and m_finished keeps it to
    // one emission.
    if (m_finished || !m_exited || m_readers[0].fd >= 0 || m_readers[1].fd >= 0)
        return;
    m_finished = true;
    emit finished(m_exitCode);
}
