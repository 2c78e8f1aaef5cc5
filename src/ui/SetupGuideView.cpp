/*
 * Lays out the page shown while no phone is connected. An icon, a title, a status line, the
 * numbered setup steps, the two action buttons and the drive cards are stacked in one centred
 * column inside a scroll area. The buttons do no work here: their clicks are forwarded as the
 * scanRequested and wirelessRequested signals for the owner to act on.
 */
#include "ui/SetupGuideView.h"

#include "platform/PlatformTexts.h"
#include "ui/DriveCards.h"
#include "ui/Icons.h"
#include "ui/StepList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

SetupGuideView::SetupGuideView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_scan(new QPushButton(QStringLiteral("Scan again"), this)),
      m_wireless(new QPushButton(QStringLiteral("Connect over Wi-Fi…"), this)), m_cards(new DriveCards(model, this))
{
    // Many drives can make the guide taller than the window: it scrolls instead of squeezing.
    auto *scroll = new QScrollArea(this);
    // Resizable, so the page takes the viewport's width and only scrolls vertically once its
    // content is taller.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    scroll->setWidget(page);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scroll);
    auto *outer = new QHBoxLayout(page);
    // Equal stretches on both sides keep the column at its natural width and centred horizontally.
    // The stretches at the column's top and bottom centre it vertically when there is spare
    // height.
    outer->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    outer->addLayout(column, 0);
    outer->addStretch(1);
    column->addStretch(1);

    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::icon(QStringLiteral("cable.connector")).pixmap(56, 56));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Connect your Android phone"), this);
    QFont big = title->font();
    // The title is 1.6 times the default size, e.g. a 10-point font gives 16 points.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *looking = new QLabel(QStringLiteral("Looking for devices automatically…"), this);
    looking->setForegroundRole(QPalette::PlaceholderText);
    looking->setAlignment(Qt::AlignCenter);
    column->addWidget(looking);

    // The third step's wording comes from the platform text table; the other three are fixed.
    const QStringList steps = {
        QStringLiteral("On the phone: Settings → About phone → tap “Build number” 7 times."),
        QStringLiteral("Settings → System → Developer options → turn on “USB debugging”."),
        platformText(PlatformText::plugInStep),
        QStringLiteral("Unlock the phone and tap “Allow” on the USB debugging prompt."),
    };
    auto *stepList = new StepList(this);
    stepList->setSteps(steps);
    column->addSpacing(6);
    column->addWidget(stepList);
    column->addSpacing(6);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_scan);
    buttons->addWidget(m_wireless);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addSpacing(10);
    // The drive cards sit below the buttons and share the model passed to the constructor.
    column->addWidget(m_cards);
    column->addStretch(1);

    // Button signals are forwarded as this view's own signals; nothing is handled here.
    connect(m_scan, &QPushButton::clicked, this, &SetupGuideView::scanRequested);
    connect(m_wireless, &QPushButton::clicked, this, &SetupGuideView::wirelessRequested);
}
