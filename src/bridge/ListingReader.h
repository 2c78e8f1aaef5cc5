#pragma once

#include "bridge/FileEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCollatorSortKey>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// A folder's listing read while the phone still prints it: each complete line is parsed as
// it arrives, and its name's sort key made with it, so little work is left once ls ends.
// Gives what parseListing and sortEntries give for the same text.
//
// What it holds is bounded: a line longer than any a real listing has (an escaped name of
// 255 bytes and a link target of 4 KiB stay far below `maxLineBytes`), or more entries than
// `maxEntries` (about 100 MB of rows), makes the listing fail instead.
class ListingReader
{
public:
    static constexpr qsizetype maxLineBytes = 64 * 1024;
    static constexpr qsizetype maxEntries = 150'000;

    ListingReader(QString folder, bool showHidden);

    // The next bytes of the listing's standard output; ignored once the listing has failed.
    void add(QByteArrayView bytes);
    // Why the listing fails, once it went past a bound; nothing more is read from then on.
    const std::optional<QString> &failure() const { return m_failure; }
    // The entries of all output added and of `errorText` (the listing's standard error),
    // sorted as sortEntries sorts.
    QList<FileEntry> finish(const QString &errorText);

private:
    void take(QByteArrayView line);
    void take(const QString &line);

    void fail(const QString &sentence);

    QString m_folder;
    bool m_showHidden;
    std::optional<QString> m_failure;
    QByteArray m_partial;
    QList<FileEntry> m_entries;
    std::vector<QCollatorSortKey> m_keys;
};
