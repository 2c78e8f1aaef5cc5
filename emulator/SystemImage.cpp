/*
 * Builds the folder tree an emulated phone runs in, turning EmulatorOptions and the host's own
 * programs into it. buildSystemImage creates the phone's folders and links, then looks up toybox
 * and mksh through findUserland and copies them in as the shell and its commands. It mirrors the
 * host's library folders, installs the bundled getprop, dumpsys, screencap, cmd and pm scripts,
 * and writes the files under system/etc and etc that those scripts and shells read, including
 * propertiesText's and batteryText's output. The first failure sets error and returns false, and
 * whatever was already made stays on disk.
 */
#include "SystemImage.h"

#include "ScreenImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <climits>
#include <unistd.h>

namespace {

// Opening with Truncate replaces any earlier content. A short write counts as failure, and the
// permissions are applied only after the file is closed, so the result is false if any of the
// three steps fails.
bool writeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return file.setPermissions(permissions);
}

// Waits up to 10 seconds and returns whatever standard output the program produced by then. An
// empty string is returned both when nothing was printed and when the program could not start.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Maps a release string to its SDK level as text. A release not in the table, such as "16" or "",
// falls back to "34", while "13" gives "33".
QString sdkLevel(const QString &release)
{
    static const QMap<QString, QString> levels{
        {QStringLiteral("9"), QStringLiteral("28")},  {QStringLiteral("10"), QStringLiteral("29")},
        {QStringLiteral("11"), QStringLiteral("30")}, {QStringLiteral("12"), QStringLiteral("31")},
        {QStringLiteral("13"), QStringLiteral("33")}, {QStringLiteral("14"), QStringLiteral("34")},
        {QStringLiteral("15"), QStringLiteral("35")}};
    return levels.value(release, QStringLiteral("34"));
}

// Equivalent to mode 0755, used for the installed command scripts.
const QFileDevice::Permissions Executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::ExeOther;
// Equivalent to mode 0644, used for the data files under system/etc and etc.
const QFileDevice::Permissions Readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ReadGroup | QFileDevice::ReadOther;

}

// Writes one "[name]: [value]" line per property in the order listed. For example, a model of "X1"
// yields "[ro.product.model]: [X1]". The version appears twice, once as given and once through
// sdkLevel.
QByteArray propertiesText(const EmulatorOptions &options)
{
    const QList<std::pair<QString, QString>> properties{
        {QStringLiteral("ro.build.version.release"), options.androidVersion},
        {QStringLiteral("ro.build.version.sdk"), sdkLevel(options.androidVersion)},
        {QStringLiteral("ro.product.brand"), options.manufacturer},
        {QStringLiteral("ro.product.device"), QStringLiteral("emu")},
        {QStringLiteral("ro.product.manufacturer"), options.manufacturer},
        {QStringLiteral("ro.product.model"), options.model},
        {QStringLiteral("ro.product.name"), QStringLiteral("emuphone")},
    };
    QByteArray text;
    for (const auto &[name, value] : properties)
        text += QStringLiteral("[%1]: [%2]\n").arg(name, value).toUtf8();
    return text;
}

QByteArray batteryText(const EmulatorOptions &options)
{
    // Only status values 2 and 5 report "USB powered: true"; any other value reports false. The
    // status, level and temperature are printed as given, with no range check.
    const bool plugged = options.batteryStatus == 2 || options.batteryStatus == 5;
    return QStringLiteral("Current Battery Service state:\n"
                          "  AC powered: false\n"
                          "  USB powered: %1\n"
                          "  Wireless powered: false\n"
                          "  Max charging current: 500000\n"
                          "  Max charging voltage: 5000000\n"
                          "  Charge counter: 2500000\n"
                          "  status: %2\n"
                          "  health: 2\n"
                          "  present: true\n"
                          "  level: %3\n"
                          "  scale: 100\n"
                          "  voltage: 4180\n"
                          "  temperature: %4\n"
                          "  technology: Li-ion\n")
        .arg(plugged ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(options.batteryStatus)
        .arg(options.batteryLevel)
        .arg(options.temperatureTenths)
        .toUtf8();
}

// Both programs are looked up on PATH. When either is missing, the function fails with one message
// for both, and the other output may still have been set.
bool findUserland(QString &toybox, QString &mksh, QString &error)
{
    toybox = QStandardPaths::findExecutable(QStringLiteral("toybox"));
    mksh = QStandardPaths::findExecutable(QStringLiteral("mksh"));
    if (toybox.isEmpty() || mksh.isEmpty()) {
        error = QStringLiteral("toybox and mksh are needed (Debian packages toybox, mksh)");
        return false;
    }
    return true;
}

bool buildSystemImage(const EmulatorOptions &options, const QString &imageRoot, QStringList &libraryFolders,
                      QString &error)
{
    // All relative paths below resolve against imageRoot. Cards add one folder each under
    // storage/, so a card named "1234-5678" gives storage/1234-5678.
    QDir root(imageRoot);
    QStringList folders{QStringLiteral("system/bin"), QStringLiteral("system/etc"), QStringLiteral("etc"),
                        QStringLiteral("dev"), QStringLiteral("proc"), QStringLiteral("storage/emulated/0"),
                        QStringLiteral("storage/self"), QStringLiteral("data/local/tmp"),
                        QStringLiteral("data/app"), QStringLiteral("mnt")};
    for (const QString &card : options.cards)
        folders << QStringLiteral("storage/") + card;
    for (const QString &folder : folders) {
        if (!root.mkpath(folder)) {
            error = QStringLiteral("cannot create %1").arg(root.filePath(folder));
            return false;
        }
    }
    // The link targets are absolute phone paths, so they resolve within the image only when it is
    // seen as the root. Failures here are ignored, so an already existing link does not stop the
    // build.
    QFile::link(QStringLiteral("/storage/emulated/0"), root.filePath(QStringLiteral("storage/self/primary")));
    QFile::link(QStringLiteral("/storage/self/primary"), root.filePath(QStringLiteral("sdcard")));

    QString toybox, mksh;
    if (!findUserland(toybox, mksh, error))
        return false;
    const QString bin = root.filePath(QStringLiteral("system/bin"));
    // QFile::copy refuses to overwrite, so building into a root that already holds
    // system/bin/toybox or system/bin/sh fails here.
    if (!QFile::copy(toybox, bin + QStringLiteral("/toybox")) || !QFile::copy(mksh, bin + QStringLiteral("/sh"))) {
        error = QStringLiteral("cannot copy toybox and mksh into %1").arg(bin);
        return false;
    }
    // Run with no arguments, toybox prints its command names separated by whitespace. Each name
    // becomes a relative link to "toybox" in the same folder, unless it is listed in
    // missingCommands.
    const QStringList applets = run(toybox, {}).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString &applet : applets) {
        if (!options.missingCommands.contains(applet))
            QFile::link(QStringLiteral("toybox"), bin + QLatin1Char('/') + applet);
    }
    // A phone's toybox has dd; Debian builds its toybox without it: this computer's dd stands in.
    const QString dd = QStandardPaths::findExecutable(QStringLiteral("dd"));
    // dd is copied only when toybox lacks it, it is not in missingCommands, and the host has one.
    // A host with no dd simply leaves it out, and only a failed copy is an error.
    if (!applets.contains(QStringLiteral("dd")) && !options.missingCommands.contains(QStringLiteral("dd"))
        && !dd.isEmpty() && !QFile::copy(dd, bin + QStringLiteral("/dd"))) {
        error = QStringLiteral("cannot copy dd into %1").arg(bin);
        return false;
    }

    // The libraries, and the C.UTF-8 locale toybox needs to print names as they are.
    for (const QString &folder : {QStringLiteral("/lib"), QStringLiteral("/lib32"), QStringLiteral("/lib64"),
                                  QStringLiteral("/usr/lib"), QStringLiteral("/usr/lib32"), QStringLiteral("/usr/lib64")}) {
        // Host folders that do not exist are skipped. A symlinked one is recreated as a link with
        // the same target text, and a real folder is created empty and reported through
        // libraryFolders.
        const QFileInfo host(folder);
        if (host.isSymLink()) {
            // The link as written ("usr/lib"): it stays inside the image.
            char target[PATH_MAX];
            // One byte is held back from the buffer. A length of 0 or an error counts as failure,
            // and the target is built from exactly length bytes, so no terminator is needed.
            const ssize_t length = ::readlink(QFile::encodeName(folder).constData(), target, sizeof target - 1);
            if (length <= 0 || !root.mkpath(QFileInfo(imageRoot + folder).path())
                || !QFile::link(QFile::decodeName(QByteArray(target, length)), imageRoot + folder)) {
                error = QStringLiteral("cannot copy the link %1 into the system image").arg(folder);
                return false;
            }
        } else if (host.isDir()) {
            // mid(1) drops the leading slash so that mkpath works relative to the image root, not
            // the host's.
            if (!root.mkpath(folder.mid(1))) {
                error = QStringLiteral("cannot create %1 in the system image").arg(folder);
                return false;
            }
            libraryFolders << folder;
        }
    }

    for (const QString &command : {QStringLiteral("getprop"), QStringLiteral("dumpsys"), QStringLiteral("screencap"),
                                  QStringLiteral("cmd"), QStringLiteral("pm")}) {
        // Each script comes from the ":/system/" resource folder and is written with Executable
        // permissions. A missing resource fails the build with that command's name.
        QFile script(QStringLiteral(":/system/") + command);
        if (!script.open(QIODevice::ReadOnly)
            || !writeFile(bin + QLatin1Char('/') + command, script.readAll(), Executable)) {
            error = QStringLiteral("cannot install %1").arg(command);
            return false;
        }
    }

    const QString etc = root.filePath(QStringLiteral("system/etc"));
    // The && chain stops at the first file that fails, and written then stays false for the single
    // error below.
    bool written = writeFile(etc + QStringLiteral("/prop"), propertiesText(options), Readable)
        && writeFile(etc + QStringLiteral("/battery"), batteryText(options), Readable)
        // Read by interactive shells (ENV): the phone's prompt, "emu:/sdcard # ".
        && writeFile(etc + QStringLiteral("/mkshrc"), "PS1='${HOSTNAME:-emu}:${PWD:-?} # '\n", Readable)
        && writeFile(root.filePath(QStringLiteral("etc/passwd")),
                     "root:x:0:0:root:/:/system/bin/sh\n"
                     "system:x:1000:1000::/:/system/bin/sh\n"
                     "media_rw:x:1023:1023::/:/system/bin/sh\n"
                     "shell:x:2000:2000::/:/system/bin/sh\n"
                     "u0_a123:x:10123:10123::/:/system/bin/sh\n",
                     Readable)
        && writeFile(root.filePath(QStringLiteral("etc/group")),
                     "root:x:0:\nsystem:x:1000:\nsdcard_rw:x:1015:\nmedia_rw:x:1023:\nshell:x:2000:\n"
                     "everybody:x:9997:\nu0_a123:x:10123:\n",
                     Readable);
    // A locked phone gets no screen.png. Otherwise a 360 by 780 image from screenPng is written.
    if (written && !options.locked)
        written = writeFile(etc + QStringLiteral("/screen.png"), screenPng(360, 780), Readable);
    if (!written) {
        error = QStringLiteral("cannot write the system files in %1").arg(etc);
        return false;
    }
    return true;
}
