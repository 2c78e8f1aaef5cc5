#pragma once

#include "model/transfer/NameComparison.h"

#include <QString>

// How names compare in the local folder `folder`: without case in a folder whose file system
// folds case (FAT, exFAT, NTFS, ... by the mount's type) or that carries the case-folding
// attribute (ext4 and f2fs can fold case per folder); exactly elsewhere. Queries the mount
// table and the folder, never a device: safe on the main thread.
NameComparison localNameComparison(const QString &folder);
