/*
 * Puts a confirmation in front of quitting while transfers are active. The constructor installs an
 * application-wide quit shortcut on the window that triggers ask. ask counts the model's active
 * jobs and either emits confirmed at once or opens a window-modal message box, where only the Quit
 * button leads to confirmed. m_alert holds the open box, so repeated requests reuse it instead of
 * stacking dialogs.
 */
#include "ui/QuitQuestion.h"

#include "model/AppModel.h"
#include "ui/Texts.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

QuitQuestion::QuitQuestion(AppModel *model, QWidget *window)
    : QObject(window), m_model(model), m_window(window), m_action(new QAction(QStringLiteral("Quit Tessary"), window))
{
    m_action->setShortcut(QKeySequence::Quit);
    // ApplicationShortcut lets the shortcut fire while any window of the application has focus,
    // not only this one.
    m_action->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_action, &QAction::triggered, this, &QuitQuestion::ask);
    window->addAction(m_action);
}

QString QuitQuestion::text(qsizetype active)
{
    // Singular wording is used only for exactly one; 3 gives "3 transfers are running or waiting."
    return (active == 1 ? QStringLiteral("1 transfer is running or waiting.")
                        : QStringLiteral("%1 transfers are running or waiting.").arg(active))
        + QStringLiteral(" Quitting stops them; nothing half-copied is kept.");
}

void QuitQuestion::ask()
{
    // A second request while the question is open brings the same box forward instead of building
    // another.
    if (m_alert) {
        m_alert->raise();
        m_alert->activateWindow();
        return;
    }
    const QList<TransferJob> jobs = m_model->transfers();
    const qsizetype active = std::count_if(jobs.cbegin(), jobs.cend(),
                                           [](const TransferJob &job) { return job.state.isActive(); });
    if (active == 0) {
        emit confirmed();
        return;
    }
    // A quit from the tray finds the window hidden: the question needs it to be seen.
    if (!m_window->isVisible())
        m_window->show();
    auto *box = new QMessageBox(m_window);
    box->setWindowTitle(QStringLiteral("Quit Tessary?"));
    box->setText(QStringLiteral("Quit Tessary?"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(text(active));
    box->setIcon(QMessageBox::Warning);
    box->setWindowModality(Qt::WindowModal);
    box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: bold; }"
                                      "QLabel#qt_msgbox_informativelabel { min-width: 360px; }"));
    QPushButton *quit = box->addButton(Texts::buttonText(QStringLiteral("Quit")), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(Texts::buttonText(QStringLiteral("Cancel")), QMessageBox::RejectRole);
    // Nothing stops by a stray key: Return and Escape both keep Tessary running.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // clickedButton is read before deleteLater. m_alert is cleared so that a later ask builds a
    // fresh box. Escape counts as the cancel button, so confirmed is not emitted.
    connect(box, &QMessageBox::finished, this, [this, box, quit] {
        const bool quits = box->clickedButton() == quit;
        m_alert = nullptr;
        box->deleteLater();
        if (quits)
            emit confirmed();
    });
    m_alert = box;
    // open returns at once; the answer arrives later through finished.
    box->open();
}
