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

// The toybox command that prints a file's size and inode change time ("1048576|2026-12-13
// 20:02:08.900651080 +0000"), and its reading from the first line of the output: none unless
// it holds both.
QString partialStampCommand(const QString &quotedPath);
std::optional<PartialStamp> parsePartialStamp(const QString &text);

// The toybox pipeline that prints the MD5 of the bytes of a file from `begin` (0 the first) up
// to `end` (its end when none), read from the disk. A pipeline's status is md5sum's: a file
// that cannot be read shows only in the error output, while the digest is that of what was
// read (never one of the whole range).
QString rangeDigestCommand(const QString &quotedPath, qint64 begin, std::optional<qint64> end);

// The digest that starts a line of md5sum's output ("d41d8cd98f00b204e9800998ecf8427e  /sdcard/a"),
// in lowercase; none when the last line that holds one does not start so. A name in the output
// cannot be mistaken for a digest: only the start of a line is read.
std::optional<QByteArray> parseDigest(const QString &text);

// What a run that appended the rest of a file onto its partial prints: the whole's size (its
// stamp's line) and the MD5 of the appended range read back from the disk; none unless both.
struct AppendedCheck
{
    qint64 size = 0;
    QByteArray restMd5;
};
std::optional<AppendedCheck> parseAppendedCheck(const QString &text);

// The reason of a failed shell run that wrote or appended `source` to `destination` on the
// phone, when the phone's own command complained ("cat: xwrite: No space left on device"):
// in the words adb uses for a push that failed on the phone, so a row reads alike whichever
// way the file went. None when no command of the phone complained (the run broke on the way).
std::optional<QString> shellWriteFailure(const QString &errorOutput, const QString &source, const QString &destination);
