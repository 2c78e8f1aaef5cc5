#include "bridge/StampedInventory.h"

#include "bridge/FileInventory.h"
#include "bridge/ListedName.h"
#include "bridge/ShellQuote.h"
#include "bridge/TextLines.h"

#include <QDateTime>
#include <QRegularExpression>

#include <optional>

namespace {

const QString endMarker = QStringLiteral("tessary-stamps-end ");

// toybox: "-rw-rw---- 1 u0_a1 media_rw 1234 2024-05-01 13:45:07.123456789 +0200 /sdcard/a.txt"
const QRegularExpression &fullTimeRegex()
{
    static const QRegularExpression regex(QStringLiteral(
        "^([-d])[rwxsStT-]{9}\\S*\\s+\\d+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s+"
        "(\\d{4}-\\d{2}-\\d{2}\\s+\\d{2}:\\d{2}:\\d{2})(?:\\.\\d+)?\\s+([-+])(\\d{2})(\\d{2})\\s+(.+)$"));
    return regex;
}

// The printed local time and its offset from UTC as seconds since the epoch.
std::optional<qint64> epochSeconds(const QRegularExpressionMatch &match)
{
    const QDateTime local = QDateTime::fromString(match.captured(3).simplified(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!local.isValid())
        return std::nullopt;
    const QDateTime utc(local.date(), local.time(), Qt::UTC);
    const qint64 offset = (match.captured(5).toLongLong() * 60 + match.captured(6).toLongLong()) * 60;
    return utc.toSecsSinceEpoch() - (match.captured(4) == QLatin1String("-") ? -offset : offset);
}

} // namespace

QString stampedInventoryCommand(const QString &root, bool foldersOnly)
{
    const QString quoted = shellQuote(withoutTrailingSlash(root));
    // -H follows the root itself when it is a link, as adb does; links below it are neither.
    return QStringLiteral("if [ -e ") + quoted + QStringLiteral(" ]; then find -H ") + quoted
        + (foldersOnly ? QStringLiteral(" -type d") : QStringLiteral(" \\( -type f -o -type d \\)")) + QStringLiteral(" -exec ls -ldb --full-time {} +; echo \"") + endMarker
        + QStringLiteral("$?\"; else echo \"") + endMarker + QStringLiteral("absent\"; fi");
}

StampedInventory parseStampedInventory(const QString &output, const QString &error, const QString &root)
{
    const QString base = withoutTrailingSlash(root);
    StampedInventory inventory;
    QStringList lines = lineFeedLines(output);
    const QString status = !lines.isEmpty() && lines.last().startsWith(endMarker) ? lines.last().mid(endMarker.size())
                                                                                : QString();
    bool understood = !status.isEmpty();
    if (understood)
        lines.removeLast();
    if (status == QLatin1String("absent")) {
        inventory.exists = false;
        inventory.complete = lines.isEmpty();
        return inventory;
    }
    for (const QString &line : std::as_const(lines)) {
        const QRegularExpressionMatch match = fullTimeRegex().match(line);
        const QString path = unescapeListedName(match.captured(7));
        const bool inside = path == base
            || (path.startsWith(base + QLatin1Char('/')) && isPlainRelativePath(path.mid(base.size())));
        bool isNumber = false;
        const qint64 size = match.captured(2).toLongLong(&isNumber);
        const std::optional<qint64> modified = match.hasMatch() ? epochSeconds(match) : std::nullopt;
        if (!match.hasMatch() || !isNumber || !inside || !modified) {
            understood = false;
            continue;
        }
        const QString relative = path.mid(base.size());
        if (match.captured(1) == QLatin1String("d"))
            inventory.folders.insert(relative, *modified);
        else
            inventory.files.insert(relative, FileStamp{size, *modified});
    }
    for (const QString &line : lineFeedLines(error)) {
        if (!line.startsWith(QLatin1String("find: ")))
            continue;
        const QString rest = line.mid(6);
        const qsizetype reason = rest.lastIndexOf(QLatin1String(": "));
        inventory.unreadable.append(reason < 0 ? rest : rest.left(reason));
    }
    inventory.complete = understood && status == QLatin1String("0") && inventory.unreadable.isEmpty();
    return inventory;
}
