#pragma once

#include <QString>

#include <sys/types.h>

// A storage folder that compares names without case and refuses the names FAT cannot hold, as
// a phone's shared storage does. A FUSE file system served by a child process passes every
// call through to the folder and is mounted over it, in the phone's private mount namespace:
// the sync service and every shell command see the caseless folder, while the folder itself
// stays an ordinary one for this computer. Unmounted when destroyed.
class CaselessStorage {
public:
    CaselessStorage() = default;
    ~CaselessStorage();
    CaselessStorage(const CaselessStorage &) = delete;
    CaselessStorage &operator=(const CaselessStorage &) = delete;

    bool mount(const QString &folder, QString &error);

    // Whether this process may serve a FUSE file system (it can open /dev/fuse).
    static bool isAvailable(QString &error);

private:
    QString m_folder;
    pid_t m_server = 0;
};
