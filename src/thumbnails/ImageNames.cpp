/*
 * Decides by the text after a name's last dot, lowercased, whether a file is an image. Phone files
 * are checked against a fixed list. Local files are checked against every format QImageReader
 * reports, minus a few plain ones. Each set is built once, on the first call.
 */
#include "thumbnails/ImageNames.h"

#include <QImageReader>
#include <QSet>

namespace {

QString suffix(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name with no dot, or whose only dot comes first (".jpg"), gives an empty suffix, which
    // neither set holds; "a.JPG" gives "jpg".
    return dot <= 0 ? QString() : name.mid(dot + 1).toLower();
}

} // namespace

bool isPhoneImageName(const QString &name)
{
    static const QSet<QString> known{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                     QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("webp"),
                                     QStringLiteral("heic"), QStringLiteral("heif")};
    return known.contains(suffix(name));
}

bool isLocalImageName(const QString &name)
{
    static const QSet<QString> readable = [] {
        QSet<QString> formats;
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            formats.insert(QString::fromLatin1(format).toLower());
        // Qt's plain formats that nobody means as photos.
        for (const char *skipped : {"pbm", "pgm", "ppm", "xbm", "xpm", "svg", "svgz", "ico", "cur"})
            formats.remove(QString::fromLatin1(skipped));
        return formats;
    }();
    return readable.contains(suffix(name));
}
