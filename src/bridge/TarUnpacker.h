#pragma once

#include "model/transfer/TarHeader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Writes a tar stream of a phone folder into the new folder `root` as its bytes arrive:
// files with their bytes, modes and modification dates, folders (empty ones too, their dates
// and modes set once everything inside is written), a hard link as a copy of the file it
// names. Nothing is ever written outside `root`: a member whose name leads out of it, a
// symbolic link (the phone is asked to follow links, as adb pull does, so it sends none but
// for a link that leads nowhere) or anything else the reader cannot place ends the stream
// with a failure, and then no more is written. Special files (devices, pipes) are skipped,
// as adb pull skips them.
class TarUnpacker
{
public:
    explicit TarUnpacker(QString root);
    ~TarUnpacker();
    TarUnpacker(const TarUnpacker &) = delete;
    TarUnpacker &operator=(const TarUnpacker &) = delete;

    // The next bytes of the stream.
    void add(QByteArrayView bytes);
    // After the stream's last byte: the folders get their dates and modes. Why the folder is
    // not the stream's whole content, if it is not.
    std::optional<QString> finish();

private:
    enum class Sink { none, file, longName, longLinkName, pax };

    void takeHeader();
    void takeData(QByteArrayView bytes);
    void endData();
    void startMember(TarHeader header);
    bool makeParents(const QByteArray &relative);
    bool makeFolder(const QByteArray &relative);
    bool createFile(const QByteArray &relative, int mode, qint64 modified);
    bool copyFile(const QByteArray &from, const QByteArray &relative, int mode, qint64 modified);
    bool closeFile();
    void fail(const QString &reason);

    struct Folder {
        QByteArray path;
        int mode = 0;
        qint64 modified = 0;
    };

    QByteArray m_root;
    QByteArray m_block;
    Sink m_sink = Sink::none;
    qint64 m_dataLeft = 0;
    qint64 m_paddingLeft = 0;
    QByteArray m_meta;
    std::optional<QByteArray> m_longName;
    std::optional<QByteArray> m_longLinkName;
    std::optional<QMap<QByteArray, QByteArray>> m_pax;
    int m_fd = -1;
    int m_fileMode = 0;
    qint64 m_fileModified = 0;
    QSet<QByteArray> m_folders;
    QSet<QByteArray> m_files;
    QList<Folder> m_folderDates;
    bool m_ended = false;
    std::optional<QString> m_failure;
};
