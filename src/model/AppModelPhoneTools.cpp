// The phone tools of the toolbar: screenshot, phone information, Wi-Fi pairing and connection.
#include "model/AppModel.h"

#include "bridge/ADB.h"
#include "bridge/ADBError.h"
#include "model/KeepBothPlace.h"
#include "model/ScreenshotName.h"
#include "model/WirelessOutcome.h"
#include "model/transfer/TemporaryName.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUuid>

void AppModel::takeScreenshot()
{
    const std::optional<AndroidDevice> device = readyDevice();
    if (!device) {
        setMessage(QStringLiteral("Connect and authorize an Android device first."));
        return;
    }
    // The serial and the folder are taken now, so a later change of pane or device does not
    // redirect the screenshot.
    launch(saveScreenshot(device->serial, macPath()));
}

QCoro::Task<> AppModel::saveScreenshot(QString serial, QString folder)
{
    QPointer<AppModel> self(this);
    QByteArray image;
    try {
        // Only ADBError is handled here; the model check guards the message, since the model may
        // be gone after the wait.
        image = co_await ADB::shared().screenshot(serial);
    } catch (const ADBError &error) {
        if (self)
            setMessage(error.message());
        co_return;
    }
    if (!self)
        co_return;
    // Written under a hidden name, then given the first free name (Keep Both): two
    // screenshots of the same second both stay.
    const QString wanted = QDir(folder).filePath(screenshotFileName(QDateTime::currentDateTime()));
    // The temporary sits in the target folder, so giving it its final name stays within that
    // folder.
    const QString temporary = temporaryPath(wanted, QUuid::createUuid().toString(QUuid::Id128).left(8));
    QFile file(temporary);
    // NewOnly makes the open fail if the file already exists, so nothing is overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        setMessage(QStringLiteral("The screenshot could not be saved to “%1”: %2").arg(wanted, file.errorString()));
        co_return;
    }
    std::optional<QString> failure;
    // A short write or a failed flush both count as failures.
    if (file.write(image) != image.size() || !file.flush())
        failure = file.errorString();
    file.close();
    QString path;
    if (!failure) {
        const PlacedFile placed = placeKeepingBoth(temporary, wanted);
        path = placed.path;
        failure = placed.failure;
    }
    if (failure) {
        // On any failure the temporary is removed, and the message names the wanted path.
        QFile::remove(temporary);
        setMessage(QStringLiteral("The screenshot could not be saved to “%1”: %2").arg(wanted, *failure));
        co_return;
    }
    reloadMac();
    // The new file is selected under the name it was finally given.
    setMacSelection({path});
}

QCoro::Task<> AppModel::loadPhoneInfo()
{
    const std::optional<AndroidDevice> device = readyDevice();
    if (!device)
        co_return;
    QPointer<AppModel> self(this);
    const PhoneInfo info = co_await ADB::shared().phoneInfo(device->serial);
    if (!self)
        co_return;
    // The information is shown before the volumes are read, and the model is checked again after
    // each wait.
    setPhoneInfo(info);
    const QList<StorageVolume> volumes = co_await ADB::shared().storageVolumes(device->serial);
    if (!self)
        co_return;
    setStorages(volumes);
}

QCoro::Task<> AppModel::connectWireless(QString address)
{
    QPointer<AppModel> self(this);
    try {
        const QString said = co_await ADB::shared().connect(address);
        if (!self)
            co_return;
        // The message kind comes from adb's reply text: information on success, a warning
        // otherwise.
        setMessage(said, wirelessSucceeded(said) ? MessageKind::information : MessageKind::warning);
    } catch (const ADBError &error) {
        if (self)
            setMessage(error.message());
        co_return;
    }
    // The device list is refreshed only after a connect that did not throw.
    co_await refreshDevices();
}

QCoro::Task<> AppModel::pairWireless(QString address, QString code)
{
    QPointer<AppModel> self(this);
    try {
        const QString said = co_await ADB::shared().pair(address, code);
        // Pairing does not refresh the device list; that happens only in connectWireless.
        if (self)
            setMessage(said, wirelessSucceeded(said) ? MessageKind::information : MessageKind::warning);
    } catch (const ADBError &error) {
        if (self)
            setMessage(error.message());
    }
}
