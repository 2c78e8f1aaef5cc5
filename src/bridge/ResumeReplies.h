#pragma once

#include "bridge/FileStamp.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The phone's answers when a broken copy is continued, read apart from the runs that get them.

// The toybox command that prints a file's type, size and modification time, and its reading:
// none unless the path is a regular file.
QString fileStampCommand(const QString &quotedPath);
std::optional<FileStamp> parseFileStamp(const QString &text);

// The digest that starts a line of md5sum's output ("d41d8cd98f00b204e9800998ecf8427e  /sdcard/a"),
// in lowercase; none when the last line that holds one does not start so. A name in the output
// cannot be mistaken for a digest: only the start of a line is read.
std::optional<QByteArray> parseDigest(const QString &text);
