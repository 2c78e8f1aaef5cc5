#pragma once

#include "bridge/AndroidDevice.h"

#include <QList>
#include <QString>

// Reads the device lines of `adb devices -l` (standard output only), in printed order. A
// device's state is the whole phrase adb prints ("no permissions", not "no").
QList<AndroidDevice> parseDeviceList(const QString &output);
