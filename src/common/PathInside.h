#pragma once

#include <QString>

// Whether `path` lies below `folder`, both read as text: ".", ".." and repeated slashes are
// resolved lexically and links are not followed, so the answer does not depend on what is on
// disk. A path equal to the folder itself is not below it.
bool isInsideFolder(const QString &path, const QString &folder);
