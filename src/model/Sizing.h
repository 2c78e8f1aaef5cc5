#pragma once

#include <QString>

namespace Sizing {

// Recursive byte size of a local file or folder (0 when missing). Blocking: run it off
// the main thread.
qint64 local(const QString &path);

}
