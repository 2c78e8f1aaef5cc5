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
    // Read by hand: QDateTime::fromString would cost more than all the rest of a big walk.
    const QStringView text = match.capturedView(3);
    const QStringView clock = text.right(8);
    const QDate date(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    const int hours = clock.mid(0, 2).toInt();
    const int minutes = clock.mid(3, 2).toInt();
    const int seconds = clock.mid(6, 2).toInt();
    if (!date.isValid() || hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    const qint64 local = (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + hours * 3600 + minutes * 60 + seconds;
    const qint64 offset = (match.capturedView(5).toLongLong() * 60 + match.capturedView(6).toLongLong()) * 60;
    return local - (match.capturedView(4) == QLatin1String("-") ? -offset : offset);
}

// The listing `ls -lRab --full-time` prints of the folder `base`: each folder's header (its
// path as it is, then ':'), its entries (names escaped), a blank line. ls descends into a
// folder's subfolders in the order it listed them, each with everything below it before the
// next, so each header is known before it comes: no name can pass for a folder's header.
// False when the lines are not that listing.
bool parseRecursive(const QStringList &lines, const QString &base, StampedInventory &inventory)
{
    QStringList pending{base};
    qsizetype at = 0;
    while (!pending.isEmpty()) {
        const QString folder = pending.takeLast();
        const QStringList header = (folder + QLatin1Char(':')).split(QLatin1Char('\n'));
        if (lines.mid(at, header.size()) != header)
            return false;
        at += header.size();
        if (at < lines.size() && lines.at(at).startsWith(QLatin1String("total ")))
            ++at;
        const QString key = folder.mid(base.size());
        QStringList subfolders;
        for (; at < lines.size() && !lines.at(at).isEmpty(); ++at) {
            const QString &line = lines.at(at);
            // Links, pipes and devices are neither files nor folders.
            if (!line.startsWith(QLatin1Char('-')) && !line.startsWith(QLatin1Char('d')))
                continue;
            const QRegularExpressionMatch match = fullTimeRegex().match(line);
            const std::optional<qint64> modified = match.hasMatch() ? epochSeconds(match) : std::nullopt;
            bool isNumber = false;
            const qint64 size = match.captured(2).toLongLong(&isNumber);
            const QString name = unescapeListedName(match.captured(7));
            if (!modified || !isNumber || name.isEmpty() || name.contains(QLatin1Char('/')))
                return false;
            if (name == QLatin1String("."))
                inventory.folders.insert(key, *modified);
            else if (name == QLatin1String(".."))
                continue;
            else if (line.startsWith(QLatin1Char('d')))
                subfolders.prepend(folder + QLatin1Char('/') + name);
            else
                inventory.files.insert(key + QLatin1Char('/') + name, FileStamp{size, *modified});
        }
        if (at < lines.size())
            ++at;
        pending += subfolders;
    }
    return at == lines.size();
}

} // namespace

QString stampedInventoryCommand(const QString &root, bool foldersOnly)
{
    const QString quoted = shellQuote(withoutTrailingSlash(root));
    // -H follows the root itself when it is a link, as adb does; links below it are neither.
    // One ls stats each entry once where find and an ls of what it found stat it twice.
    // The phone's ls writes entry by entry, and adbd sends each write as a message of its own:
    // through cat the listing crosses in pieces of kilobytes, in half the time for 10,000
    // entries (the status is printed before the pipe).
    if (!foldersOnly) {
        return QStringLiteral("{ if [ -e ") + quoted + QStringLiteral(" ]; then ls -lRabH --full-time ") + quoted
            + QStringLiteral("; echo \"") + endMarker + QStringLiteral("$?\"; else echo \"") + endMarker
            + QStringLiteral("absent\"; fi; } | cat");
    }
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
    const QString firstHeader = (base + QLatin1Char(':')).section(QLatin1Char('\n'), 0, 0);
    if (!lines.isEmpty() && lines.first() == firstHeader) {
        understood = understood && parseRecursive(lines, base, inventory);
        lines.clear();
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
        const qsizetype tool = line.startsWith(QLatin1String("find: ")) ? 6 : line.startsWith(QLatin1String("ls: ")) ? 4 : 0;
        if (tool == 0)
            continue;
        const QString rest = line.mid(tool);
        const qsizetype reason = rest.lastIndexOf(QLatin1String(": "));
        inventory.unreadable.append(reason < 0 ? rest : rest.left(reason));
    }
    inventory.complete = understood && status == QLatin1String("0") && inventory.unreadable.isEmpty();
    return inventory;
}
