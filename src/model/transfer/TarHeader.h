#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>

#include <optional>

// One 512-byte header block of a tar stream as the phone's toybox writes it (ustar, with the
// GNU long-name and long-link records and pax records for what does not fit).
struct TarHeader
{
    enum class Type { file, hardLink, symbolicLink, folder, longName, longLinkName, pax, globalPax, special };

    Type type = Type::file;
    QByteArray name;     // ustar's prefix and name joined with "/"
    QByteArray linkName;
    int mode = 0;
    qint64 size = 0;     // the bytes of data after the header (0 for folders and links)
    qint64 modified = 0; // seconds since the epoch

    bool operator==(const TarHeader &) const = default;
};

inline constexpr qsizetype tarBlockSize = 512;

// The data of `size` bytes rounded up to whole blocks.
qint64 tarPaddedSize(qint64 size);

// Whether a block is all zeros (two of them end the stream).
bool isTarEndBlock(QByteArrayView block);

// The header in one block; absent when the block is not one (a wrong checksum, numbers that
// do not read, a negative size).
std::optional<TarHeader> parseTarHeader(QByteArrayView block);

// The records of a pax header's data ("LENGTH KEY=VALUE\n" each); absent when a record's
// length does not match its text.
std::optional<QMap<QByteArray, QByteArray>> parseTarPaxRecords(QByteArrayView data);

// Gives `header` the values of pax records it knows: path, linkpath, size and mtime (whose
// fraction of a second is dropped). False when one of those values does not read.
bool applyTarPaxRecords(const QMap<QByteArray, QByteArray> &records, TarHeader &header);

// The path below the unpacked folder that a member's name stands for: "./" prefixes, empty
// and "." components dropped; empty for the folder itself. Absent for a name that would
// lead elsewhere (an absolute name, a ".." component).
std::optional<QByteArray> tarMemberPath(const QByteArray &name);

// The blocks that announce `header` in a stream: GNU long-name and long-link records first
// for a name or link of more than 100 bytes, then the header block itself (GNU's magic,
// owner 0, a size of 8 GiB or more in GNU's binary form).
QByteArray tarHeaderBlocks(const TarHeader &header);
