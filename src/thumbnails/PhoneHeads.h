#pragma once

#include "bridge/FileEntry.h"
#include "thumbnails/HeadBatch.h"

#include <QCoro/QCoroTask>

// Reads the first `limit` bytes of as many of `files` as one command takes (headsPerRun), in
// one run of `adb exec-out`; the heads in the order asked, index into `files`. What the phone
// did not answer is missing from the list. Throws as ADB::run does.
QCoro::Task<QList<FileHead>> readPhoneHeads(QString serial, QList<FileEntry> files, qint64 limit);
