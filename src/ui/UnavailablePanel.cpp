/*
 * Builds a centred column of icon, title, description, numbered steps and an action button, with a
 * stretch above and below so the group stays in the middle of whatever height the panel gets. The
 * setters fill the parts and show or hide the optional ones by whether their text or list is
 * empty. The getters read back what the labels and the step list hold. A click on the button is
 * passed on as actionTriggered.
 */
#include "ui/UnavailablePanel.h"

#include "ui/Icons.h"
#include "ui/StepList.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

UnavailablePanel::UnavailablePanel(QWidget *parent)
    : QWidget(parent), m_icon(new QLabel(this)), m_title(new QLabel(this)),
      m_description(new QLabel(this)), m_steps(new StepList(this)), m_button(new QPushButton(this))
{
    auto *layout = new QVBoxLayout(this);
    // This stretch and the one added last share the spare height equally, which keeps the content
    // vertically centred.
    layout->addStretch(1);
    m_icon->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    // The title is scaled from the label's own font, so it stays in proportion to it: a 10-point
    // base gives 13 points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    // Plain text, so a title holding angle brackets is shown as written instead of being read as
    // rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("unavailableTitle"));
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setObjectName(QStringLiteral("unavailableDescription"));
    m_description->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_icon);
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    // Hidden until setSteps receives a non-empty list.
    m_steps->hide();
    // The steps keep a readable width, centred under the description.
    m_steps->setMaximumWidth(460);
    layout->addWidget(m_steps, 0, Qt::AlignHCenter);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Hidden until setAction receives a non-empty title.
    m_button->hide();
    connect(m_button, &QPushButton::clicked, this, &UnavailablePanel::actionTriggered);
}

void UnavailablePanel::setContent(const QString &iconSymbol, const QString &title, const QString &description)
{
    m_icon->setPixmap(Icons::icon(iconSymbol).pixmap(40, 40));
    m_title->setText(title);
    m_description->setText(description);
    // An empty description hides its label, so no blank line is left between the title and what
    // follows.
    m_description->setVisible(!description.isEmpty());
}

void UnavailablePanel::setAction(const QString &title)
{
    m_button->setText(title);
    m_button->setVisible(!title.isEmpty());
}

void UnavailablePanel::setDescriptionSelectable(bool selectable)
{
    m_description->setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
}

void UnavailablePanel::setSteps(const QStringList &steps)
{
    m_steps->setSteps(steps);
    m_steps->setVisible(!steps.isEmpty());
}

QStringList UnavailablePanel::steps() const
{
    return m_steps->steps();
}

QString UnavailablePanel::title() const
{
    return m_title->text();
}

QString UnavailablePanel::description() const
{
    return m_description->text();
}
