#pragma once

#include <QString>

// One entry on the way to a program: its owner and its mode (st_mode: type and permission
// bits), as lstat reports them.
struct PathEntry
{
    QString path;
    uint owner = 0;
    uint mode = 0;
};

// Whether nobody but `user` and root can change this entry or replace what it holds: it
// belongs to one of them, and it is not writable by its group or by others, except a folder
// with the sticky bit (such as /tmp: others may add entries there but cannot rename or
// remove one they do not own). A symbolic link's own permission bits mean nothing; only its
// owner counts.
bool onlyUserOrRootCanChange(const PathEntry &entry, uint user);
