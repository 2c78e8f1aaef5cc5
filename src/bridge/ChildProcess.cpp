#include "bridge/ChildProcess.h"

#include "bridge/PipeReader.h"
#include "bridge/TerminalReader.h"
#include "bridge/TerminalText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QProcessEnvironment>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <termios.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace {

// Every ChildProcess whose child may still run, for endAll.
QMutex runningLock;
QSet<ChildProcess *> running;

void forget(ChildProcess *child)
{
    QMutexLocker locker(&runningLock);
    running.remove(child);
}

QList<ChildProcess *> runningOnThisThread()
{
    QMutexLocker locker(&runningLock);
    QList<ChildProcess *> children;
    for (ChildProcess *child : std::as_const(running))
        if (child->thread() == QThread::currentThread())
            children << child;
    return children;
}

} // namespace

qsizetype ChildProcess::runningCount()
{
    return runningOnThisThread().size();
}

void ChildProcess::endAll(std::chrono::milliseconds grace)
{
    for (ChildProcess *child : runningOnThisThread())
        child->m_process.terminate();
    const QDeadlineTimer deadline(grace);
    while (runningCount() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (ChildProcess *child : runningOnThisThread()) {
        child->m_process.kill();
        child->m_process.waitForFinished(1000);
    }
}

ChildProcess::ChildProcess(QString program, QStringList args, CancelTokenPtr token,
                           std::function<void(const QString &)> onChunk, RunMode mode,
                           std::function<void(qint64)> onStarted, ChildStreams streams)
    : m_token(std::move(token)), m_onChunk(std::move(onChunk)), m_mode(mode), m_onStarted(std::move(onStarted)),
      m_streams(std::move(streams)),
      m_out(m_streams.onOutput || m_onChunk ? OutputCap::Keep::tail : OutputCap::Keep::whole)
{
    m_process.setProgram(program);
    m_process.setArguments(args);

    QObject::connect(&m_process, &QProcess::started, this, &ChildProcess::onStarted);
    QObject::connect(&m_process, &QProcess::errorOccurred, this, &ChildProcess::onErrorOccurred);
    QObject::connect(&m_process, &QProcess::finished, this, &ChildProcess::onFinished);
    QObject::connect(&m_process, &QProcess::readyReadStandardError, this, &ChildProcess::readStandardError);
}

ChildProcess::~ChildProcess()
{
    forget(this);
    QObject::disconnect(&m_process, nullptr, this, nullptr);
    if (m_token && m_pid > 0)
        m_token->detach(m_pid);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
    closeOutput();
    closeStreams();
}

void ChildProcess::start()
{
    // Standard input never comes from our own terminal: adb would forward what the user
    // types to the phone, and push/pull size their progress lines by stdin's width.
    const bool fedInput = bool(m_streams.feedInput);
    if (fedInput)
        QObject::connect(&m_process, &QProcess::bytesWritten, this, &ChildProcess::feedInput);
    else
        m_process.setStandardInputFile(QProcess::nullDevice());
    const bool terminal = m_mode == RunMode::Terminal;
    if (!openStreams()) {
        m_startError = QStringLiteral("Could not open \u201C%1\u201D: %2")
                           .arg(m_streamFailure, QString::fromLocal8Bit(strerror(errno)));
        closeStreams();
        m_done = true;
        emit done();
        return;
    }
    if (!(terminal ? openTerminal() : openOutputPipe())) {
        m_startError = (terminal ? QStringLiteral("Could not open a pseudo-terminal: %1")
                                 : QStringLiteral("Could not open a pipe: %1"))
                           .arg(QString::fromLocal8Bit(strerror(errno)));
        m_done = true;
        emit done();
        return;
    }
    if (terminal) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString term = env.value(QStringLiteral("TERM"));
        if (term.isEmpty() || term == QLatin1String("dumb"))
            env.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));
        m_process.setProcessEnvironment(env);
    }
    // Standard output is a pipe or terminal of our own, not QProcess's pipe, which is read the
    // moment each piece arrives (see PipeReader).
    m_process.setStandardOutputFile(QProcess::nullDevice());
    const int childEnd = m_outputFd >= 0 ? m_outputFd : m_slave;
    const int inputEnd = m_inputFd;
    const pid_t parent = ::getpid();
    m_process.setChildProcessModifier([childEnd, inputEnd, parent, fedInput] {
        ::dup2(childEnd, STDOUT_FILENO);
        if (inputEnd >= 0)
            ::dup2(inputEnd, STDIN_FILENO);
        // The input pipe is refilled once per turn of our event loop: a larger pipe holds
        // more than a turn's worth of a stream, so the child never waits on a busy loop.
        if (fedInput)
            ::fcntl(STDIN_FILENO, F_SETPIPE_SZ, 1024 * 1024);
        // Ended with Tessary, however Tessary ends (adb's own server is a child of adb, whose
        // fork clears this, so the server lives on as it should).
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
    });
    {
        QMutexLocker locker(&runningLock);
        running.insert(this);
    }
    m_process.start(fedInput ? QIODevice::ReadWrite : QIODevice::ReadOnly);
}

void ChildProcess::feedInput()
{
    // A few pieces ahead of the child (the pipe itself holds one MiB), no more.
    constexpr qint64 ahead = 2 * 1024 * 1024;
    while (m_streams.feedInput && m_process.state() == QProcess::Running && m_process.bytesToWrite() < ahead) {
        const QByteArray bytes = m_streams.feedInput();
        if (bytes.isEmpty()) {
            m_streams.feedInput = {};
            m_process.closeWriteChannel();
            return;
        }
        m_process.write(bytes);
    }
}

bool ChildProcess::openStreams()
{
    if (!m_streams.inputFile.isEmpty()) {
        m_inputFd = ::open(QFile::encodeName(m_streams.inputFile).constData(), O_RDONLY | O_CLOEXEC);
        if (m_inputFd < 0 || ::lseek(m_inputFd, m_streams.inputOffset, SEEK_SET) < 0) {
            m_streamFailure = m_streams.inputFile;
            return false;
        }
    }
    if (!m_streams.appendOutputTo.isEmpty()) {
        m_outputFd = ::open(QFile::encodeName(m_streams.appendOutputTo).constData(),
                            O_WRONLY | O_APPEND | O_CLOEXEC);
        if (m_outputFd < 0) {
            m_streamFailure = m_streams.appendOutputTo;
            return false;
        }
    }
    return true;
}

void ChildProcess::closeStreams()
{
    for (int *fd : {&m_inputFd, &m_outputFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool ChildProcess::openOutputPipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    m_master = ends[0];
    m_slave = ends[1];
    m_outputAtEnd = false;
    return true;
}

bool ChildProcess::openTerminal()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return false;
    char name[128];
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0
        || ::ptsname_r(m_master, name, sizeof name) != 0) {
        closeOutput();
        return false;
    }
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        closeOutput();
        return false;
    }
    // No output post-processing: lines keep their "\n" ends as through a pipe.
    termios attributes {};
    if (::tcgetattr(m_slave, &attributes) == 0) {
        attributes.c_oflag &= ~OPOST;
        attributes.c_lflag &= ~ECHO;
        ::tcsetattr(m_slave, TCSANOW, &attributes);
    }
    m_outputAtEnd = false;
    return true;
}

void ChildProcess::closeOutput()
{
    m_pipeReader.reset();
    m_terminalReader.reset();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
}

void ChildProcess::onStarted()
{
    // Only the child may hold the other end: a terminal reads its end of stream once the child
    // (and anything it passed the terminal to) is gone; a pipe is drained when the child exits.
    if (m_slave >= 0) {
        ::close(m_slave);
        m_slave = -1;
    }
    closeStreams();
    const auto follow = [this](auto *reader) {
        using Reader = std::remove_pointer_t<decltype(reader)>;
        QObject::connect(reader, &Reader::received, this, [this](const QByteArray &bytes) { takeOutput(bytes); });
        QObject::connect(reader, &Reader::ended, this, [this] {
            m_outputAtEnd = true;
            finishIfComplete();
        });
    };
    if (m_master >= 0 && m_mode == RunMode::Pipes) {
        m_pipeReader = std::make_unique<PipeReader>(std::exchange(m_master, -1));
        follow(m_pipeReader.get());
    } else if (m_master >= 0) {
        m_terminalReader = std::make_unique<TerminalReader>(m_master);
        follow(m_terminalReader.get());
    }
    m_pid = m_process.processId();
    if (m_token)
        m_token->attach(m_pid);
    if (m_onStarted)
        m_onStarted(m_pid);
    feedInput();
}

void ChildProcess::onErrorOccurred(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart || m_done)
        return;
    m_startError = m_process.errorString();
    forget(this);
    closeOutput();
    m_outputAtEnd = true;
    m_done = true;
    emit done();
}

void ChildProcess::onFinished(int exitCode, QProcess::ExitStatus)
{
    // QProcess drained standard error before reporting the exit; on a crash exit its exit
    // code is the signal's number. Standard output's pipe is drained of what the child wrote,
    // without waiting for a process it left behind to close it, as QProcess does.
    readStandardError();
    if (m_pipeReader)
        m_pipeReader->drain();
    if (m_token && m_pid > 0)
        m_token->detach(m_pid);
    m_status = exitCode;
    m_exited = true;
    forget(this);
    finishIfComplete();
}

void ChildProcess::finishIfComplete()
{
    if (m_done || !m_exited || !m_outputAtEnd)
        return;
    m_done = true;
    emit done();
}

void ChildProcess::readStandardError()
{
    const QByteArray bytes = m_process.readAllStandardError();
    if (bytes.isEmpty() || outputTooLong())
        return;
    if (!m_err.add(bytes))
        return overflowed();
    deliver(bytes);
}

void ChildProcess::takeOutput(const QByteArray &bytes)
{
    if (outputTooLong())
        return;
    if (!m_out.add(bytes))
        return overflowed();
    if (m_streams.onOutput)
        m_streams.onOutput(bytes);
    deliver(bytes);
}

void ChildProcess::overflowed()
{
    // What follows is read and dropped until the child has gone.
    if (m_process.state() != QProcess::NotRunning)
        m_process.terminate();
}

void ChildProcess::deliver(const QByteArray &bytes)
{
    if (!m_onChunk || !QByteArrayView(bytes).isValidUtf8())
        return;
    QString text = QString::fromUtf8(bytes);
    if (m_mode == RunMode::Terminal)
        text = stripTerminalEscapes(text);
    if (!text.isEmpty())
        m_onChunk(text);
}

ProcessResult ChildProcess::result() const
{
    ProcessResult result;
    result.status = m_status;
    result.output = QString::fromUtf8(m_out.bytes());
    result.error = QString::fromUtf8(m_err.bytes());
    result.data = m_out.bytes();
    if (m_mode == RunMode::Terminal)
        result.output = stripTerminalEscapes(result.output);
    return result;
}
