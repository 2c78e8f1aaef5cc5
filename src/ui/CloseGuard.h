#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class AppModel;
class QMessageBox;
class QWidget;

// What closing the main window does. With a system tray the window hides and Tessary stays in
// the tray with its transfers. Without one nothing would show that it still runs, and only
// starting it again would bring the window back: closing quits, and with transfers in flight
// asks first whether to keep them running in the background (Tessary quits once they end,
// unless the window came back meanwhile) or to stop them and quit.
class CloseGuard : public QObject
{
    Q_OBJECT

public:
    CloseGuard(QWidget *window, AppModel *model, bool trayAvailable, std::function<void()> quit);

    // The question while it is open.
    QMessageBox *question() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ask();
    // Closes the window and quits as soon as no transfer is in flight.
    void closeAndQuitWhenIdle();
    void quitIfIdle();

    QWidget *m_window;
    AppModel *m_model;
    bool m_trayAvailable;
    std::function<void()> m_quit;
    QPointer<QMessageBox> m_question;
    bool m_quitWhenIdle = false;
};
