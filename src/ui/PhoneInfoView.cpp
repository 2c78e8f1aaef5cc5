/*
 * Fills the phone info popover from the model, either with one notice or with the phone's name, a
 * form of details and an entry per storage volume. Any change to phone info, storages, devices or
 * the selected serial calls rebuild, which deletes every child widget and builds them again.
 * Alongside the widgets it records m_rows as label and value pairs and m_notice as the notice
 * text, and fit resizes after each build.
 */
#include "ui/PhoneInfoView.h"

#include "model/AppModel.h"
#include "ui/IconLabel.h"
#include "ui/Icons.h"
#include "ui/Spinner.h"
#include "ui/Texts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

PhoneInfoView::PhoneInfoView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_layout(new QVBoxLayout(this))
{
    setMinimumWidth(300);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    connect(model, &AppModel::phoneInfoChanged, this, &PhoneInfoView::rebuild);
    connect(model, &AppModel::storagesChanged, this, &PhoneInfoView::rebuild);
    connect(model, &AppModel::devicesChanged, this, &PhoneInfoView::rebuild);
    connect(model, &AppModel::selectedSerialChanged, this, &PhoneInfoView::rebuild);
    // Builds once now, since the connected signals only fire on later changes.
    rebuild();
}

void PhoneInfoView::showNotice(const QString &symbol, const QString &text)
{
    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // An empty symbol means something is still pending: a spinner stands where the icon would be.
    if (symbol.isEmpty()) {
        rowLayout->addWidget(new Spinner(14, row), 0, Qt::AlignTop);
    } else {
        auto *icon = new QLabel(row);
        icon->setPixmap(Icons::icon(symbol).pixmap(16, 16));
        rowLayout->addWidget(icon, 0, Qt::AlignTop);
    }
    auto *label = new QLabel(text, row);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    rowLayout->addWidget(label, 1);
    m_layout->addWidget(row);
    m_notice = text;
}

void PhoneInfoView::rebuild()
{
    // Layout items go first, then the direct child widgets; nested widgets such as the form's
    // labels are deleted with their parents.
    while (QLayoutItem *item = m_layout->takeAt(0))
        delete item;
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    m_rows.clear();
    m_notice.clear();

    const std::optional<AndroidDevice> device = m_model->selectedDevice();
    std::optional<PhoneInfo> info = m_model->phoneInfo();
    // What was read from another phone is not this one's.
    if (info && (!device || info->serial != device->serial))
        info.reset();
    // A problem text is shown before anything else; the reading notice appears only when there is
    // no problem and no info for this phone.
    if (const auto problem = Texts::phoneInfoProblem(device, info)) {
        showNotice(QStringLiteral("exclamationmark.triangle"), *problem);
        fit();
        return;
    }
    if (!info) {
        showNotice(QString(), QStringLiteral("Reading phone info…"));
        fit();
        return;
    }

    auto plain = [](const QString &text, QWidget *parent) {
        auto *label = new QLabel(text, parent);
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    auto *title = plain(info->manufacturer + QLatin1Char(' ') + info->model, this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    m_layout->addWidget(title);

    auto *form = new QWidget(this);
    auto *formLayout = new QFormLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    // Each row goes into the form and into m_rows with its label text, since a label can be a
    // widget other than a plain QLabel.
    auto addRow = [&](QWidget *label, const QString &labelText, const QString &value) {
        QLabel *valueLabel = plain(value, form);
        valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        formLayout->addRow(label, valueLabel);
        m_rows.append({labelText, value});
    };
    // An empty Android version shows as a dash rather than a blank value.
    addRow(plain(QStringLiteral("Android"), form), QStringLiteral("Android"),
           info->androidVersion.isEmpty() ? QStringLiteral("—") : info->androidVersion);
    addRow(plain(QStringLiteral("Serial"), form), QStringLiteral("Serial"), info->serial);
    // Battery and temperature rows appear only when the phone reported them; the battery icon
    // shows a bolt while charging.
    if (info->batteryLevel) {
        auto *battery = new IconLabel(info->charging ? QStringLiteral("battery.100.bolt") : QStringLiteral("battery.75"),
                                      QStringLiteral("Battery"), form);
        addRow(battery, QStringLiteral("Battery"), QString::number(*info->batteryLevel) + QLatin1Char('%'));
    }
    if (info->temperatureC)
        addRow(plain(QStringLiteral("Battery temp"), form), QStringLiteral("Battery temp"),
               Texts::temperature(*info->temperatureC));
    m_layout->addWidget(form);

    for (const StorageVolume &volume : m_model->storages()) {
        QLabel *name = plain(volume.name, this);
        QFont medium = name->font();
        medium.setWeight(QFont::Medium);
        name->setFont(medium);
        m_layout->addWidget(name);
        // A volume with no known total gets its name and an empty value in m_rows but no bar,
        // which also keeps the division below from dividing by zero.
        if (volume.total > 0) {
            auto *bar = new QProgressBar(this);
            bar->setTextVisible(false);
            bar->setFixedHeight(8);
            bar->setRange(0, 1000);
            // The range 0 to 1000 gives tenths of a percent: a total of 64 GB with 16 GB free
            // gives 48 / 64 × 1000 = 750.
            bar->setValue(int(double(volume.total - volume.free) / double(volume.total) * 1000));
            bar->setAccessibleName(volume.name);
            m_layout->addWidget(bar);
            QLabel *caption = plain(Texts::storageCaption(volume.total, volume.free), this);
            QFont small = caption->font();
            small.setPointSizeF(small.pointSizeF() * 0.9);
            caption->setFont(small);
            caption->setForegroundRole(QPalette::PlaceholderText);
            m_layout->addWidget(caption);
            m_rows.append({volume.name, caption->text()});
        } else {
            m_rows.append({volume.name, QString()});
        }
    }
    fit();
}

void PhoneInfoView::fit()
{
    // The parent is resized too, so it follows the new size of the contents.
    adjustSize();
    if (parentWidget())
        parentWidget()->adjustSize();
}
