#pragma once

#include <QString>

#include <optional>

// What a done row tells beside "done": the name the copy took when its own was taken
// meanwhile ("Saved as “clip 2.bin”"), and for a move from the phone what appeared in the
// source meanwhile and was left there ("Moved · 2 new items left on the phone"), and where a
// copy that continued a broken one resumed ("Resumed at 3.5 GB", `resumedAt` > 0). Empty when
// there is nothing to tell.
QString doneNote(const std::optional<QString> &savedAs, bool moved, qint64 itemsLeftOnPhone, qint64 resumedAt = 0);
