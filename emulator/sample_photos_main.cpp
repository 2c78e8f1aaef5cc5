// sample-photos FOLDER PREFIX COUNT [--without-preview-every N] [--bytes B]
// Writes COUNT camera-like JPEGs PREFIX0001.jpg … into FOLDER (see SamplePhoto.h); every Nth
// one has no EXIF preview.
#include "SamplePhoto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

// Two option flags, each taking a value, may appear anywhere among the three positional arguments
// FOLDER, PREFIX and COUNT.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int withoutEvery = 0;
    qint64 bytes = 0;
    // Each recognised flag is removed together with its value, and the index stays put so the next
    // argument is checked at the same position. A flag given as the last argument has no value and
    // stays behind, which makes the argument count wrong.
    for (qsizetype i = 0; i + 1 < args.size();) {
        if (args.at(i) == QLatin1String("--without-preview-every")) {
            withoutEvery = args.at(i + 1).toInt();
            args.remove(i, 2);
        } else if (args.at(i) == QLatin1String("--bytes")) {
            bytes = args.at(i + 1).toLongLong();
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    bool ok = false;
    // Anything other than exactly three positional arguments, or a COUNT that is not a number of
    // at least 1, prints the usage text.
    const int count = args.size() == 3 ? args.at(2).toInt(&ok) : 0;
    if (!ok || count < 1) {
        std::fprintf(stderr, "usage: sample-photos FOLDER PREFIX COUNT [--without-preview-every N] [--bytes B]\n");
        return 2;
    }
    const QDir folder(args.at(0));
    QDir().mkpath(folder.path());
    for (int i = 1; i <= count; ++i) {
        SamplePhotoOptions options;
        // Seeding with the photo's number makes every photo in a run different and each run
        // repeatable.
        options.seed = i;
        // With N = 3, photos 3, 6, 9 and so on have no preview; an N of 0 or below keeps the
        // preview in all of them.
        options.preview = withoutEvery <= 0 || i % withoutEvery != 0;
        options.bytes = bytes;
        // The number is padded to four digits, so 7 gives PREFIX0007.jpg, while 12345 still takes
        // five digits.
        QFile file(folder.filePath(args.at(1) + QStringLiteral("%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) || file.write(samplePhoto(options)) < 0) {
            std::fprintf(stderr, "sample-photos: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
