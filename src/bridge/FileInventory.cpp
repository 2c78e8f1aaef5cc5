/*
 * Builds the phone shell commands that walk a folder with find, and reads their output back into a
 * FileInventory. Both commands end with a line holding endMarker and find's exit status.
 * parseInventory needs that line to come last before it can count the walk as finished. It accepts
 * only regular-file ls lines under the root and turns find's error lines into unreadable folders.
 * withoutTrailingSlash trims the root the same way when building and when parsing, so the keys
 * line up.
 */
#include "bridge/FileInventory.h"

#include "bridge/ListedName.h"
#include "bridge/Listing.h"
#include "bridge/ShellQuote.h"
#include "bridge/TextLines.h"

namespace {

const QString endMarker = QStringLiteral("tessary-walk-end ");

} // namespace

QString withoutTrailingSlash(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed;
}

QString inventoryCommand(const QString &root)
{
    // -H follows the root itself when it is a link, as adb does; links below it are not files.
    return QStringLiteral("find -H ") + shellQuote(withoutTrailingSlash(root))
        + QStringLiteral(" -type f -exec ls -ldb {} +; echo \"") + endMarker
        + QStringLiteral("$?\"");
}

QString folderWalkOnlyCommand(const QString &root)
{
    return QStringLiteral("find -H ") + shellQuote(withoutTrailingSlash(root))
        + QStringLiteral(" -type d >/dev/null; echo \"") + endMarker + QStringLiteral("$?\"");
}

FileInventory parseInventory(const QString &output, const QString &error, const QString &root)
{
    const QString base = withoutTrailingSlash(root);
    FileInventory inventory;
    QStringList lines = lineFeedLines(output);
    // A run cut off before its echo leaves no marker line, and its inventory can never be
    // complete.
    bool understood = !lines.isEmpty() && lines.last().startsWith(endMarker);
    // Example: "tessary-walk-end 1", printed after a permission error, keeps complete false.
    const bool findSucceeded = understood && lines.last().mid(endMarker.size()) == QLatin1String("0");
    if (understood)
        lines.removeLast();
    for (const QString &line : std::as_const(lines)) {
        const QRegularExpressionMatch match = lsRegex().match(line);
        bool isNumber = false;
        const qint64 size = match.captured(2).toLongLong(&isNumber);
        const QString path = unescapeListedName(match.captured(4));
        // Example: root "/sdcard/x/" gives base "/sdcard/x". "/sdcard/x/sub/b.bin" is inside, with
        // key "/sub/b.bin". "/sdcard/xy" fails the "/" check, and "/sdcard/x/../y" fails
        // isPlainRelativePath.
        const bool inside = path == base
            || (path.startsWith(base + QLatin1Char('/')) && isPlainRelativePath(path.mid(base.size())));
        // A bad line is skipped rather than ending the loop, so later lines are still collected
        // even though the walk is no longer understood.
        if (!match.hasMatch() || match.captured(1) != QLatin1String("-") || !isNumber || !inside) {
            understood = false;
            continue;
        }
        inventory.files.insert(path.mid(base.size()), size);
    }
    // toybox: "find: /storage/emulated/0/Private: Permission denied"
    for (const QString &line : lineFeedLines(error)) {
        if (!line.startsWith(QLatin1String("find: ")))
            continue;
        const QString rest = line.mid(6);
        // Cutting at the last ": " keeps a folder name that itself holds ": " whole.
        const qsizetype reason = rest.lastIndexOf(QLatin1String(": "));
        inventory.unreadable.append(reason < 0 ? rest : rest.left(reason));
    }
    inventory.complete = understood && findSucceeded && inventory.unreadable.isEmpty();
    return inventory;
}
