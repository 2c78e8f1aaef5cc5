#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The EXIF block of a HEIF photo (an iPhone's or a recent Android camera's .heic), found from
// the file's first bytes: the `meta` box names an item of type "Exif" and `iloc` says where
// its bytes lie. Returns the block from its TIFF header ("MM" or "II") on, or nothing when
// the head is no HEIF file, is malformed in any way, or does not hold the whole item.
// Every size and offset is checked against the bytes given; nothing is read past them.
QByteArray heifExifBlock(QByteArrayView head);
