#pragma once

#include <QByteArray>

// Camera-like JPEGs for the emulated phone, the tests and the benchmarks: a picture made from
// `seed`, with or without the small preview cameras keep in the EXIF block, padded (after the
// image's end, where readers do not look) to `bytes` when that is larger than the image.
struct SamplePhotoOptions
{
    int seed = 0;
    int width = 1600;
    int height = 1200;
    bool preview = true;
    qint64 bytes = 0;
};

QByteArray samplePhoto(const SamplePhotoOptions &options);
