#pragma once

#include "bridge/AndroidDevice.h"

#include <QString>

#include <functional>
#include <optional>

// What tells one phone from another of the same model: its hardware serial when the phone
// reports one, else its adb serial.
QString phoneIdentity(const QString &hardwareSerial, const AndroidDevice &device);

// The name of the hidden file in a backup folder that holds the identity of the phone whose
// photos it keeps.
QString backupOwnerFileName();

// The folder a phone's photos are backed up into: home + "/Pictures/Tessary Backup/" and a
// label, the phone's model (its serial when the model is empty) with every "/" made a "-"
// ("Android phone" when that leaves no usable folder name). A folder of that label that
// another phone of the same model owns (`owner` of it names another identity) is not shared:
// then the label is followed by " (" + identity + ")". A folder without an owner (one made
// before folders had owners, or a new one) is this phone's, so existing backups go on where
// they are. `owner` reads the owner of a folder: absent when the folder or its owner file is.
QString backupDestination(const QString &home, const AndroidDevice &device, const QString &identity,
                          const std::function<std::optional<QString>(const QString &)> &owner);

// A backed-up phone path without "/storage/emulated/0/": where it goes below the destination.
QString backupRelative(const QString &remote);
