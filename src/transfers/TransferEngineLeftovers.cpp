// The sweep of hidden temporaries that no copy writes any more. A copy is written under a
// hidden name beside its destination until it is whole; a crash, a kill or a power loss in
// the middle leaves that name behind, possibly gigabytes of it. Whenever a pane lists a folder
// the leftovers in it are removed, but never a temporary this process still writes or keeps,
// and nothing while another Tessary process of this user runs (any of them may be its).
#include "transfers/TransferEngine.h"

#include "model/AppModel.h"

#include "bridge/ADB.h"
#include "bridge/ShellQuote.h"
#include "model/LiveCopies.h"
#include "model/LocalSettle.h"
#include "platform/InstancePresence.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Room in one `rm -rf` command for the quoted paths, well inside the 4 KiB an adb shell
// command may have on any phone.
constexpr qsizetype commandRoom = 3000;

QString sweepKey(const QString &serial, const QString &path)
{
    return serial + QLatin1Char('\n') + path;
}

} // namespace

void TransferEngine::sweepLeftovers(const QString &serial, const QStringList &paths)
{
    QStringList stale;
    for (const QString &path : paths) {
        if (!LiveCopies::contains(serial, path) && !m_sweeping.contains(sweepKey(serial, path)))
            stale << path;
    }
    if (stale.isEmpty() || InstancePresence::othersMayWrite())
        return;
    for (const QString &path : std::as_const(stale))
        m_sweeping.insert(sweepKey(serial, path));
    if (!serial.isEmpty()) {
        m_model.launch(removeLeftoversOnPhone(serial, stale));
        return;
    }
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, stale] {
        for (const QString &path : stale)
            m_sweeping.remove(sweepKey(QString(), path));
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run([stale] {
        for (const QString &path : stale)
            discardLocal(path);
    }));
}

QCoro::Task<> TransferEngine::removeLeftoversOnPhone(QString serial, QStringList paths)
{
    const QPointer<TransferEngine> alive(this);
    const QStringList all = paths;
    while (!paths.isEmpty()) {
        QStringList run;
        qsizetype length = 0;
        while (!paths.isEmpty() && (run.isEmpty() || length + shellQuote(paths.first()).size() < commandRoom)) {
            length += shellQuote(paths.first()).size() + 1;
            run << paths.takeFirst();
        }
        try {
            co_await ADB::shared().deletePaths(serial, run);
        } catch (const std::exception &) {
            // A phone that went away keeps its leftovers until a later listing.
        }
        if (!alive)
            co_return;
    }
    for (const QString &path : all)
        m_sweeping.remove(sweepKey(serial, path));
}
