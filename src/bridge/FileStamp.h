#pragma once

#include <QString>
#include <QtGlobal>

// A regular file's size and modification time (whole seconds since the epoch, UTC): what
// tells whether a file has changed since a copy of it broke off, and which of two copies is
// newer.
struct FileStamp
{
    qint64 size = 0;
    qint64 modified = 0;

    bool operator==(const FileStamp &) const = default;
};

// What tells that a partial copy changed since it was looked at: its size and the time its
// inode last changed (as the side that holds it prints it, to the nanosecond where it keeps
// that). Any write or touch moves that time, and nothing can set it back.
struct PartialStamp
{
    qint64 size = 0;
    QString changed;

    bool operator==(const PartialStamp &) const = default;
};
