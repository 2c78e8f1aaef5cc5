/*
 * Checks one lstat entry: its owner first, then whether it is a link, then its write bits.
 */
#include "bridge/OwnershipRule.h"

#include <sys/stat.h>

bool onlyUserOrRootCanChange(const PathEntry &entry, uint user)
{
    if (entry.owner != user && entry.owner != 0)
        return false;
    if (S_ISLNK(entry.mode))
        return true;
    const bool othersWrite = (entry.mode & (S_IWGRP | S_IWOTH)) != 0;
    // A folder of mode 041777 passes through its sticky bit, while one of 040777 fails.
    return !othersWrite || (S_ISDIR(entry.mode) && (entry.mode & S_ISVTX) != 0);
}
