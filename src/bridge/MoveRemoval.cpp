#include "bridge/MoveRemoval.h"

#include "bridge/FileInventory.h"
#include "bridge/ShellQuote.h"
#include "bridge/TextLines.h"

#include <optional>

namespace {

// adb of older phones takes a shell command of at most 4 KiB, its service prefix included.
constexpr qsizetype mostCommandBytes = 4000;

const QString leftMarker = QStringLiteral("tessary-left ");

} // namespace

QStringList removeFilesCommands(const QString &root, const QStringList &files)
{
    const QString base = withoutTrailingSlash(root);
    QStringList commands;
    QString command;
    for (const QString &file : files) {
        const QString argument = QLatin1Char(' ') + shellQuote(base + file);
        if (!command.isEmpty() && (command + argument).toUtf8().size() > mostCommandBytes) {
            commands << command;
            command.clear();
        }
        if (command.isEmpty())
            command = QStringLiteral("rm -f");
        command += argument;
    }
    if (!command.isEmpty())
        commands << command;
    return commands;
}

QString removeEmptyFoldersCommand(const QString &root)
{
    // rmdir refuses a folder that still holds something, so only emptied folders go; ls -db
    // prints one line per remaining entry whatever its name holds.
    const QString folder = shellQuote(withoutTrailingSlash(root));
    return QStringLiteral("if [ -d ") + folder + QStringLiteral(" ] && [ ! -L ") + folder
        + QStringLiteral(" ]; then find ") + folder + QStringLiteral(" -depth -type d -exec rmdir {} + 2>/dev/null; fi; echo \"")
        + leftMarker + QStringLiteral("$(if [ -e ") + folder + QStringLiteral(" ]; then find ") + folder
        + QStringLiteral(" ! -type d -exec ls -db {} + | wc -l; else echo 0; fi)\"");
}

std::optional<qint64> itemsLeft(const QString &output)
{
    const QStringList lines = splitLines(output);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = trimBlanks(*it);
        if (!line.startsWith(leftMarker))
            continue;
        bool number = false;
        const qint64 count = trimBlanks(line.mid(leftMarker.size())).toLongLong(&number);
        if (number && count >= 0)
            return count;
    }
    return std::nullopt;
}
