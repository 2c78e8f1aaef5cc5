#include "thumbnails/ThumbnailLoader.h"

#include "thumbnails/ImageNames.h"
#include "thumbnails/LocalThumbnail.h"
#include "thumbnails/PhoneHeads.h"
#include "thumbnails/PhoneThumbnailCache.h"
#include "thumbnails/ThumbnailImage.h"

#include <QFuture>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

namespace {

// Files read whole at most this many to a run: 16 MB of answer at the most.
constexpr qsizetype wholePerRun = 8;

// Photos whose camera preview lies in their first bytes: JPEGs and HEIF photos.
bool isPreviewPhotoName(const QString &name)
{
    const QString lower = name.toLower();
    for (const char *suffix : {".jpg", ".jpeg", ".heic", ".heif"})
        if (lower.endsWith(QLatin1String(suffix)))
            return true;
    return false;
}

// The thread pool's part of a phone batch: the cache's answers, nothing for what it lacks.
QFuture<QList<std::optional<QImage>>> startCacheLookup(std::shared_ptr<PhoneThumbnailCache> cache, QStringList keys)
{
    return QtConcurrent::run([cache, keys] {
        QList<std::optional<QImage>> found;
        for (const QString &key : keys)
            found.append(cache->find(key));
        return found;
    });
}

// Decodes each file's bytes (its head's EXIF preview, or the whole small file) and keeps the
// outcome in the cache: a thumbnail, or the mark of none when the file cannot give one (no
// preview and too large to read whole). A file the phone did not answer for is not kept.
QFuture<QList<QImage>> startDecode(std::shared_ptr<PhoneThumbnailCache> cache, QStringList keys,
                                   QList<std::optional<QByteArray>> bytes, QList<qint64> sizes, bool whole)
{
    return QtConcurrent::run([cache, keys, bytes, sizes, whole] {
        QList<QImage> images;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (!bytes.at(i)) {
                images.append(QImage());
                continue;
            }
            const QByteArray &read = *bytes.at(i);
            const bool all = whole || read.size() == sizes.at(i);
            QImage image = whole ? QImage() : thumbnailFromHead(read);
            if (image.isNull() && all)
                image = scaledImage(read);
            if (!image.isNull() || all || sizes.at(i) > ThumbnailLoader::smallWholeBytes)
                cache->store(keys.at(i), image);
            images.append(image);
        }
        return images;
    });
}

QFuture<QList<QImage>> startLocal(QStringList paths)
{
    return QtConcurrent::run([paths] {
        QList<QImage> images;
        for (const QString &path : paths)
            images.append(localThumbnail(path));
        return images;
    });
}

} // namespace

ThumbnailLoader::ThumbnailLoader(QObject *parent) : QObject(parent) {}

ThumbnailLoader::ThumbnailLoader(QString serial, std::shared_ptr<PhoneThumbnailCache> cache, QObject *parent)
    : QObject(parent), m_serial(std::move(serial)), m_cache(std::move(cache))
{
}

bool ThumbnailLoader::wants(const FileEntry &entry) const
{
    // A name that could not be read exactly names no file a command may be given.
    if (entry.isDirectory || entry.path.contains(QChar::ReplacementCharacter))
        return false;
    return m_serial ? isPhoneImageName(entry.name) : isLocalImageName(entry.name);
}

QString ThumbnailLoader::key(const FileEntry &entry)
{
    return entry.path + QChar(0) + QString::number(entry.size) + QChar(0) + entry.modified;
}

void ThumbnailLoader::setFolder(const QList<FileEntry> &entries)
{
    // A reload of the same folder (a copy landed in it) loads only what is new.
    m_wanted.clear();
    m_background.clear();
    QSet<QString> answered;
    for (const FileEntry &entry : entries) {
        if (!wants(entry))
            continue;
        const QString k = key(entry);
        if (m_answered.contains(k))
            answered.insert(k);
        else
            m_background.append(entry);
    }
    m_answered = std::move(answered);
    schedulePump();
}

void ThumbnailLoader::request(const FileEntry &entry)
{
    if (!wants(entry) || m_pending.contains(key(entry)))
        return;
    if (!m_wanted.isEmpty() && m_wanted.last() == entry)
        return;
    m_wanted.removeOne(entry);
    m_wanted.append(entry);
    if (m_wanted.size() > wantedLimit)
        m_wanted.remove(0, m_wanted.size() - wantedLimit);
    schedulePump();
}

void ThumbnailLoader::resume()
{
    schedulePump();
}

void ThumbnailLoader::schedulePump()
{
    // The rows a view paints ask one by one: they go out together after the paint.
    if (m_pumpScheduled)
        return;
    m_pumpScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_pumpScheduled = false;
        pump();
    });
}

QList<FileEntry> ThumbnailLoader::takeBatch()
{
    QList<FileEntry> batch;
    const auto take = [&](const FileEntry &entry) {
        const QString k = key(entry);
        if (m_pending.contains(k))
            return;
        m_pending.insert(k);
        batch.append(entry);
    };
    // The rows asked for last are the ones in view now; they go alone, so they come first.
    while (!m_wanted.isEmpty() && batch.size() < batchSize)
        take(m_wanted.takeLast());
    if (!batch.isEmpty())
        return batch;
    while (!m_background.isEmpty() && batch.size() < batchSize)
        take(m_background.takeFirst());
    return batch;
}

void ThumbnailLoader::pump()
{
    if (m_running >= batchesAtOnce || (m_wanted.isEmpty() && m_background.isEmpty()))
        return;
    // A copy running on the phone has the link to itself; the loader looks again a little
    // later (and at once when resumed).
    if (m_serial && m_busy && m_busy()) {
        if (!m_busyRetry) {
            m_busyRetry = true;
            QTimer::singleShot(busyRetryMs, this, [this] {
                m_busyRetry = false;
                schedulePump();
            });
        }
        return;
    }
    QList<FileEntry> batch = takeBatch();
    if (batch.isEmpty())
        return;
    ++m_running;
    // Another batch may start beside this one: its adb run overlaps this one's decoding.
    if (m_running < batchesAtOnce)
        schedulePump();
    run(std::move(batch));
}

void ThumbnailLoader::deliver(const FileEntry &entry, const QImage &image)
{
    const QString k = key(entry);
    m_pending.remove(k);
    m_answered.insert(k);
    emit ready(k, image);
}

void ThumbnailLoader::finishBatch()
{
    --m_running;
    schedulePump();
}

void ThumbnailLoader::run(QList<FileEntry> batch)
{
    QPointer<ThumbnailLoader> self(this);
    if (m_serial)
        runPhone(self, std::move(batch));
    else
        runLocal(self, std::move(batch));
}

QCoro::Task<> ThumbnailLoader::runLocal(QPointer<ThumbnailLoader> self, QList<FileEntry> batch)
{
    QStringList paths;
    for (const FileEntry &entry : std::as_const(batch))
        paths << entry.path;
    QFuture<QList<QImage>> work = startLocal(paths);
    const QList<QImage> images = co_await work;
    if (!self)
        co_return;
    for (qsizetype i = 0; i < batch.size(); ++i)
        self->deliver(batch.at(i), images.at(i));
    self->finishBatch();
}

QCoro::Task<> ThumbnailLoader::runPhone(QPointer<ThumbnailLoader> self, QList<FileEntry> batch)
{
    QStringList keys;
    for (const FileEntry &entry : std::as_const(batch))
        keys << PhoneThumbnailCache::key(*self->m_serial, entry);
    QFuture<QList<std::optional<QImage>>> lookup = startCacheLookup(self->m_cache, keys);
    const QList<std::optional<QImage>> cached = co_await lookup;
    if (!self)
        co_return;
    QList<FileEntry> heads;
    QList<FileEntry> whole;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const FileEntry &entry = batch.at(i);
        if (cached.at(i))
            self->deliver(entry, *cached.at(i));
        else if (isPreviewPhotoName(entry.name))
            heads.append(entry);
        else if (entry.size <= smallWholeBytes)
            whole.append(entry);
        else
            self->deliver(entry, QImage());
    }
    // Photos without a preview of their own join the small files read whole.
    if (!heads.isEmpty()) {
        const QList<FileEntry> lacking = co_await readFromPhone(self, heads, false);
        if (!self)
            co_return;
        whole += lacking;
    }
    while (!whole.isEmpty()) {
        const QList<FileEntry> part = whole.first(std::min(whole.size(), wholePerRun));
        whole.remove(0, part.size());
        co_await readFromPhone(self, part, true);
        if (!self)
            co_return;
    }
    self->finishBatch();
}

QCoro::Task<QList<FileEntry>> ThumbnailLoader::readFromPhone(QPointer<ThumbnailLoader> self, QList<FileEntry> files,
                                                              bool whole)
{
    const qint64 limit = whole ? smallWholeBytes : headBytes;
    QList<FileEntry> lacking;
    while (!files.isEmpty() && self) {
        QStringList paths;
        for (const FileEntry &file : std::as_const(files))
            paths << file.path;
        const QList<FileEntry> part = files.first(headsPerRun(paths, limit));
        files.remove(0, part.size());
        const QString serial = *self->m_serial;
        QList<FileHead> heads;
        ++self->m_adbRuns;
        try {
            heads = co_await readPhoneHeads(serial, part, limit);
        } catch (const std::exception &) {
            // No phone or no adb: these rows keep their icons.
        }
        if (!self)
            co_return lacking;
        QStringList keys;
        QList<qint64> sizes;
        QList<std::optional<QByteArray>> bytes(part.size());
        for (const FileEntry &file : part) {
            keys << PhoneThumbnailCache::key(serial, file);
            sizes << file.size;
        }
        for (const FileHead &head : std::as_const(heads)) {
            self->m_bytesRead += head.bytes.size();
            bytes[head.index] = head.bytes;
        }
        QFuture<QList<QImage>> decode = startDecode(self->m_cache, keys, bytes, sizes, whole);
        const QList<QImage> images = co_await decode;
        if (!self)
            co_return lacking;
        for (qsizetype i = 0; i < part.size(); ++i) {
            const FileEntry &file = part.at(i);
            // A head that was the whole file has been decoded whole already.
            const bool readWhole = whole || (bytes.at(i) && bytes.at(i)->size() == file.size);
            if (images.at(i).isNull() && bytes.at(i) && !readWhole && file.size <= smallWholeBytes) {
                lacking.append(file);
                continue;
            }
            self->deliver(file, images.at(i));
        }
    }
    co_return lacking;
}
