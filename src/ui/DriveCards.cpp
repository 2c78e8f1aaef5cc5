/*
 * Lists the model's external drives as cards under a fixed heading and one line of instructions.
 * The cards are recreated from scratch on every drivesChanged. Each card shows the drive's name
 * and its format and capacity. It has a button that asks the platform file browser to reveal the
 * drive's path, and an Eject button that calls the model. A status line gives either the read-only
 * explanation in the warning colour or a ready message. The new buttons are collected in order for
 * the revealButtons and ejectButtons accessors. The widget hides when there are no drives.
 */
#include "ui/DriveCards.h"

#include "model/AppModel.h"
#include "platform/Platform.h"
#include "platform/PlatformTexts.h"
#include "ui/Colors.h"
#include "ui/IconLabel.h"
#include "ui/Icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DriveCards::DriveCards(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_cards(new QVBoxLayout)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *heading = new IconLabel(QStringLiteral("externaldrive.fill.badge.checkmark"), QStringLiteral("Drive connected"), this, 16);
    QFont bold = heading->textLabel()->font();
    bold.setBold(true);
    heading->textLabel()->setFont(bold);
    layout->addWidget(heading, 0, Qt::AlignLeft);
    auto *line = new QLabel(QStringLiteral("Connect your phone to copy files between it and this drive."), this);
    line->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(line);
    m_cards->setSpacing(8);
    layout->addLayout(m_cards);
    connect(model, &AppModel::drivesChanged, this, &DriveCards::rebuild);
    rebuild();
}

void DriveCards::rebuild()
{
    // Every old card is deleted before new ones are built, so the layout only ever holds the
    // current drives.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These lists pointed at the deleted cards' buttons; they are refilled in drive order.
    m_revealButtons.clear();
    m_ejectButtons.clear();
    const QList<DriveInfo> drives = m_model->drives();
    for (const DriveInfo &drive : drives) {
        auto *card = new QFrame(this);
        card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        card->setObjectName(QStringLiteral("driveCard"));
        card->setStyleSheet(QStringLiteral("#driveCard { background: palette(alternate-base); border: 1px solid palette(midlight); border-radius: 8px; }"));
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(12, 10, 12, 10);
        auto *row = new QHBoxLayout;
        auto *icon = new QLabel(card);
        icon->setPixmap(Icons::icon(QStringLiteral("externaldrive.fill")).pixmap(24, 24));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new QLabel(drive.name, card);
        // Plain text, so a drive name is shown literally and never parsed as rich text.
        name->setTextFormat(Qt::PlainText);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        texts->addWidget(name);
        // The details line joins the drive's format and its capacity text with a spaced middle
        // dot.
        auto *details = new QLabel(drive.format + QStringLiteral("  ·  ") + drive.capacityText(), card);
        details->setTextFormat(Qt::PlainText);
        QFont caption = details->font();
        // Captions are 90% of the label's default size; the status line below reuses this font.
        caption.setPointSizeF(caption.pointSizeF() * 0.9);
        details->setFont(caption);
        details->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(details);
        row->addLayout(texts);
        row->addStretch(1);
        auto *reveal = new QPushButton(platformText(PlatformText::showInFileBrowser), card);
        const QString path = drive.path();
        // Only the path is captured, so the reveal button does not depend on this widget's state;
        // it asks the browser for a one-item list.
        connect(reveal, &QPushButton::clicked, this, [path] { Platform::instance().fileBrowser().reveal({path}); });
        auto *eject = new QPushButton(QStringLiteral("Eject"), card);
        // The DriveInfo is copied into the lambda, so eject receives the drive as it was at this
        // rebuild.
        connect(eject, &QPushButton::clicked, this, [this, drive] { m_model->eject(drive); });
        row->addWidget(reveal);
        row->addWidget(eject);
        cardLayout->addLayout(row);
        // A read-only drive gets a lock icon and its explanation. A writable one gets no icon and
        // the ready text.
        IconLabel *status = drive.isReadOnly
            ? new IconLabel(QStringLiteral("lock.fill"), drive.readOnlyExplanation(), card, 12)
            : new IconLabel(QString(), QStringLiteral("Ready to read and write."), card, 12);
        status->textLabel()->setFont(caption);
        status->setWordWrap(true);
        if (drive.isReadOnly)
            status->setColor(Colors::warning());
        cardLayout->addWidget(status);
        m_cards->addWidget(card);
        m_revealButtons << reveal;
        m_ejectButtons << eject;
    }
    // Without drives the widget hides and takes no room.
    setVisible(!drives.isEmpty());
}
