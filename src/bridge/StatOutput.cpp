/*
 * Turns what the phone printed for a size query into a number: the optional form finds the value
 * and rejects anything unreadable, and the bytes form scales a folder's kibibytes and folds every
 * failure into 0.
 */
#include "bridge/StatOutput.h"

#include <QRegularExpression>
#include <QStringList>

#include <limits>

namespace Sizing {

std::optional<qint64> parseStat(const QString &output)
{
    static const QRegularExpression fieldSeparator(QStringLiteral("[ \\t]+"));
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &raw : lines) {
        QString line = raw;
        while (!line.isEmpty() && (line.front() == QLatin1Char(' ') || line.front() == QLatin1Char('\t')))
            line.remove(0, 1);
        while (!line.isEmpty() && (line.back() == QLatin1Char(' ') || line.back() == QLatin1Char('\t')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1String("stat:"))
            || line.startsWith(QLatin1String("du:")) || line.contains(QLatin1String("No such")))
            continue;
        // Splitting on runs of spaces and tabs puts du's number first, so "12\t/sdcard/x" gives
        // 12.
        const QString first = line.split(fieldSeparator, Qt::SkipEmptyParts).value(0);
        bool ok = false;
        const qint64 value = first.toLongLong(&ok, 10);
        // The first kept line decides: if its first field is not a non-negative decimal, the
        // result is absent, and later lines are never consulted.
        if (!ok || value < 0)
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

qint64 parseStat(const QString &output, bool isDirectory)
{
    const std::optional<qint64> value = parseStat(output);
    if (!value)
        return 0;
    if (!isDirectory)
        return *value;
    // A count of kibibytes whose bytes do not fit in 64 bits is no measurement.
    return *value <= std::numeric_limits<qint64>::max() / 1024 ? *value * 1024 : 0;
}

}
