#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// The first bytes of many phone files, read in one adb run: the phone prints for each asked
// file, in order, a header line "<marker> <index> <size> <count>" and then exactly <count>
// bytes of the file's start (a missing or unreadable file: size -1, count 0).
struct FileHead
{
    qsizetype index = 0;   // position in the list asked for
    qint64 size = -1;      // the file's size as the phone saw it; -1 when it could not be read
    QByteArray bytes;      // its first bytes, at most the limit asked for
};

// The marker that opens each header line.
inline constexpr char headMarker[] = "TESSARY-HEAD";

// The largest command one run is given (adb's older protocol takes about 4 KB).
inline constexpr qsizetype headCommandBytes = 4000;

// The shell command that prints the first `limit` bytes of each of `paths`. Each file's bytes
// are padded with zeros to the promised count should it shrink while read, so the answer
// never loses its framing.
QString headCommand(const QStringList &paths, qint64 limit);

// How many of `paths`, from the first, fit one command (at least one).
qsizetype headsPerRun(const QStringList &paths, qint64 limit);

// Reads the phone's answer to headCommand for `asked` paths. Only headers in order, for
// indexes below `asked`, with a count within both the limit and the size, are taken; the
// reading stops at the first anything else, keeping what came before it.
QList<FileHead> parseHeads(QByteArrayView answer, qsizetype asked, qint64 limit);
