#pragma once

#include "bridge/FileEntry.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class PhoneThumbnailCache;

// Makes the thumbnails of one pane's folder, the rows the user sees first, then the rest of
// the folder in the background, and hands each to the pane once (ready). On the phone the
// first bytes of a screenful of photos are read in one adb run and their EXIF previews
// decoded; a photo without one is read whole only when small (smallWholeBytes). Every
// decoding runs on the thread pool; the main thread only queues and hands over. Lives and is
// used on the main thread.
class ThumbnailLoader : public QObject
{
    Q_OBJECT

public:
    // A loader for this computer's files.
    explicit ThumbnailLoader(QObject *parent = nullptr);
    // A loader for one phone's files, cached in `cache`.
    ThumbnailLoader(QString serial, std::shared_ptr<PhoneThumbnailCache> cache, QObject *parent = nullptr);

    static constexpr qint64 headBytes = 128 * 1024;
    static constexpr qint64 smallWholeBytes = 2 * 1000 * 1000;
    static constexpr qsizetype batchSize = 32;
    static constexpr int busyRetryMs = 500;
    // Batches under way at once: the next one's adb run overlaps the last one's decoding.
    static constexpr int batchesAtOnce = 2;

    // The phone's serial; empty for this computer.
    QString serial() const { return m_serial.value_or(QString()); }
    // Whether the row may have a thumbnail at all (an image by its name).
    bool wants(const FileEntry &entry) const;
    // The identity of an entry's thumbnail: a changed file is another one.
    static QString key(const FileEntry &entry);

    // The folder's images, loaded in the background after what is asked for. Forgets the
    // previous folder's queue.
    void setFolder(const QList<FileEntry> &entries);
    // A row in view: its thumbnail comes before the background's.
    void request(const FileEntry &entry);
    // While this answers true (a copy is using the phone), no adb run starts; it is asked
    // again every busyRetryMs, and at once on resume().
    void setBusy(std::function<bool()> busy) { m_busy = std::move(busy); }
    void resume();

    // Runs of adb made so far (for the benchmarks' and tests' accounting).
    int adbRuns() const { return m_adbRuns; }
    qint64 bytesRead() const { return m_bytesRead; }

signals:
    // The thumbnail of the entry with this key; a null image when it has none.
    void ready(const QString &key, const QImage &image);

private:
    void pump();
    void schedulePump();
    // Starts one batch's work; finishBatch follows when it has ended.
    void run(QList<FileEntry> batch);
    static QCoro::Task<> runLocal(QPointer<ThumbnailLoader> self, QList<FileEntry> batch);
    static QCoro::Task<> runPhone(QPointer<ThumbnailLoader> self, QList<FileEntry> batch);
    // Reads the files' heads (or the whole files) in as few runs of adb as commands allow,
    // decodes and caches them and hands them over; the JPEGs without a preview that are small
    // enough to be read whole are returned instead.
    static QCoro::Task<QList<FileEntry>> readFromPhone(QPointer<ThumbnailLoader> self, QList<FileEntry> files, bool whole);
    QList<FileEntry> takeBatch();
    void finishBatch();
    void deliver(const FileEntry &entry, const QImage &image);
    // Rows asked for beyond these many are long out of view: the oldest are dropped.
    static constexpr qsizetype wantedLimit = 256;

    std::optional<QString> m_serial;
    std::shared_ptr<PhoneThumbnailCache> m_cache;
    std::function<bool()> m_busy;
    QList<FileEntry> m_wanted;     // rows in view, the latest last
    QList<FileEntry> m_background; // the rest of the folder, in its order
    QSet<QString> m_pending;       // keys taken into a batch and not yet answered
    QSet<QString> m_answered;      // keys of the folder answered already (the background skips them)
    int m_running = 0; // batches under way
    bool m_pumpScheduled = false;
    bool m_busyRetry = false;
    int m_adbRuns = 0;
    qint64 m_bytesRead = 0;
};
