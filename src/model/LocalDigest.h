#pragma once

#include "bridge/CancelToken.h"
#include "bridge/FileStamp.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The MD5 of a local file as 32 lowercase hex digits, read in large blocks; none when it
// cannot be read or `token` is cancelled meanwhile (checked between blocks). Runs on any thread.
std::optional<QByteArray> localMd5(const QString &path, const CancelTokenPtr &token);

// A local regular file's size and modification time; none for anything else.
std::optional<FileStamp> localStamp(const QString &path);
