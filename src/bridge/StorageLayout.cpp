/*
 * Describes the phone's storage volumes: the fixed internal one first, then one per removable
 * folder the listing names, below /storage. Sizes come from a table whose data rows pair with
 * those volumes by position, so applyDiskFree relies on the rows being in the same order as
 * volumesFromStorageListing returns the volumes.
 */
#include "bridge/StorageLayout.h"

#include "bridge/ListedName.h"
#include "bridge/TextLines.h"

#include <limits>
#include <optional>

StorageVolume internalStorage()
{
    StorageVolume internal;
    internal.name = QStringLiteral("Internal storage");
    internal.path = QStringLiteral("/storage/emulated/0");
    internal.isInternal = true;
    return internal;
}

QList<StorageVolume> volumesFromStorageListing(const QString &output)
{
    // These names are skipped, as are names isPlainName rejects, names with spaces, and ls's own
    // error lines.
    static const QStringList skip = {QStringLiteral("emulated"), QStringLiteral("self"),
                                     QStringLiteral("sdcard0"), QStringLiteral("sdcard1")};
    QStringList folders;
    for (const QString &line : splitLines(output)) {
        const QString name = trimBlanks(line);
        if (!isPlainName(name) || skip.contains(name) || name.contains(QLatin1Char(' '))
            || name.startsWith(QLatin1String("ls:")))
            continue;
        folders.append(name);
    }
    QList<StorageVolume> volumes{internalStorage()};
    for (qsizetype i = 0; i < folders.size(); ++i) {
        StorageVolume volume;
        // A single extra folder is called plainly "SD card"; with more, they are numbered from 1
        // in listing order, as "SD card / USB 1", "SD card / USB 2".
        volume.name = folders.size() == 1 ? QStringLiteral("SD card")
                                          : QStringLiteral("SD card / USB %1").arg(i + 1);
        volume.path = QStringLiteral("/storage/") + folders.at(i);
        volumes.append(volume);
    }
    return volumes;
}

QList<QPair<qint64, qint64>> parseDiskFree(const QString &output)
{
    // A count of kibibytes is read only when its bytes fit in 64 bits.
    const auto kibibytes = [](const QString &field) -> std::optional<qint64> {
        bool ok = false;
        const qint64 value = field.toLongLong(&ok);
        if (!ok || value < 0 || value > std::numeric_limits<qint64>::max() / 1024)
            return std::nullopt;
        return value * 1024;
    };
    QList<QPair<qint64, qint64>> rows;
    const QStringList lines = splitLines(output);
    // The first line is a header. A row needs four fields, with the total in the second and the
    // free space in the fourth, both in kibibytes: "/dev/x 1000 400 600" gives 1,024,000 and
    // 614,400 bytes.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = splitFields(lines.at(i));
        if (fields.size() < 4)
            continue;
        const std::optional<qint64> total = kibibytes(fields.at(1));
        const std::optional<qint64> free = kibibytes(fields.at(3));
        if (!total || !free)
            continue;
        rows.append({*total, *free});
    }
    return rows;
}

void applyDiskFree(QList<StorageVolume> &volumes, const QList<QPair<qint64, qint64>> &rows)
{
    // Rows pair with volumes only by position. A skipped row or an extra one makes the counts
    // differ, and then no volume gets sizes, because the rows could be paired with the wrong
    // volumes.
    if (rows.size() != volumes.size())
        return;
    for (qsizetype i = 0; i < volumes.size(); ++i) {
        volumes[i].total = rows.at(i).first;
        volumes[i].free = rows.at(i).second;
    }
}
