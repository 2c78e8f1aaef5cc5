#pragma once

#include <QString>

// Where a child's standard input comes from and its standard output goes, when not the
// pipes of an ordinary run: input read from a file from `inputOffset` on (the rest of a file
// sent on to the phone), output appended to a file (the rest of a file read from the phone).
// The child reads and writes them itself; nothing passes through this process.
struct ChildStreams
{
    QString inputFile;
    qint64 inputOffset = 0;
    QString appendOutputTo;
};
