#pragma once

#include "bridge/CancelToken.h"
#include "bridge/ChildStreams.h"
#include "bridge/OutputCap.h"
#include "bridge/ProcessResult.h"
#include "bridge/RunMode.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PipeReader;
class TerminalReader;

// One run of a child process on the thread's event loop: both output streams are read as
// data arrives (standard output through a PipeReader, or a pseudo-terminal through a
// TerminalReader), `done()` is emitted once the child has exited and its streams are
// drained. `streams` may give the child other standard input and output (ChildStreams);
// `onChunk` gets standard output's text as it arrives. Standard output handed over so is
// kept only in its last lines (OutputCap), and a stream kept whole that passes its cap ends
// the child. Used by ADB::run; lives on the thread that
// created it.
class ChildProcess : public QObject
{
    Q_OBJECT
public:
    ChildProcess(QString program, QStringList args, CancelTokenPtr token,
                 std::function<void(const QString &)> onChunk, RunMode mode,
                 std::function<void(qint64)> onStarted = {},
                 ChildStreams streams = {});
    ~ChildProcess() override;

    void start();
    bool isDone() const { return m_done; }
    // The system's reason when the child could not be started.
    std::optional<QString> startError() const { return m_startError; }
    // A stream passed its cap: the child was ended and the result holds nothing of it.
    bool outputTooLong() const { return m_out.overflowed() || m_err.overflowed(); }
    ProcessResult result() const;

    // How many children of this thread's runs have not yet ended.
    static qsizetype runningCount();
    // At quit: asks every child of this thread's runs that still runs to terminate, lets
    // the event loop see them end for up to `grace`, then kills those that have not. A child
    // never outlives Tessary for long in any case: it is started with the parent-death signal,
    // so even a crash or a kill of Tessary terminates it.
    static void endAll(std::chrono::milliseconds grace);

Q_SIGNALS:
    void done();

private:
    void onStarted();
    void onErrorOccurred(QProcess::ProcessError error);
    void onFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void readStandardError();
    void takeOutput(const QByteArray &bytes);
    void deliver(const QByteArray &bytes);
    bool openOutputPipe();
    bool openTerminal();
    // Opens the files of m_streams; false (errno set, what failed in m_streamFailure) when one
    // cannot be opened.
    bool openStreams();
    void closeStreams();
    void closeOutput();
    void finishIfComplete();
    void overflowed();
    void feedInput();

    QProcess m_process;
    CancelTokenPtr m_token;
    std::function<void(const QString &)> m_onChunk;
    RunMode m_mode;
    std::function<void(qint64)> m_onStarted;
    ChildStreams m_streams;
    int m_inputFd = -1;
    int m_outputFd = -1;
    QString m_streamFailure;
    qint64 m_pid = 0;

    OutputCap m_out;
    OutputCap m_err{OutputCap::Keep::whole};
    int m_status = 0;
    bool m_exited = false;
    bool m_done = false;
    std::optional<QString> m_startError;

    // The read end of standard output's pipe (until a PipeReader takes it), or the
    // terminal's master; the child's end until it has started.
    int m_master = -1;
    int m_slave = -1;
    bool m_outputAtEnd = true;
    std::unique_ptr<PipeReader> m_pipeReader;
    std::unique_ptr<TerminalReader> m_terminalReader;
};
