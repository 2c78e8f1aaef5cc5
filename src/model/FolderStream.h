#pragma once

#include "bridge/CancelToken.h"
#include "model/TransferCopy.h"
#include "model/transfer/TransferJob.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// How a folder's stream ended: its copy is whole at the temporary name (`copied`), the row
// fails with `failure` (cancelled, or the phone went away), or nothing is left at the
// temporary name and the folder is to be pulled or pushed the plain way (`fallBack`: the
// source is a file, the phone has no working tar, or the stream failed while the phone
// stayed).
struct FolderStreamOutcome
{
    enum class Kind { copied, failed, fallBack };
    Kind kind = Kind::fallBack;
    QString failure;
};

// Reads the phone folder spec.source as one tar stream through `run` and unpacks it at
// `temporary` on this computer as it arrives. The stream is counted by `run` as a pull is.
QCoro::Task<FolderStreamOutcome> streamFolderFromPhone(TransferSpec spec, QString temporary,
                                                       CancelTokenPtr token, CopyRun run);

// Writes the local folder spec.source into the phone at `temporary` as one tar stream through
// `run`, when this adb would send its files one by one (fallBack otherwise, and for a file).
QCoro::Task<FolderStreamOutcome> streamFolderToPhone(TransferSpec spec, QString temporary,
                                                     CancelTokenPtr token, CopyRun run);
