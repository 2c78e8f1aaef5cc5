#pragma once

#include <QString>

#include <utility>

// The hidden temporaries (TemporaryName) that this process writes, or keeps until they take
// their destinations' names or are removed: the sweep of leftovers never touches one of them.
// Whoever writes a copy under a temporary name adds it before the first byte is written and
// removes it once the temporary is gone. `serial` is the phone's, empty for a path of this
// computer. Main thread only.
namespace LiveCopies {

void add(const QString &serial, const QString &path);
void remove(const QString &serial, const QString &path);
bool contains(const QString &serial, const QString &path);

} // namespace LiveCopies

// Marks one temporary as live for as long as it exists (a scope, or a coroutine's frame).
class LiveCopy {
public:
    LiveCopy(QString serial, QString path) : m_serial(std::move(serial)), m_path(std::move(path))
    {
        LiveCopies::add(m_serial, m_path);
    }
    ~LiveCopy() { LiveCopies::remove(m_serial, m_path); }
    LiveCopy(const LiveCopy &) = delete;
    LiveCopy &operator=(const LiveCopy &) = delete;

private:
    QString m_serial;
    QString m_path;
};
