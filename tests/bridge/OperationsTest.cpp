/*
 * Tests the adb bridge's operations against StandIn. The tests script StandIn with the output,
 * error text and exit status of each run, then read back the argument lists it was called with.
 * Each test awaits an ADB::shared() operation and checks its value, or its failure text through
 * failureOf. It then compares the exact commands sent, which pins both the shell quoting and the
 * reading of adb's answers. Data-driven tests pair a _data method of rows with a body that fetches
 * each column. The last test points the bridge at an adb that does not exist and checks what every
 * operation gives back.
 */
#include "OperationsTest.h"

#include "Await.h"
#include "StandIn.h"
#include "bridge/ADB.h"

#include <QTest>

namespace {

// One serial for every device-bound call, so expected shell commands can be built with shellArgs.
const QString serial = QStringLiteral("R58M12ABCDE");

QStringList shellArgs(const QString &command)
{
    // A shell command travels as a single argument after -s and the serial. For example,
    // shellArgs("ls") gives {-s, serial, shell, ls}.
    return {QStringLiteral("-s"), serial, QStringLiteral("shell"), command};
}

// The header line df -k prints first; the storageVolumes rows append their data rows to it.
const QString heading = QStringLiteral("Filesystem 1K-blocks Used Available Use% Mounted on\n");

}

void OperationsTest::devices()
{
    StandIn standIn;
    // Only the output is read. The header line is skipped, the error-text line and exit status 1
    // do not stop the devices being listed, and a device with no model: field gets an empty model.
    standIn.answer(QStringLiteral("List of devices attached\nA\tdevice model:M_1\nB unauthorized\n"),
                   QStringLiteral("C device model:ignored\n"), 1);
    const QList<AndroidDevice> devices = await(ADB::shared().listDevices());
    QCOMPARE(devices, (QList<AndroidDevice>{{"A", "device", "M_1"}, {"B", "unauthorized", ""}}));
    QCOMPARE(standIn.calls(), QList<QStringList>{(QStringList{"devices", "-l"})});
}

void OperationsTest::connectAndPair()
{
    StandIn standIn;
    standIn.answer(QStringLiteral("failed to connect to '10.0.0.5:5555': Connection refused\n"), QStringLiteral("\n"));
    // The address reaches adb with its leading space kept. adb's answer comes back trimmed, as the
    // result and not as a failure, even though it reports a refused connection.
    QCOMPARE(await(ADB::shared().connect(QStringLiteral(" 10.0.0.5:5555"))),
             QStringLiteral("failed to connect to '10.0.0.5:5555': Connection refused"));
    standIn.answer(QStringLiteral("Successfully "), QStringLiteral("paired\n"), 0);
    // Output and error text are joined in that order before trimming, so "Successfully " and
    // "paired\n" read "Successfully paired".
    QCOMPARE(await(ADB::shared().pair(QStringLiteral("10.0.0.5:37000"), QStringLiteral("123 456"))),
             QStringLiteral("Successfully paired"));
    QCOMPARE(standIn.calls(), (QList<QStringList>{{"connect", " 10.0.0.5:5555"},
                                                  {"pair", "10.0.0.5:37000", "123 456"}}));
}

void OperationsTest::pairWithAnAdbTooOld()
{
    StandIn standIn;
    // What Debian's adb 29 answers.
    standIn.script({StandIn::rule(QStringLiteral("pair"), {StandIn::err(QStringLiteral("adb: unknown command pair\n"))}, 1),
                    StandIn::rule(QStringLiteral("version"),
                                  {StandIn::out(QStringLiteral("Android Debug Bridge version 1.0.41\nVersion 29.0.6-debian\n"
                                                               "Installed as /usr/lib/android-sdk/platform-tools/adb\n"))})});
    // When pair is an unknown command, adb version is run to name the installed adb in the
    // message. The version shown comes from the line starting with Version, not from the first
    // line's number.
    QCOMPARE(failureOf(ADB::shared().pair(QStringLiteral("10.0.0.5:37000"), QStringLiteral("123456"))),
             QStringLiteral("Pairing needs adb 30 or newer, and the adb found at ") + StandIn::path()
                 + QStringLiteral(" is version 29.0.6-debian. Install a newer adb (Android SDK Platform-Tools) to "
                                  "pair a phone; connecting to an address still works with this one."));
    QCOMPARE(standIn.calls(), (QList<QStringList>{{"pair", "10.0.0.5:37000", "123456"}, {"version"}}));
}

void OperationsTest::listCommand_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("command");
    // Every row expects the path single-quoted with exactly one trailing slash, whether or not the
    // given path had one; root stays '/'.
    QTest::newRow("plain") << "/storage/emulated/0" << "ls -lALb '/storage/emulated/0/'";
    QTest::newRow("trailing slash") << "/storage/emulated/0/" << "ls -lALb '/storage/emulated/0/'";
    QTest::newRow("root") << "/" << "ls -lALb '/'";
    // A single quote inside the path is closed, escaped and reopened as '\'' so the name reaches
    // ls intact: it's becomes 'it'\''s'.
    QTest::newRow("apostrophe, space, accent") << "/sdcard/it's é" << "ls -lALb '/sdcard/it'\\''s é/'";
    // Inside single quotes, $, ;, * and backticks stay literal, so the phone's shell expands none
    // of them.
    QTest::newRow("shell characters") << "/sdcard/$HOME;*`x`" << "ls -lALb '/sdcard/$HOME;*`x`/'";
}

void OperationsTest::listCommand()
{
    QFETCH(QString, path);
    QFETCH(QString, command);
    StandIn standIn;
    await(ADB::shared().list(serial, path, false));
    QCOMPARE(standIn.calls(), QList<QStringList>{shellArgs(command)});
}

void OperationsTest::listOutcome_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("failure");
    const QString lines = QStringLiteral(
        "total 24\n"
        "-rw-rw---- 1 u0_a123 media_rw 10 2024-05-01 13:45 x10.txt\n"
        "drwxrws--- 2 u0_a123 media_rw 3452 2024-05-01 13:45 b\n"
        "-rw-rw---- 1 u0_a123 media_rw 20 2024-05-01 13:45 X2.txt\n"
        "-rw-rw---- 1 u0_a123 media_rw 30 2024-05-01 13:45 .hidden\n"
        "-rw-rw---- 1 u0_a123 media_rw 40 2024-05-01 13:45 a.txt\n"
        "drwxrws--- 2 u0_a123 media_rw 3452 2024-05-01 13:45 A\n");
    // Folders come first (A, b), then files. Each group is ordered without regard to case and with
    // digit runs compared as numbers, so X2.txt precedes x10.txt. The total line is not an entry,
    // and .hidden is left out in these calls.
    QTest::newRow("sorted, hidden left out") << lines << QString() << 0
                                             << QStringList{"A", "b", "a.txt", "X2.txt", "x10.txt"} << QString();
    // A non-zero exit still yields the lines that were listed, so one unreadable entry does not
    // cost the whole folder.
    QTest::newRow("partly readable lists what it can")
        << lines << "ls: /x/secret: Permission denied\n" << 1 << QStringList{"A", "b", "a.txt", "X2.txt", "x10.txt"}
        << QString();
    // Names come back without the \r of CRLF line endings.
    QTest::newRow("CRLF lines") << QString(lines).replace(QStringLiteral("\n"), QStringLiteral("\r\n")) << QString() << 0
                                << QStringList{"A", "b", "a.txt", "X2.txt", "x10.txt"} << QString();
    // With nothing listed and exit 1, ls's error becomes a short message naming the path without
    // its trailing slash.
    QTest::newRow("refused") << QString() << "ls: /storage/emulated/0/x/: Permission denied\n" << 1 << QStringList()
                             << "Permission denied for /storage/emulated/0/x";
    QTest::newRow("missing") << QString() << "ls: /storage/emulated/0/x/: No such file or directory\n" << 1
                             << QStringList() << "Folder not found: /storage/emulated/0/x";
    QTest::newRow("empty folder") << "total 0\n" << QString() << 0 << QStringList() << QString();
    // An empty failure column means success is expected: exit 1 with nothing printed lists as an
    // empty folder.
    QTest::newRow("silent failure") << QString() << QString() << 1 << QStringList() << QString();
    // Error text of any other form is passed on, trimmed.
    QTest::newRow("phone's own text") << QString() << "error: device offline\n" << 1 << QStringList()
                                      << "error: device offline";
}

void OperationsTest::listOutcome()
{
    QFETCH(QString, output);
    QFETCH(QString, error);
    QFETCH(int, exit);
    QFETCH(QStringList, names);
    QFETCH(QString, failure);
    StandIn standIn;
    standIn.answer(output, error, exit);
    const QString path = QStringLiteral("/storage/emulated/0/x");
    // Rows with a failure expect the operation to fail. The other rows check the names in order,
    // and that each entry's path is the folder joined to the name with one slash.
    if (!failure.isEmpty()) {
        QCOMPARE(failureOf(ADB::shared().list(serial, path, false)), failure);
        return;
    }
    const QList<FileEntry> entries = await(ADB::shared().list(serial, path, false));
    QStringList got;
    for (const FileEntry &entry : entries) {
        got << entry.name;
        QCOMPARE(entry.path, path + QLatin1Char('/') + entry.name);
    }
    QCOMPARE(got, names);
}

void OperationsTest::makeDirectoryAndDelete()
{
    StandIn standIn;
    await(ADB::shared().makeDirectory(serial, QStringLiteral("/sdcard/New 'one'")));
    // Every path is one single-quoted argument, so the space and * in /sdcard/-rf * are neither
    // split nor expanded by the phone's shell.
    await(ADB::shared().deletePaths(serial, {QStringLiteral("/sdcard/a b"), QStringLiteral("/sdcard/it's"),
                                             QStringLiteral("/sdcard/-rf *")}));
    QCOMPARE(standIn.calls(), (QList<QStringList>{
        shellArgs(QStringLiteral("mkdir -p '/sdcard/New '\\''one'\\'''")),
        shellArgs(QStringLiteral("rm -rf '/sdcard/a b' '/sdcard/it'\\''s' '/sdcard/-rf *'"))}));

    // A failure carries the phone's text unchanged, output first.
    standIn.answer(QStringLiteral("out "), QStringLiteral("mkdir: '/x': Read-only file system\n"), 1);
    // The scripted failure answers both calls. Each failure carries output and error text joined,
    // with the trailing newline kept.
    QCOMPARE(failureOf(ADB::shared().makeDirectory(serial, QStringLiteral("/x"))),
             QStringLiteral("out mkdir: '/x': Read-only file system\n"));
    QCOMPARE(failureOf(ADB::shared().deletePaths(serial, {QStringLiteral("/x")})),
             QStringLiteral("out mkdir: '/x': Read-only file system\n"));
    // A chatty success is still a success.
    standIn.answer(QStringLiteral("note\n"), {}, 0);
    // "(no error)" is what these tests expect failureOf to give for an operation that succeeded.
    QCOMPARE(failureOf(ADB::shared().deletePaths(serial, {QStringLiteral("/x")})), QStringLiteral("(no error)"));
}

void OperationsTest::createFolder_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("failure");
    QTest::newRow("made") << QString() << QString() << 0 << "(no error)";
    // The marker line, printed with exit 0, is read as a name clash. The message names only the
    // last path component, in curly quotes, and ends with File exists.
    QTest::newRow("name taken") << "tessary:name-taken\n" << QString() << 0
                                << "Couldn't create \u201CNew 'one'\u201D: File exists.";
    // A real mkdir failure keeps the phone's text untrimmed, newline included.
    QTest::newRow("refused") << QString() << "mkdir: '/sdcard/New 'one'': Read-only file system\n" << 1
                             << "mkdir: '/sdcard/New 'one'': Read-only file system\n";
}

void OperationsTest::createFolder()
{
    QFETCH(QString, output);
    QFETCH(QString, error);
    QFETCH(int, exit);
    QFETCH(QString, failure);
    StandIn standIn;
    standIn.answer(output, error, exit);
    QCOMPARE(failureOf(ADB::shared().createFolder(serial, QStringLiteral("/sdcard/New 'one'"))), failure);
    const QString folder = QStringLiteral("'/sdcard/New '\\''one'\\'''");
    // The existence check runs in the same shell call as mkdir. -L also catches a dangling link,
    // which -e alone reports as absent.
    QCOMPARE(standIn.calls(),
             QList<QStringList>{shellArgs(QStringLiteral("if [ -e ") + folder + QStringLiteral(" ] || [ -L ") + folder
                                          + QStringLiteral(" ]; then echo tessary:name-taken; else mkdir ") + folder
                                          + QStringLiteral("; fi"))});
}

void OperationsTest::rename_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("failure");
    QTest::newRow("success") << QString() << 0 << "(no error)";
    QTest::newRow("name taken") << "tessary:name-taken\n" << 0 << "Couldn't rename \u201CMy Folder 2\u201D: File exists.";
    // Output starting with mv: is a failure even with exit status 0, and is passed on unchanged.
    QTest::newRow("mv: with status 0") << "mv: can't rename '/a': No such file or directory\n" << 0
                                       << "mv: can't rename '/a': No such file or directory\n";
    // Any non-zero status fails, with the output as the message.
    QTest::newRow("non-zero status") << "busy" << 1 << "busy";
}

void OperationsTest::rename()
{
    QFETCH(QString, output);
    QFETCH(int, exit);
    QFETCH(QString, failure);
    StandIn standIn;
    standIn.answer(output, {}, exit);
    QCOMPARE(failureOf(ADB::shared().rename(serial, QStringLiteral("/sdcard/My Folder 2"),
                                            QStringLiteral("/sdcard/it's here"))),
             failure);
    const QString source = QStringLiteral("'/sdcard/My Folder 2'");
    const QString target = QStringLiteral("'/sdcard/it'\\''s here'");
    // The target counts as taken when it is a link, or when it exists and -ef shows it is not the
    // same file as the source. So renaming a to A, where both names open the same file, is not
    // refused.
    QCOMPARE(standIn.calls(),
             QList<QStringList>{shellArgs(QStringLiteral("if [ -L ") + target + QStringLiteral(" ] || { [ -e ") + target
                                          + QStringLiteral(" ] && ! [ ") + source + QStringLiteral(" -ef ") + target
                                          + QStringLiteral(" ]; }; then echo tessary:name-taken; else mv ") + source
                                          + QLatin1Char(' ') + target + QStringLiteral("; fi"))});
}

void OperationsTest::existingNames()
{
    StandIn standIn;
    // Lines are trimmed, and blank lines, ls: error lines and the status marker line are dropped.
    // Error text is never read as names. The echo appends ls's own status after the listing.
    standIn.answer(QStringLiteral("a.txt\n  spaced name \t\n\n.hidden\nls: /x: Permission denied\ntessary-ls-status 1\n"),
                   QStringLiteral("err-only\n"), 0);
    QCOMPARE(await(ADB::shared().existingNames(serial, QStringLiteral("/sdcard/Down load"))),
             (QSet<QString>{"a.txt", "spaced name", ".hidden"}));
    QCOMPARE(standIn.calls(), QList<QStringList>{shellArgs(QStringLiteral(
                                  "{ ls -1Ab '/sdcard/Down load/'; echo \"tessary-ls-status $?\"; } | cat"))});

    // For existingNames, a failed listing reads as no names, unlike namesIn below.
    standIn.answer({}, QStringLiteral("ls: /sdcard/nope/: No such file or directory\n"), 1);
    QCOMPARE(await(ADB::shared().existingNames(serial, QStringLiteral("/sdcard/nope"))), QSet<QString>());
}

// A folder whose names could not be read is never answered as an empty one.
void OperationsTest::namesInTellsAFailureFromAnEmptyFolder()
{
    StandIn standIn;
    // A status line of 0 with no names above it is an empty folder, answered as an empty set.
    standIn.answer(QStringLiteral("tessary-ls-status 0\n"), {}, 0);
    QCOMPARE(await(ADB::shared().namesIn(serial, QStringLiteral("/sdcard/Empty"))), QSet<QString>());
    // ls's own status comes as the last line: the pipe's is cat's.
    standIn.answer(QStringLiteral("a.txt\ntessary-ls-status 1\n"), QStringLiteral("ls: /sdcard/Down load/: Permission denied\n"), 0);
    // A status of 1 fails even with a name listed and exit 0, and ls's error is reduced to
    // Permission denied.
    QCOMPARE(failureOf(ADB::shared().namesIn(serial, QStringLiteral("/sdcard/Down load"))),
             QStringLiteral("Permission denied"));
    // A run that broke off before the status line is no list of names either.
    standIn.answer(QStringLiteral("a.txt\n"), QStringLiteral("ls: /sdcard/Down load/: Permission denied\n"), 0);
    QCOMPARE(failureOf(ADB::shared().namesIn(serial, QStringLiteral("/sdcard/Down load"))),
             QStringLiteral("Permission denied"));
    standIn.answer({}, QStringLiteral("adb: device 'emulator-5554' not found\n"), 1);
    // When adb itself fails, its error text is passed on trimmed.
    QCOMPARE(failureOf(ADB::shared().namesIn(serial, QStringLiteral("/sdcard/Down load"))),
             QStringLiteral("adb: device 'emulator-5554' not found"));
}

void OperationsTest::unreadableNamesAreNotPassedOn()
{
    // A listed name with bytes that are not text reads as U+FFFD; the same path with a real
    // U+FFFD in it may exist, so no command is built from it.
    StandIn standIn;
    // The same refusal is expected from every operation shown here for a path holding U+FFFD.
    const QString path = QStringLiteral("/sdcard/inv\uFFFDalid");
    const QString refusal = QStringLiteral(
        "The name could not be read exactly (it holds bytes that are not text), so Tessary did not use it.");
    // One unreadable path refuses the whole delete, the readable one included.
    QCOMPARE(failureOf(ADB::shared().deletePaths(serial, {QStringLiteral("/sdcard/fine"), path})), refusal);
    QCOMPARE(failureOf(ADB::shared().rename(serial, path, QStringLiteral("/sdcard/other"))), refusal);
    QCOMPARE(failureOf(ADB::shared().rename(serial, QStringLiteral("/sdcard/other"), path)), refusal);
    QCOMPARE(failureOf(ADB::shared().list(serial, path, false)), refusal);
    // Raw run calls are refused too when one of their arguments holds such a path.
    QCOMPARE(failureOf(ADB::shared().run({QStringLiteral("-s"), serial, QStringLiteral("pull"), path, QStringLiteral("/tmp/")})),
             refusal);
    // remoteSize answers 0 for such a path instead of failing.
    QCOMPARE(await(ADB::shared().remoteSize(serial, path, false)), qint64(0));
    // No call was recorded, so every refusal happened before adb was run.
    QVERIFY(standIn.calls().isEmpty());
}

void OperationsTest::allFilesWalksDepthFirst()
{
    StandIn standIn;
    const auto file = [](const char *name) {
        return QStringLiteral("-rw-r--r-- 1 a b 1 2026-12-10 01:41 ") + QString::fromUtf8(name) + QLatin1Char('\n');
    };
    const auto folder = [](const char *name) {
        return QStringLiteral("drwxr-xr-x 2 a b 4096 2026-12-10 01:41 ") + QString::fromUtf8(name) + QLatin1Char('\n');
    };
    // Each folder is entered with cd and printed with pwd -P, so its listing starts with the
    // resolved path: /r lists as /real.
    const auto walk = [](const char *path) {
        return QStringLiteral("cd '") + QString::fromUtf8(path) + QStringLiteral("/' && pwd -P && ls -lALb");
    };
    standIn.script({
        StandIn::rule(walk("/r"),
                      {StandIn::out(QStringLiteral("/real\ntotal 28\n") + file("z1") + folder("A") + file(".dot")
                                    + folder(".h") + folder("B") + file("a2") + folder("bad") + folder("gone"))}),
        StandIn::rule(walk("/r/A"), {StandIn::out(QStringLiteral("/real/A\ntotal 4\n") + file("a-in"))}),
        StandIn::rule(walk("/r/B"), {StandIn::out(QStringLiteral("/real/B\ntotal 4\n") + file("b-in"))}),
        // Entered, but the listing fails for one entry and shows the rest.
        StandIn::rule(walk("/r/bad"),
                      {StandIn::out(QStringLiteral("/real/bad\ntotal 4\n") + file("readable")),
                       StandIn::err(QStringLiteral("ls: /real/bad/x: Permission denied\n"))},
                      1),
        StandIn::rule(walk("/r/gone"),
                      {StandIn::err(QStringLiteral("/system/bin/sh: cd: /r/gone/: No such file or directory\n"))}, 2),
    });
    // A folder whose cd fails (gone) adds nothing and does not fail the walk. A listing with exit
    // 1 (bad) still gives its readable file. Dot-named entries are neither returned nor entered.
    const QList<FileEntry> files = await(ADB::shared().allFiles(serial, QStringLiteral("/r")));
    QStringList paths;
    for (const FileEntry &f : files) {
        // Paths are built from the requested path /r, not from the resolved /real that pwd -P
        // printed.
        paths << f.path;
        QVERIFY(!f.isDirectory);
    }
    // Root's files in name order, then the last listed subfolder first.
    QCOMPARE(paths, (QStringList{"/r/a2", "/r/z1", "/r/bad/readable", "/r/B/b-in", "/r/A/a-in"}));
    // One adb run per folder, hidden folders never entered.
    QCOMPARE(standIn.calls(), (QList<QStringList>{shellArgs(walk("/r")), shellArgs(walk("/r/gone")), shellArgs(walk("/r/bad")),
                                                  shellArgs(walk("/r/B")), shellArgs(walk("/r/A"))}));
}

void OperationsTest::allFilesWalksLinkCycleOnce()
{
    StandIn standIn;
    // /r/loop is a link back to /r: the phone resolves both to the same folder.
    const QString listing = QStringLiteral("/real\ntotal 8\n-rw-r--r-- 1 a b 5 2026-12-10 01:41 f\n"
                                           "drwxr-xr-x 2 a b 4096 2026-12-10 01:41 loop\n");
    // One rule answers every call containing pwd -P, so /r/loop also resolves to /real. It is
    // entered once, recognised as already walked, and adds no files.
    standIn.script({StandIn::rule(QStringLiteral("pwd -P"), {StandIn::out(listing)})});
    const QList<FileEntry> files = await(ADB::shared().allFiles(serial, QStringLiteral("/r")));
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.first().path, QStringLiteral("/r/f"));
    QCOMPARE(standIn.calls(), (QList<QStringList>{shellArgs(QStringLiteral("cd '/r/' && pwd -P && ls -lALb")),
                                                  shellArgs(QStringLiteral("cd '/r/loop/' && pwd -P && ls -lALb"))}));
}

void OperationsTest::remoteSizeAndKind_data()
{
    QTest::addColumn<bool>("isDirectory");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint64>("size");
    // du -sk reports kibibytes, so 1024 becomes 1024 × 1024 = 1048576 bytes. The folder flag
    // chooses du over stat.
    QTest::newRow("folder") << true << "1024\t/sdcard/Download/x\n" << QString() << "du -sk '/sdcard/it'\\''s'"
                            << qint64(1048576);
    // stat -c %s gives bytes directly; 2147483648 checks a size beyond the 32-bit signed range.
    QTest::newRow("file") << false << "2147483648\n" << QString() << "stat -c %s '/sdcard/it'\\''s'" << qint64(2147483648LL);
    // A missing file answers 0, not a failure.
    QTest::newRow("missing file") << false << QString() << "stat: '/sdcard/x': No such file or directory\n"
                                  << "stat -c %s '/sdcard/it'\\''s'" << qint64(0);
}

void OperationsTest::remoteSizeAndKind()
{
    QFETCH(bool, isDirectory);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QFETCH(QString, command);
    QFETCH(qint64, size);
    StandIn standIn;
    standIn.answer(output, error, 0);
    const QString path = QStringLiteral("/sdcard/it's");
    QCOMPARE(await(ADB::shared().remoteSize(serial, path, isDirectory)), size);
    QCOMPARE(standIn.calls(), QList<QStringList>{shellArgs(command)});

    standIn.clearCalls();
    // remoteIsDirectory reads the echoed DIR; exit 1 with no output means not a folder.
    standIn.answer(isDirectory ? QStringLiteral("DIR\n") : QString(), {}, isDirectory ? 0 : 1);
    QCOMPARE(await(ADB::shared().remoteIsDirectory(serial, path)), isDirectory);
    QCOMPARE(standIn.calls(), QList<QStringList>{shellArgs(QStringLiteral("[ -d '/sdcard/it'\\''s' ] && echo DIR"))});
}

void OperationsTest::storageVolumes_data()
{
    QTest::addColumn<QString>("storage");
    QTest::addColumn<int>("storageExit");
    QTest::addColumn<QString>("df");
    QTest::addColumn<QString>("dfCommand");
    QTest::addColumn<QList<StorageVolume>>("volumes");
    // Internal storage with sizes 0, as expected when df gives it no row.
    const StorageVolume internal{"Internal storage", "/storage/emulated/0", 0, 0, true};
    QTest::newRow("internal alone")
        << "emulated\nself\n" << 0 << heading + "/dev/fuse 1000 600 400 60% /storage/emulated\n"
        << "df -k '/storage/emulated/0'"
        << QList<StorageVolume>{{"Internal storage", "/storage/emulated/0", 1024000, 409600, true}};
    QTest::newRow("one card measured")
        << "emulated\nself\n1A2B-3C4D\n" << 0 << heading + "a 1000 600 400 60% /x\nb 2000 1000 1000 50% /y\n"
        << "df -k '/storage/emulated/0' '/storage/1A2B-3C4D'"
        << QList<StorageVolume>{{"Internal storage", "/storage/emulated/0", 1024000, 409600, true},
                                {"SD card", "/storage/1A2B-3C4D", 2048000, 1024000, false}};
    // df rows are matched to volumes in order, not by mount point; a volume left without a row
    // keeps sizes 0.
    QTest::newRow("one card, one row")
        << "emulated\nself\n1A2B-3C4D\n" << 0 << heading + "a 1000 600 400 60% /x\n"
        << "df -k '/storage/emulated/0' '/storage/1A2B-3C4D'"
        << QList<StorageVolume>{internal, {"SD card", "/storage/1A2B-3C4D", 0, 0, false}};
    // Two or more cards are numbered. The ls exit status of 1 is ignored, and an empty df leaves
    // every size 0.
    QTest::newRow("two cards, status ignored")
        << "emulated\nself\n1A2B-3C4D\n5E6F-7A8B\n" << 1 << QString()
        << "df -k '/storage/emulated/0' '/storage/1A2B-3C4D' '/storage/5E6F-7A8B'"
        << QList<StorageVolume>{internal, {"SD card / USB 1", "/storage/1A2B-3C4D", 0, 0, false},
                                {"SD card / USB 2", "/storage/5E6F-7A8B", 0, 0, false}};
}

void OperationsTest::storageVolumes()
{
    QFETCH(QString, storage);
    QFETCH(int, storageExit);
    QFETCH(QString, df);
    QFETCH(QString, dfCommand);
    QFETCH(QList<StorageVolume>, volumes);
    StandIn standIn;
    standIn.script({StandIn::rule(QStringLiteral("ls -1 /storage"), {StandIn::out(storage)}, storageExit),
                    StandIn::rule(QStringLiteral("df -k"), {StandIn::out(df)})});
    QCOMPARE(await(ADB::shared().storageVolumes(serial)), volumes);
    // df runs once for all volumes, with each path quoted.
    QCOMPARE(standIn.calls(), (QList<QStringList>{shellArgs(QStringLiteral("ls -1 /storage")), shellArgs(dfCommand)}));
}

void OperationsTest::phoneInfo()
{
    StandIn standIn;
    // The getprop lines come in the order asked. The manufacturer is capitalised, status: 2 is
    // expected to read as charging, and the temperature is in tenths of a degree: 291 / 10 = 29.1.
    standIn.answer(QStringLiteral("google\nPhone Two\n14\n  status: 2\n  level: 85\n  temperature: 291\n"));
    const PhoneInfo info = await(ADB::shared().phoneInfo(serial));
    QCOMPARE(info.manufacturer, QStringLiteral("Google"));
    QCOMPARE(info.model, QStringLiteral("Phone Two"));
    QCOMPARE(info.androidVersion, QStringLiteral("14"));
    QCOMPARE(info.batteryLevel, std::optional<int>(85));
    QVERIFY(info.charging);
    QCOMPARE(info.temperatureC, std::optional<double>(29.1));
    QCOMPARE(info.serial, serial);
    // All four queries go in one shell call, separated by semicolons.
    QCOMPARE(standIn.calls(), QList<QStringList>{shellArgs(QStringLiteral(
                                  "getprop ro.product.manufacturer; getprop ro.product.model; "
                                  "getprop ro.build.version.release; dumpsys battery"))});
}

void OperationsTest::screenshot_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    // 100 bytes are refused and 101 bytes of zeros are accepted, so only the size decides, not a
    // PNG signature.
    QTest::newRow("100 bytes") << QByteArray(100, 'x') << false;
    QTest::newRow("101 bytes, not a PNG") << QByteArray(101, '\0') << true;
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(4096, '\xff') << true;
}

void OperationsTest::screenshot()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    StandIn standIn;
    // An empty pattern answers any call. The raw bytes come with exit 1, so the status does not
    // decide acceptance.
    standIn.script({StandIn::rule({}, {StandIn::outBytes(bytes)}, 1)});
    if (accepted)
        QCOMPARE(await(ADB::shared().screenshot(serial)), bytes);
    else
        QCOMPARE(failureOf(ADB::shared().screenshot(serial)), QStringLiteral("Could not capture the screen (is it locked?)."));
    // The capture goes through exec-out, not shell.
    QCOMPARE(standIn.calls().value(0), (QStringList{"-s", serial, "exec-out", "screencap", "-p"}));
}

void OperationsTest::install_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("failure");
    // Exit 1 with a Success line is a success: the line decides, not the status.
    QTest::newRow("success") << "Performing Streamed Install\nSuccess\n" << QString() << 1 << "(no error)";
    QTest::newRow("failure code")
        << "Performing Streamed Install\n"
        << "adb: failed to install bad.apk: Failure [INSTALL_PARSE_FAILED_NOT_APK: not a zip]\n\n" << 1
        << "adb: failed to install bad.apk: Failure [INSTALL_PARSE_FAILED_NOT_APK: not a zip]";
    // With nothing printed, the message falls back to Transfer failed.
    QTest::newRow("nothing printed") << QString() << QString() << 1 << "Transfer failed";
}

void OperationsTest::install()
{
    QFETCH(QString, output);
    QFETCH(QString, error);
    QFETCH(int, exit);
    QFETCH(QString, failure);
    StandIn standIn;
    standIn.answer(output, error, exit);
    QCOMPARE(failureOf(ADB::shared().install(serial, QStringLiteral("/home/me/My App's.apk"))), failure);
    // The local path is one process argument, unquoted, because no shell reads it; -r is always
    // added.
    QCOMPARE(standIn.calls(), QList<QStringList>{(QStringList{"-s", serial, "install", "-r", "/home/me/My App's.apk"})});
}

void OperationsTest::installCancelled()
{
    StandIn standIn;
    standIn.answer(QStringLiteral("Success\n"));
    auto token = std::make_shared<CancelToken>();
    // A token cancelled before the call makes install fail with Cancelled, even though the
    // scripted answer is Success.
    token->cancel();
    QCOMPARE(failureOf(ADB::shared().install(serial, QStringLiteral("/a.apk"), token)), QStringLiteral("Cancelled"));
}

void OperationsTest::missingAdb()
{
    // Points the shared bridge at a single adb path that does not exist.
    ADB::shared().setCandidatesForTesting({QStringLiteral("/nonexistent/adb")});
    ADB &adb = ADB::shared();
    const QString notFound = QStringLiteral("adb was not found.");
    // Every operation that acts or reports an answer fails with the same not-found message.
    QCOMPARE(failureOf(adb.listDevices()), notFound);
    QCOMPARE(failureOf(adb.connect(QStringLiteral("a"))), notFound);
    QCOMPARE(failureOf(adb.pair(QStringLiteral("a"), QStringLiteral("1"))), notFound);
    QCOMPARE(failureOf(adb.list(serial, QStringLiteral("/"), false)), notFound);
    QCOMPARE(failureOf(adb.makeDirectory(serial, QStringLiteral("/x"))), notFound);
    QCOMPARE(failureOf(adb.createFolder(serial, QStringLiteral("/x"))), notFound);
    QCOMPARE(failureOf(adb.deletePaths(serial, {QStringLiteral("/x")})), notFound);
    QCOMPARE(failureOf(adb.rename(serial, QStringLiteral("/x"), QStringLiteral("/y"))), notFound);
    QCOMPARE(failureOf(adb.screenshot(serial)), notFound);
    QCOMPARE(failureOf(adb.install(serial, QStringLiteral("/a.apk"))), notFound);

    // These lookups answer empty or zero values instead of failing: no names, no files, size 0,
    // not a folder, and internal storage alone with sizes 0.
    QCOMPARE(await(adb.existingNames(serial, QStringLiteral("/x"))), QSet<QString>());
    QCOMPARE(await(adb.allFiles(serial, QStringLiteral("/x"))), QList<FileEntry>());
    QCOMPARE(await(adb.remoteSize(serial, QStringLiteral("/x"), true)), qint64(0));
    QCOMPARE(await(adb.remoteIsDirectory(serial, QStringLiteral("/x"))), false);
    QCOMPARE(await(adb.storageVolumes(serial)),
             QList<StorageVolume>{(StorageVolume{"Internal storage", "/storage/emulated/0", 0, 0, true})});
    PhoneInfo empty;
    empty.serial = serial;
    // phoneInfo gives a default PhoneInfo carrying only the serial.
    QCOMPARE(await(adb.phoneInfo(serial)), empty);
}
