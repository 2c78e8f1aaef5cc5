/*
 * Turns an adb device line into a display name and tells network-attached devices from others by
 * the shape of the serial.
 */
#include "bridge/AndroidDevice.h"

QString AndroidDevice::displayName() const
{
    // "Pixel_7" shows as "Pixel 7"; an "unauthorized" state adds " (unauthorized)".
    QString name = model.isEmpty() ? serial : QString(model).replace(QLatin1Char('_'), QLatin1Char(' '));
    if (state != QLatin1String("device"))
        name += QStringLiteral(" (") + state + QLatin1Char(')');
    return name;
}

bool AndroidDevice::overNetwork() const
{
    if (serial.contains(QLatin1String("._adb-tls-connect._tcp")) || serial.contains(QLatin1String("._adb._tcp")))
        return true;
    const qsizetype colon = serial.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0 || colon == serial.size() - 1)
        return false;
    for (qsizetype i = colon + 1; i < serial.size(); ++i) {
        if (serial.at(i) < QLatin1Char('0') || serial.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}
