#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <optional>

// Writes the local folder `root` as a tar stream, piece by piece, as a child takes it: the
// folder's contents (named "./…"), each folder before what it holds, files with their bytes,
// modes and modification dates, empty folders, symbolic links as links (as adb push sends
// them); devices and pipes are left out, as adb push leaves them. A folder or file that
// cannot be read ends the stream early, with a failure and without the end mark.
class TarPacker
{
public:
    explicit TarPacker(QString root);
    // Only the files `keys` of `root` (paths below it as "/sub/b.bin", in the order given),
    // each named in the stream as the entry of `names` at its index ("/0/b.bin"; its key
    // without them) and after the folders that lead to that name; one that is gone ends the
    // stream early.
    TarPacker(QString root, const QStringList &keys, const QStringList &names = {});
    ~TarPacker();
    TarPacker(const TarPacker &) = delete;
    TarPacker &operator=(const TarPacker &) = delete;

    // The next piece of the stream; empty once it has ended.
    QByteArray next();
    // Why the stream ended before its end, if it did.
    std::optional<QString> failure() const { return m_failure; }

private:
    bool startEntry(QByteArray &piece);
    void fail(const QString &reason);

    QString m_root;
    std::unique_ptr<QDirIterator> m_walk;
    // The listed entries still to send, when the packer was given a list: each as its path
    // below the root ("" for a folder that only leads to a name) and its name in the stream.
    QList<std::pair<QString, QString>> m_listed;
    qsizetype m_nextListed = 0;
    int m_fd = -1;
    qint64 m_fileLeft = 0;
    qint64 m_padding = 0;
    bool m_rootSent = false;
    bool m_ended = false;
    std::optional<QString> m_failure;
};
