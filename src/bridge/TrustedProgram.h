#pragma once

#include <QString>

// Whether the program at `path` can only have been put there by this user or root: the path,
// every folder above it, and, when it is or passes through a symbolic link, what it resolves
// to and every folder above that, all pass onlyUserOrRootCanChange, and it resolves to a
// regular file.
bool onlyUserOrRootCouldHavePut(const QString &path);
