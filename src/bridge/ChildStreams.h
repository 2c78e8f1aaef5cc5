#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// Where a child's standard input comes from and its standard output goes, when not the
// null device and the pipes of an ordinary run.
// Input: read by the child itself from a file from `inputOffset` on (the rest of a file sent
// on to the phone), or fed piece by piece by `feedInput` (each call gives the next bytes, an
// empty answer ends the input), asked again as the child takes them so little waits in memory.
// Output: appended by the child itself to a file (the rest of a file read from the phone), or
// handed to `onOutput` as it arrives (the run's result then keeps only its last lines).
// A file and a feeder for the same stream are not given together.
struct ChildStreams
{
    QString inputFile;
    qint64 inputOffset = 0;
    QString appendOutputTo;
    std::function<QByteArray()> feedInput;
    std::function<void(QByteArrayView)> onOutput;
};
