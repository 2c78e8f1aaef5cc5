#pragma once

#include "bridge/CancelToken.h"
#include "bridge/FileInventory.h"
#include "model/TransferCopy.h"
#include "model/transfer/PartialCopy.h"
#include "model/transfer/TransferJob.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class StopHandle;

// A retry that continues a copy of one file where it broke off.
//
// After a failed or cancelled copy of one file (a push, or a pull that is not a move) what it
// wrote at `temporary` is kept for a retry, with its source's size and modification time as
// they are now; nothing is kept (and what was written is removed) when nothing was written,
// the source cannot be read, or the copy failed (`failure`) for want of room. After a
// cancelled push this first waits until the phone has stopped receiving.
QCoro::Task<std::optional<PartialCopy>> keepOrDiscard(TransferSpec spec, QString temporary, QString failure,
                                                      bool afterCancel);

// The digests of the kept partial at `partial` and of its source's same range (the phone's
// and the computer's hash at once), with the partial's stamp; none when either could not be
// read or `token` was cancelled.
QCoro::Task<std::optional<PrefixDigests>> digestPrefix(TransferSpec spec, QString partial, CancelTokenPtr token);

// A retry of a copy that left `kept`: when the source and the partial are as they were and
// the partial's digests match (taken now unless `kept` holds them), the rest is sent onto the
// partial (`startsAt(offset)` first) and checked by its MD5 on both sides; a source or partial
// that changed, or digests that do not match, copy from the start onto the same
// temporary (`startsAt(0)` first) as copyToTemporary does (with `keepsPartial`). The failure text, as
// copyToTemporary's; on success the copy at kept.path has the source's modification time.
QCoro::Task<std::optional<QString>> resumeOrCopy(
    TransferSpec spec, PartialCopy kept, CancelTokenPtr token, CopyRun run,
    std::shared_ptr<StopHandle> monitor, std::shared_ptr<FileInventory> phoneFiles,
    std::function<void(qint64 offset)> startsAt, bool keepsPartial);
