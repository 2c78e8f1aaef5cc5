/*
 * Shows a string list as a two-column grid: a numbered round badge on the left and wrapping text
 * on the right. setSteps rebuilds every row from scratch whenever the list changes.
 */
#include "ui/StepList.h"

#include <QGridLayout>
#include <QLabel>

StepList::StepList(QWidget *parent) : QWidget(parent), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(10);
    m_grid->setVerticalSpacing(8);
    // Only the text column stretches, so badges keep their fixed width.
    m_grid->setColumnStretch(1, 1);
}

void StepList::setSteps(const QStringList &steps)
{
    // An unchanged list skips the rebuild.
    if (steps == m_steps)
        return;
    m_steps = steps;
    // Taking items from index 0 until none remain empties the grid. Both each widget and its
    // layout item are deleted.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < steps.size(); ++i) {
        auto *badge = new QLabel(QString::number(i + 1), this);
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(22, 22);
        // A 22-pixel square with an 11-pixel radius renders as a circle.
        badge->setStyleSheet(QStringLiteral("background: palette(highlight); color: palette(highlighted-text); border-radius: 11px; font-weight: bold;"));
        m_grid->addWidget(badge, i, 0, Qt::AlignTop);
        auto *text = new QLabel(steps.at(i), this);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        // A step may hold a command to copy into a terminal.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setObjectName(QStringLiteral("guideStep"));
        m_grid->addWidget(text, i, 1);
    }
}
