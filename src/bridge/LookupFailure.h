#pragma once

#include <QString>

// Why a phone command on `path` failed, in the words a sentence can end with: toybox's
// "ls: /sdcard/Download/: Permission denied" gives "Permission denied"; adb's own line
// ("adb: device '…' not found", "error: closed") is kept whole; "No reply from the phone"
// when nothing was printed.
QString lookupFailureReason(const QString &printed, const QString &path);
