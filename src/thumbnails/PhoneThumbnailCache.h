#pragma once

#include <QImage>
#include <QMutex>
#include <QString>

#include <optional>

struct FileEntry;

// Thumbnails of phone files kept on this computer, so a folder opened again costs no adb
// run: one small JPEG per phone serial, path, size and modification time (a file that
// changes gets a new key), and an empty marker for a file known to have none. The folder is
// bounded: past its cap the oldest files go. Safe to use from several threads.
class PhoneThumbnailCache
{
public:
    explicit PhoneThumbnailCache(QString folder, qint64 capBytes = defaultCapBytes);
    static constexpr qint64 defaultCapBytes = 64 * 1024 * 1024;
    // tessary/thumbnails in the user's cache folder.
    static QString defaultFolder();

    static QString key(const QString &serial, const FileEntry &entry);

    // The cached thumbnail; a null image when the file is known to have none; nothing when
    // the file was never seen.
    std::optional<QImage> find(const QString &key) const;
    // Keeps `image` (null: none) under `key`, then trims the folder to its cap.
    void store(const QString &key, const QImage &image);

    QString folder() const { return m_folder; }

private:
    void trim();

    QString m_folder;
    qint64 m_capBytes;
    mutable QMutex m_lock;
    qint64 m_bytes = -1; // the folder's size, measured at the first store
};
