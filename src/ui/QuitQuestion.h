#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class AppModel;
class QAction;
class QWidget;

// The one way the user quits (Ctrl+Q, the tray's menu): with transfers running or waiting
// it first asks "Quit Tessary?", Cancel being the answer of Return and Escape; once the
// quit stands, `confirmed` is emitted.
class QuitQuestion : public QObject
{
    Q_OBJECT

public:
    QuitQuestion(AppModel *model, QWidget *window);

    // "Quit Tessary", Ctrl+Q anywhere in the application.
    QAction *action() const { return m_action; }
    // The open question; null while none is.
    QMessageBox *alert() const { return m_alert; }

    // Asks when transfers are active, else quits at once.
    void ask();

    // The question's text for `active` running or waiting transfers.
    static QString text(qsizetype active);

signals:
    void confirmed();

private:
    AppModel *m_model;
    QWidget *m_window;
    QAction *m_action;
    QPointer<QMessageBox> m_alert;
};
