#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The phone commands that remove the source of a move: exactly the files that were
// inventoried and copied, then the folders left empty (rmdir, never rm -rf), so whatever
// appeared in the source meanwhile stays. Each command is one `adb shell` string within what
// adb of any phone accepts.

// `rm -f` of the files, several per command; `files` are relative to `root` as a
// FileInventory keys them ("" for a root that is a file itself, "/sub/b.bin" below a folder).
QStringList removeFilesCommands(const QString &root, const QStringList &files);

// Removes every empty folder below and at `root`, deepest first, and prints on its last line
// the marker and the number of entries other than folders still below `root`.
QString removeEmptyFoldersCommand(const QString &root);

// That number, from the command's output; absent when its line is missing.
std::optional<qint64> itemsLeft(const QString &output);
