#include "bridge/StagedCopy.h"

#include "bridge/ShellQuote.h"

#include <QDateTime>

#include <algorithm>

namespace {

// adb of older phones takes a shell command of at most 4 KiB, its service prefix included.
constexpr qsizetype mostCommandBytes = 4000;

QString parentKey(const QString &key)
{
    return key.left(std::max<qsizetype>(0, key.lastIndexOf(QLatin1Char('/'))));
}

// `parts` joined into as few commands of at most mostCommandBytes as hold them.
QStringList packed(const QStringList &parts)
{
    QStringList commands;
    QString command;
    for (const QString &part : parts) {
        if (!command.isEmpty() && (command + part).toUtf8().size() > mostCommandBytes) {
            commands << command;
            command.clear();
        }
        command += part;
    }
    if (!command.isEmpty())
        commands << command;
    return commands;
}

const QString keptMarker = QStringLiteral("tessary-kept ");

// The part of a command that moves the regular files of the staging folder `from` into the
// folder `to` (made when missing), reporting each it left as "tessary-kept LABEL/NAME/"
// (a name holds no slash) and removing its staged copy. A file of `replaced` takes the place
// of its namesake only if that is still the file the walk found (its size and time, looked
// at right before); every other file takes its name only where the name is free: one `mv -n`
// for them all, then each file it left behind (a name taken meanwhile, or a phone whose mv
// lacks -n) is looked at one by one.
QString moveStagedPart(const QString &from, const QString &to, qsizetype label, const QList<ReplacedFile> &replaced,
                       bool flat)
{
    const QString target = shellQuote(to);
    const QString kept = QStringLiteral("printf '") + keptMarker + QStringLiteral("%s/%s/\\n' ") + QString::number(label);
    QString part = QStringLiteral("cd ") + shellQuote(from) + QStringLiteral(" || exit 1; ");
    for (const ReplacedFile &file : replaced) {
        const QString name = shellQuote(file.name);
        const QString there = shellQuote(to + QLatin1Char('/') + file.name);
        // A namesake that is gone leaves the name free: the file then goes with the others.
        part += QStringLiteral("if [ -f ") + name + QStringLiteral(" ]; then if [ -f ") + there + QStringLiteral(" ] && [ ! -L ")
            + there + QStringLiteral(" ] && [ \"$(stat -c '%s %Y' -- ") + there + QStringLiteral(" 2>/dev/null)\" = '")
            + QString::number(file.walked.size) + QLatin1Char(' ') + QString::number(file.walked.modified)
            + QStringLiteral("' ]; then mv -f -- ") + name + QLatin1Char(' ') + there + QStringLiteral(" || exit 1; elif [ -e ")
            + there + QStringLiteral(" ] || [ -L ") + there + QStringLiteral(" ]; then rm -f -- ") + name + QStringLiteral("; ")
            + kept + QLatin1Char(' ') + name + QStringLiteral("; fi; fi; ");
    }
    // The staging folder holds exactly what was copied into it; `set --` gathers its files so
    // that one mv moves them all, whatever their number. A folder that holds files alone (a
    // stream's) needs no test of each: a pattern that matches nothing stays as it is written.
    if (flat) {
        part += QStringLiteral("set -- *; [ -e \"$1\" ] || shift; "
                               "for e in .[!.]* ..?*; do if [ -e \"$e\" ]; then set -- \"$@\" \"$e\"; fi; done; ");
    } else {
        part += QStringLiteral("set --; for e in * .[!.]* ..?*; do if [ -f \"$e\" ] && [ ! -L \"$e\" ]; then "
                               "set -- \"$@\" \"$e\"; fi; done; ");
    }
    // What mv left (usually nothing, so the folder is read again rather than each file tested).
    part += QStringLiteral("if [ $# -gt 0 ]; then mkdir -p ") + target + QStringLiteral(" || exit 1; mv -n -- \"$@\" ")
        + shellQuote(to + QLatin1Char('/')) + QStringLiteral(" 2>/dev/null; for e in * .[!.]* ..?*; do "
        "if [ -f \"$e\" ] && [ ! -L \"$e\" ]; then if [ -e ") + target + QStringLiteral("/\"$e\" ] || [ -L ") + target
        + QStringLiteral("/\"$e\" ]; then rm -f -- \"$e\"; ") + kept + QStringLiteral(" \"$e\"; else mv -- \"$e\" ") + target
        + QStringLiteral("/\"$e\" || exit 1; fi; fi; done; fi; ");
    return part;
}

// The parts of commands that give the folders below `root` their times, deepest first.
QStringList folderTimesParts(const QString &root, const QHash<QString, qint64> &folders)
{
    QStringList keys = folders.keys();
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        const qsizetype depthA = a.count(QLatin1Char('/'));
        const qsizetype depthB = b.count(QLatin1Char('/'));
        return depthA != depthB ? depthA > depthB : a < b;
    });
    QStringList parts;
    for (const QString &key : std::as_const(keys)) {
        const QString time = QDateTime::fromSecsSinceEpoch(folders.value(key), Qt::UTC)
                                 .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
        const QString path = shellQuote(root + key);
        parts << QStringLiteral("[ -d ") + path + QStringLiteral(" ] || mkdir -p ") + path + QStringLiteral("; touch -c -d ")
                + time + QLatin1Char(' ') + path + QStringLiteral("; ");
    }
    return parts;
}

// `keys` with the files of one folder next to each other, whatever their names.
QStringList byFolder(const QStringList &keys)
{
    QStringList ordered = keys;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const QString &a, const QString &b) { return parentKey(a) < parentKey(b); });
    return ordered;
}

} // namespace

QList<QStringList> growingRuns(const QStringList &keys, const QHash<QString, qint64> &sizes, qint64 firstBytes,
                               qint64 mostBytes)
{
    QList<QStringList> runs;
    qint64 room = firstBytes;
    qint64 bytes = 0;
    for (const QString &key : byFolder(keys)) {
        const qint64 size = sizes.value(key);
        if (runs.isEmpty() || (!runs.last().isEmpty() && bytes + size > room)) {
            if (!runs.isEmpty())
                room = std::min(room * 2, mostBytes);
            runs << QStringList();
            bytes = 0;
        }
        runs.last() << key;
        bytes += size;
    }
    return runs;
}

QStringList foldersOf(const QStringList &keys)
{
    QStringList folders;
    for (const QString &key : keys)
        folders << parentKey(key);
    folders.sort();
    folders.removeDuplicates();
    return folders;
}

QStringList stagedNames(const QStringList &keys)
{
    const QStringList folders = foldersOf(keys);
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < folders.size(); ++i)
        index.insert(folders.at(i), i);
    QStringList names;
    for (const QString &key : keys) {
        const QString folder = parentKey(key);
        names << QLatin1Char('/') + QString::number(index.value(folder)) + key.mid(folder.size());
    }
    return names;
}

QList<CopyGroup> copyGroups(const QStringList &keys, const QHash<QString, qint64> &sizes, qsizetype mostFiles,
                            qint64 mostBytes)
{
    const QStringList ordered = byFolder(keys);
    QList<CopyGroup> groups;
    qint64 bytes = 0;
    for (const QString &key : std::as_const(ordered)) {
        const QString folder = parentKey(key);
        const qint64 size = sizes.value(key);
        if (groups.isEmpty() || groups.last().folder != folder || groups.last().keys.size() >= mostFiles
            || bytes + size > mostBytes) {
            groups << CopyGroup{folder, {}};
            bytes = 0;
        }
        groups.last().keys << key;
        bytes += size;
    }
    return groups;
}

QStringList makeStagingCommands(const QString &staging, const QList<CopyGroup> &groups)
{
    QStringList parts;
    QString previous;
    for (const CopyGroup &group : groups) {
        if (!parts.isEmpty() && group.folder == previous)
            continue;
        previous = group.folder;
        parts << QStringLiteral("mkdir -p ") + shellQuote(staging + group.folder) + QStringLiteral(" || exit 1; ");
    }
    return packed(parts);
}

QString moveStagedCommand(const QString &from, const QString &to, const QList<ReplacedFile> &replaced)
{
    return moveStagedPart(from, to, 0, replaced, false) + QStringLiteral("exit 0");
}

QList<KeptFile> keptByMoves(const QString &output)
{
    QList<KeptFile> kept;
    for (qsizetype at = output.indexOf(keptMarker); at >= 0; at = output.indexOf(keptMarker, at + 1)) {
        if (at > 0 && output.at(at - 1) != QLatin1Char('\n'))
            continue;
        const qsizetype slash = output.indexOf(QLatin1Char('/'), at);
        const qsizetype end = slash < 0 ? -1 : output.indexOf(QLatin1Char('/'), slash + 1);
        bool number = false;
        const qsizetype label = output.mid(at + keptMarker.size(), slash - at - keptMarker.size()).toLongLong(&number);
        if (end < 0 || !number)
            continue;
        kept << KeptFile{label, output.mid(slash + 1, end - slash - 1)};
        at = end;
    }
    return kept;
}

QStringList settleStagedCommands(const QString &staging, const QString &destination, const QStringList &folders,
                                 const QHash<QString, FileStamp> &replaced, const QHash<QString, qint64> &times, bool last)
{
    QHash<QString, QList<ReplacedFile>> replacedIn;
    for (auto file = replaced.cbegin(); file != replaced.cend(); ++file)
        replacedIn[parentKey(file.key())] << ReplacedFile{file.key().mid(parentKey(file.key()).size() + 1), file.value()};
    QStringList parts;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        parts << moveStagedPart(staging + QLatin1Char('/') + QString::number(i), destination + folders.at(i), i,
                                replacedIn.value(folders.at(i)), true);
    }
    if (last) {
        parts << folderTimesParts(destination, times);
        // Only emptied folders are left in it; one that stays is a hidden leftover, no failure.
        parts << QStringLiteral("cd / && rm -rf ") + shellQuote(staging) + QStringLiteral(" || :; ");
    }
    return packed(parts);
}

QStringList folderTimesCommands(const QString &root, const QHash<QString, qint64> &folders)
{
    return packed(folderTimesParts(root, folders));
}

