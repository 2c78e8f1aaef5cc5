#pragma once

#include "bridge/CancelToken.h"
#include "bridge/FileStamp.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The MD5 of the bytes of a local file from `begin` up to `end` (its end when none), as 32
// lowercase hex digits, read in large blocks; none when they cannot all be read or `token` is
// cancelled meanwhile (checked between blocks). Runs on any thread.
std::optional<QByteArray> localMd5(const QString &path, const CancelTokenPtr &token, qint64 begin,
                                   std::optional<qint64> end);

// A local regular file's size and modification time; none for anything else.
std::optional<FileStamp> localStamp(const QString &path);

// A local regular file's size and inode change time (to the nanosecond); none for anything else.
std::optional<PartialStamp> localPartialStamp(const QString &path);
