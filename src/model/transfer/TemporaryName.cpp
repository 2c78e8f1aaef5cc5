/*
 * Builds and recognises the hidden names a copy is written under. temporaryPath trims trailing
 * slashes and hands the last component to temporaryName, which drops whole characters from the end
 * until the dot, name and suffix fit in 255 UTF-8 bytes. isTemporaryName checks that shape from
 * the end of a name.
 */
#include "model/transfer/TemporaryName.h"

#include <QLatin1StringView>

namespace {

constexpr qsizetype maxNameBytes = 255;

} // namespace

QString temporaryName(const QString &name, const QString &tag)
{
    const QString suffix = QStringLiteral(".tessary-") + tag;
    // The 1 is the leading dot; with an eight-digit tag the suffix is 17 bytes, leaving 255 - 1 -
    // 17 = 237 bytes for the name.
    const qsizetype room = maxNameBytes - 1 - suffix.toUtf8().size();
    QString kept = name;
    while (!kept.isEmpty() && kept.toUtf8().size() > room)
        kept.chop(kept.size() >= 2 && kept.at(kept.size() - 1).isLowSurrogate() ? 2 : 1);
    return QLatin1Char('.') + kept + suffix;
}

QString temporaryPath(const QString &destination, const QString &tag)
{
    QString path = destination;
    // The size check keeps a lone "/" intact.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // With no slash, lastIndexOf gives -1, so the folder part is empty and the whole path is the
    // name.
    return path.left(slash + 1) + temporaryName(path.mid(slash + 1), tag);
}

bool isTemporaryName(const QString &name)
{
    constexpr QLatin1StringView marker(".tessary-");
    constexpr qsizetype tagLength = 8;
    // A marker position below 1 leaves no room for the leading dot before it.
    const qsizetype markerAt = name.size() - tagLength - marker.size();
    if (markerAt < 1 || !name.startsWith(QLatin1Char('.')) || QStringView(name).sliced(markerAt, marker.size()) != marker)
        return false;
    for (const QChar c : QStringView(name).last(tagLength)) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}
