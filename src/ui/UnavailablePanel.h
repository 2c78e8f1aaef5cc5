#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class StepList;

// A "content unavailable" panel: a large icon, a title, a description, optional numbered steps
// and an optional button.
class UnavailablePanel : public QWidget
{
    Q_OBJECT

public:
    explicit UnavailablePanel(QWidget *parent = nullptr);

    void setContent(const QString &iconSymbol, const QString &title, const QString &description);
    // An empty title hides the button.
    void setAction(const QString &title);
    void setDescriptionSelectable(bool selectable);
    // No steps hides the list.
    void setSteps(const QStringList &steps);

    QString title() const;
    QString description() const;
    QStringList steps() const;
    QPushButton *actionButton() const { return m_button; }

signals:
    void actionTriggered();

private:
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_description;
    StepList *m_steps;
    QPushButton *m_button;
};
