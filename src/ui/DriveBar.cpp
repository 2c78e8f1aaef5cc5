/*
 * Shows the model's external drives as a horizontally scrolling row of chips, each with a button
 * that opens the drive's path through the model and an eject button. Below the row sits a
 * read-only warning. It appears only when the model's macPath lies on a read-only drive. rebuild
 * recreates every chip whenever drivesChanged fires and ends by calling refreshWarning.
 * refreshWarning also runs on its own whenever macPathChanged fires. The whole bar hides when
 * there are no drives.
 */
#include "ui/DriveBar.h"

#include "drives/Drives.h"
#include "model/AppModel.h"
#include "platform/PlatformTexts.h"
#include "ui/Colors.h"
#include "ui/IconLabel.h"
#include "ui/Icons.h"
#include "ui/Texts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

DriveBar::DriveBar(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_scroll(new QScrollArea(this)), m_row(new QWidget),
      m_rowLayout(new QHBoxLayout(m_row)), m_warning(new IconLabel(QStringLiteral("lock.fill"), QString(), this, 12))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(6);
    m_scroll->setWidget(m_row);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_scroll);
    QFont caption = m_warning->textLabel()->font();
    // The warning uses a caption font at 90% of the label's default point size.
    caption.setPointSizeF(caption.pointSizeF() * 0.9);
    m_warning->textLabel()->setFont(caption);
    m_warning->setColor(Colors::warning());
    m_warning->setObjectName(QStringLiteral("readOnlyWarning"));
    layout->addWidget(m_warning, 0, Qt::AlignLeft);

    connect(model, &AppModel::drivesChanged, this, &DriveBar::rebuild);
    connect(model, &AppModel::macPathChanged, this, &DriveBar::refreshWarning);
    // The first build shows the drives already known at construction; later builds follow
    // drivesChanged.
    rebuild();
}

QString DriveBar::readOnlyWarning(const QString &format)
{
    // Only NTFS gets the platform's own wording. Any other format, for example exFAT, gets the
    // generic sentence.
    if (format == QLatin1String("NTFS"))
        return platformText(PlatformText::ntfsDriveWarning);
    return QStringLiteral("This drive is read-only: you can copy from it, not onto it.");
}

QString DriveBar::chipToolTip(const DriveInfo &drive)
{
    QString tip = drive.capacityText();
    // A writable drive shows only its capacity. A read-only one adds its explanation on a second
    // line.
    if (drive.isReadOnly)
        tip += QLatin1Char('\n') + drive.readOnlyExplanation();
    return tip;
}

void DriveBar::rebuild()
{
    // The loop empties the layout completely, including the stretch added by the previous build.
    // That item has no widget, so deleting its null widget does nothing.
    while (QLayoutItem *item = m_rowLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These lists pointed at the buttons just deleted, so they are refilled in the same order as
    // the chips.
    m_chipButtons.clear();
    m_ejectButtons.clear();
    const QList<DriveInfo> drives = m_model->drives();
    for (const DriveInfo &drive : drives) {
        auto *chip = new QFrame(m_row);
        chip->setObjectName(QStringLiteral("driveChip"));
        chip->setStyleSheet(QStringLiteral("#driveChip { border: 1px solid palette(mid); border-radius: 11px; }"));
        auto *chipLayout = new QHBoxLayout(chip);
        chipLayout->setContentsMargins(6, 1, 4, 1);
        chipLayout->setSpacing(2);
        auto *open = new QToolButton(chip);
        open->setAutoRaise(true);
        open->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        open->setIcon(Icons::icon(drive.isReadOnly ? QStringLiteral("lock.fill") : QStringLiteral("externaldrive.fill")));
        open->setText(Texts::buttonText(drive.name));
        open->setToolTip(Texts::plainToolTip(chipToolTip(drive)));
        const QString path = drive.path();
        // Only the path is captured, by value, so the button keeps opening the path it was built
        // with.
        connect(open, &QToolButton::clicked, this, [this, path] { m_model->openMac(path); });
        auto *eject = new QToolButton(chip);
        eject->setAutoRaise(true);
        eject->setIcon(Icons::icon(QStringLiteral("eject.fill")));
        eject->setToolTip(Texts::plainToolTip(QStringLiteral("Eject ") + drive.name));
        eject->setAccessibleName(QStringLiteral("Eject ") + drive.name);
        // The DriveInfo is copied into the lambda, so eject receives the drive as it was at this
        // rebuild.
        connect(eject, &QToolButton::clicked, this, [this, drive] { m_model->eject(drive); });
        chipLayout->addWidget(open);
        chipLayout->addWidget(eject);
        m_rowLayout->addWidget(chip);
        m_chipButtons << open;
        m_ejectButtons << eject;
    }
    m_rowLayout->addStretch(1);
    // Room for the chips and, below them, the scroll bar that appears when they overflow.
    m_scroll->setFixedHeight(m_row->sizeHint().height() + m_scroll->horizontalScrollBar()->sizeHint().height() + 2);
    setVisible(!drives.isEmpty());
    refreshWarning();
}

void DriveBar::refreshWarning()
{
    // The current macPath is looked up among the model's drives. An empty result, as for a path on
    // no external drive, hides the warning.
    const std::optional<DriveInfo> drive = Drives::drive(m_model->macPath(), m_model->drives());
    if (drive && drive->isReadOnly) {
        m_warning->setText(readOnlyWarning(drive->format));
        m_warning->show();
    } else {
        m_warning->hide();
    }
}
