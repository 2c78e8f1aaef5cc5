#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (the session ending, a `kill`, Ctrl+C in the terminal that
// started Tessary) quit as the Quit command does, without asking: `received` is emitted on
// the event loop, and the work is wound up before the exit. A second such signal ends the
// process at once, as it would have without this.
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

signals:
    void received();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
