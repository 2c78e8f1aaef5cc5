#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>

class QSocketNotifier;

// Reads a child's standard output from a pipe on the owner's event loop, at once while the
// output is short and in batches once it is long.
//
// The phone's toybox writes a long listing a few bytes at a time, and everything between it
// and us hands on each piece as it comes: a reader that wakes for every piece keeps the
// chain relaying pieces of a few dozen bytes, and on a computer whose processors also run
// the phone's side that work is taken from the listing itself. So once `eagerBytes` have
// come, a small read (under `smallRead`) is followed by a pause of a few milliseconds; the
// pipe is made large enough that the writer never waits meanwhile.
class PipeReader : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype eagerBytes = 64 * 1024;
    static constexpr qsizetype smallRead = 16 * 1024;
    static constexpr int pauseMs = 5;

    // Reads `fd` (taken over and closed by this reader), switched to non-blocking reads.
    explicit PipeReader(int fd, QObject *parent = nullptr);
    ~PipeReader() override;

    // Takes everything the pipe holds now, without waiting for its writers to close it, and
    // stops reading: for a child that has exited, whose output may still be held open by a
    // process it left behind. Emits what it read, then `ended`.
    void drain();

Q_SIGNALS:
    void received(const QByteArray &bytes);
    // End of file, a failed read or a drain; follows the last `received`, once.
    void ended();

private:
    // One read: how many bytes it took, 0 at the end (or when reading failed), -1 when the
    // pipe is empty for now.
    qsizetype readOnce();
    void readReady();
    void close();

    int m_fd;
    QByteArray m_buffer;
    qsizetype m_total = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_resume;
};
