#pragma once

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
