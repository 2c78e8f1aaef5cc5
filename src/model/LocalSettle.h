#pragma once

#include "bridge/SettleCommand.h"

#include <QString>

// Gives a finished local copy at `temporary` the name `destination`. Without `replace`
// nothing that has that name is touched: the rename refuses an existing name in the same
// step (renameat2 with RENAME_NOREPLACE, or on a file system without it a claim of the name
// that fails when it exists) and the outcome says the name is taken. With `replace` (the user
// answered Replace for it), a file, or a folder whose destination does not exist, is renamed;
// a folder onto an existing folder is merged, each of its files renamed over its counterpart
// and its other entries kept. Nothing is ever moved into a folder that happens to carry the
// destination's name. Blocking. A failed step carries the system's reason.
SettleOutcome settleLocal(const QString &temporary, const QString &destination, bool replace);

// Renames `from` to `to` unless something has that name (the same no-replace step as the
// settle's); 0, or the errno of the failure (EEXIST when the name is taken). Blocking.
int renameLocalNoReplace(const QString &from, const QString &to);

// Removes whatever a copy left at `temporary`; links are removed, never followed. Blocking.
void discardLocal(const QString &temporary);
