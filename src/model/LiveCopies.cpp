#include "model/LiveCopies.h"

#include <QMultiHash>

namespace {

// A multiset: a retry may, however unlikely, draw a tag again while the first attempt's
// temporary is still being removed.
QMultiHash<QString, QString> &live()
{
    static QMultiHash<QString, QString> paths;
    return paths;
}

} // namespace

void LiveCopies::add(const QString &serial, const QString &path)
{
    live().insert(serial, path);
}

void LiveCopies::remove(const QString &serial, const QString &path)
{
    const auto found = live().find(serial, path);
    if (found != live().end())
        live().erase(found);
}

bool LiveCopies::contains(const QString &serial, const QString &path)
{
    return live().contains(serial, path);
}
