/*
 * Decides what a user's close of the main window does when no system tray is available. An event
 * filter on the window catches spontaneous close events. With no transfer active it calls the quit
 * callback and lets the close through. Otherwise it ignores the close and opens one question box.
 * Both the keep and the stop answers set m_quitWhenIdle and close the window. quitIfIdle, which
 * also runs on every transfersChanged, then calls the quit callback once no transfer is active and
 * the window is still hidden.
 */
#include "ui/CloseGuard.h"

#include "model/AppModel.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

CloseGuard::CloseGuard(QWidget *window, AppModel *model, bool trayAvailable, std::function<void()> quit)
    : QObject(window), m_window(window), m_model(model), m_trayAvailable(trayAvailable), m_quit(std::move(quit))
{
    window->installEventFilter(this);
    // Each change in transfers rechecks, so a deferred quit happens as soon as the last transfer
    // ends.
    connect(model, &AppModel::transfersChanged, this, &CloseGuard::quitIfIdle);
}

QMessageBox *CloseGuard::question() const
{
    return m_question;
}

bool CloseGuard::eventFilter(QObject *watched, QEvent *event)
{
    // Only the user's close (the window manager's button or key) is guarded: the program's own
    // closes (quitting, the reopen self-test) go through as they are.
    if (watched != m_window || event->type() != QEvent::Close || !event->spontaneous() || m_trayAvailable)
        return QObject::eventFilter(watched, event);
    // Nothing is running: quit is requested, and the base filter's false result lets the close go
    // on.
    if (!m_model->hasActiveTransfers()) {
        m_quit();
        return QObject::eventFilter(watched, event);
    }
    // The close is refused; the window stays until the user answers.
    event->ignore();
    ask();
    return true;
}

void CloseGuard::ask()
{
    // m_question is a QPointer and the box deletes itself on close, so it is null again once
    // answered; a second close attempt while it is open does not stack another box.
    if (m_question)
        return;
    m_question = new QMessageBox(m_window);
    m_question->setObjectName(QStringLiteral("closeQuestion"));
    m_question->setAttribute(Qt::WA_DeleteOnClose);
    m_question->setIcon(QMessageBox::Question);
    m_question->setWindowTitle(QStringLiteral("Tessary"));
    m_question->setText(QStringLiteral("Transfers are still running."));
    m_question->setInformativeText(QStringLiteral("Keep them running in the background? Tessary quits when they "
                                                  "are done and tells you so. Or stop them and quit now."));
    QPushButton *keep = m_question->addButton(QStringLiteral("Keep Running"), QMessageBox::AcceptRole);
    QPushButton *stop = m_question->addButton(QStringLiteral("Stop and Quit"), QMessageBox::DestructiveRole);
    QPushButton *cancel = m_question->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    m_question->setDefaultButton(keep);
    m_question->setEscapeButton(cancel);
    // Cancel has no branch: the box closes and the window stays as it was.
    connect(m_question, &QMessageBox::buttonClicked, this, [this, keep, stop](QAbstractButton *button) {
        if (button == keep) {
            closeAndQuitWhenIdle();
        } else if (button == stop) {
            m_model->cancelAllTransfers();
            closeAndQuitWhenIdle();
        }
    });
    m_question->open();
}

void CloseGuard::closeAndQuitWhenIdle()
{
    m_quitWhenIdle = true;
    // This close is not spontaneous, so the filter above lets it through without asking again.
    m_window->close();
    quitIfIdle();
}

void CloseGuard::quitIfIdle()
{
    // A window brought back meanwhile keeps Tessary running; closing it asks again.
    if (!m_quitWhenIdle || m_window->isVisible() || m_model->hasActiveTransfers())
        return;
    // The flag is cleared first, so a later transfersChanged cannot call the quit callback a
    // second time.
    m_quitWhenIdle = false;
    m_quit();
}
