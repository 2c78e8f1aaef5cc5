#pragma once

#include <QStringList>
#include <QWidget>

class QGridLayout;

// Numbered steps, each a round number badge beside its text: the look every guide shares.
class StepList : public QWidget
{
    Q_OBJECT

public:
    explicit StepList(QWidget *parent = nullptr);

    void setSteps(const QStringList &steps);
    QStringList steps() const { return m_steps; }

private:
    QGridLayout *m_grid;
    QStringList m_steps;
};
