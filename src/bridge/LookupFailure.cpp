/*
 * Turns what a failed phone command printed into a short reason: its last non-blank line, without
 * a toybox "ls: path: " or "find: path: " prefix and without trailing periods.
 */
#include "bridge/LookupFailure.h"

#include "bridge/TextLines.h"

QString lookupFailureReason(const QString &printed, const QString &path)
{
    QString line;
    const QStringList lines = splitLines(printed);
    for (auto it = lines.crbegin(); it != lines.crend() && line.isEmpty(); ++it)
        line = trimBlanks(*it);
    if (line.isEmpty())
        return QStringLiteral("No reply from the phone");
    // The tool names the path as it was given, with or without its trailing slash.
    const QString folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    for (const QString &named : {folder, path}) {
        for (const QString &tool : {QStringLiteral("ls: "), QStringLiteral("find: ")}) {
            const QString prefix = tool + named + QStringLiteral(": ");
            // Example: path "/sdcard/Download" with "ls: /sdcard/Download/: Permission denied"
            // matches the slashed form and gives "Permission denied".
            if (line.startsWith(prefix) && line.size() > prefix.size())
                return line.mid(prefix.size());
        }
    }
    while (line.endsWith(QLatin1Char('.')))
        line.chop(1);
    return line;
}
