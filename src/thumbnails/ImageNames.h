#pragma once

#include <QString>

// Whether a file's name says it is an image worth a thumbnail. On the phone: JPEGs and HEIF
// photos (their EXIF preview) and the small formats Qt reads whole; on this computer: every
// format Qt reads.
bool isPhoneImageName(const QString &name);
bool isLocalImageName(const QString &name);
