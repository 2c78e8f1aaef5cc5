/*
 * Builds the toybox commands used when a broken copy is continued, and reads their output. The
 * stamp commands print fields split by '|', which the two stamp parsers split apart again.
 * rangeDigestCommand pipes a byte range into md5sum, and parseDigest reads the result from the
 * last line upward. parseAppendedCheck needs both the partial stamp and a digest.
 */
#include "bridge/ResumeReplies.h"

#include <QStringList>

#include <algorithm>

namespace {

// An MD5 digest in hexadecimal: 16 bytes, written as 32 digits.
constexpr qsizetype digestLength = 32;

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

} // namespace

QString fileStampCommand(const QString &quotedPath)
{
    return QStringLiteral("stat -c '%F|%s|%Y' ") + quotedPath;
}

QString partialStampCommand(const QString &quotedPath)
{
    return QStringLiteral("stat -c '%s|%z' ") + quotedPath;
}

std::optional<PartialStamp> parsePartialStamp(const QString &text)
{
    const QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    const qsizetype bar = line.indexOf(QLatin1Char('|'));
    // A bar at position 0 (no size) or at the line's end (no time) gives none, so '12|' and '|x'
    // both fail.
    if (bar <= 0 || bar + 1 >= line.size())
        return std::nullopt;
    bool sizeRead = false;
    const qint64 size = line.left(bar).toLongLong(&sizeRead);
    if (!sizeRead || size < 0)
        return std::nullopt;
    return PartialStamp{size, line.mid(bar + 1)};
}

QString rangeDigestCommand(const QString &quotedPath, qint64 begin, std::optional<qint64> end)
{
    QString bytes;
    if (begin > 0 && !end) {
        // toybox tail seeks to a count of bytes from the end, while it reads its way to a
        // count from the start: the rest is asked for by its length.
        bytes = QStringLiteral("tail -c $(($(stat -c %s %1) - %2)) %1").arg(quotedPath, QString::number(begin));
    } else if (begin > 0) {
        // Example: begin 100 and end 300 give tail -c +101 | head -c 200, which is bytes 100
        // through 299, since tail counts from 1.
        bytes = QStringLiteral("tail -c +%1 %2 | head -c %3")
                    .arg(QString::number(begin + 1), quotedPath, QString::number(*end - begin));
    } else {
        bytes = end ? QStringLiteral("head -c %1 %2").arg(QString::number(*end), quotedPath)
                    : QStringLiteral("cat ") + quotedPath;
    }
    return bytes + QStringLiteral(" | md5sum");
}

std::optional<FileStamp> parseFileStamp(const QString &text)
{
    const QStringList fields = text.trimmed().split(QLatin1Char('|'));
    // Exactly three fields and a %F naming a regular file, empty or not, are required; a folder or
    // a link gives none.
    if (fields.size() != 3
        || (fields.at(0) != QLatin1String("regular file") && fields.at(0) != QLatin1String("regular empty file")))
        return std::nullopt;
    bool sizeRead = false;
    bool timeRead = false;
    const FileStamp stamp{fields.at(1).toLongLong(&sizeRead), fields.at(2).toLongLong(&timeRead)};
    if (!sizeRead || !timeRead || stamp.size < 0)
        return std::nullopt;
    return stamp;
}

std::optional<QByteArray> parseDigest(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString lower = line->toLower();
        // A line qualifies only when its 33rd character is blank, as in md5sum's form of digest
        // followed by spaces.
        if (lower.size() < digestLength + 1 || !lower.at(digestLength).isSpace())
            continue;
        const QStringView digest = QStringView(lower).left(digestLength);
        // Lines are read from the end, so the digest nearest the output's end is the one returned.
        if (std::all_of(digest.begin(), digest.end(), isHexDigit))
            return digest.toLatin1();
    }
    return std::nullopt;
}

std::optional<AppendedCheck> parseAppendedCheck(const QString &text)
{
    const std::optional<PartialStamp> stamp = parsePartialStamp(text);
    const std::optional<QByteArray> digest = parseDigest(text);
    if (!stamp || !digest)
        return std::nullopt;
    return AppendedCheck{stamp->size, *digest};
}

std::optional<QString> shellWriteFailure(const QString &errorOutput, const QString &source, const QString &destination)
{
    // Read from the last line backward, so the latest complaint of a phone command is the one
    // reported, and lines from other sources are skipped.
    const QStringList lines = errorOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString text = line->trimmed();
        const bool fromPhone = text.startsWith(QLatin1String("cat: ")) || text.startsWith(QLatin1String("dd: "))
            || text.startsWith(QLatin1String("touch: "))
            || text.startsWith(QLatin1String("md5sum: "))
            || text.startsWith(QLatin1String("stat: ")) || text.startsWith(QLatin1String("tail: "));
        if (!fromPhone)
            continue;
        // The reason is what follows the last ': ', so 'cat: xwrite: No space left on device'
        // gives 'No space left on device'.
        const QString reason = text.mid(text.lastIndexOf(QLatin1String(": ")) + 2);
        return QStringLiteral("adb: error: failed to copy '%1' to '%2': remote write failed: %3")
            .arg(source, destination, reason);
    }
    return std::nullopt;
}
