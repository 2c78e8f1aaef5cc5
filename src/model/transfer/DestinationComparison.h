#pragma once

#include "model/transfer/NameComparison.h"

#include <QString>

// How names compare in the phone folder `path`: without case on the shared storage
// (/storage/emulated/…, /sdcard, /storage/self/primary, /mnt/sdcard) and on cards
// (/storage/XXXX-XXXX), which Android serves through a case-folding layer; exactly elsewhere
// (/data/local/tmp, the system's own folders).
NameComparison phoneNameComparison(const QString &path);

// How names compare on a local file system of type `fsType` (the mount table's name, or a
// FUSE mount's probed type): without case on FAT, exFAT, NTFS, HFS and the SMB shares,
// whose servers fold case; exactly elsewhere.
NameComparison fileSystemNameComparison(const QString &fsType);
