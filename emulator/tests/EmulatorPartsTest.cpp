// The emulator's pure parts: service names, how the shared storage compares names, the phone's path mapping, shell packets, options,
// and the line that tells how to switch user namespaces on.

#include "CaselessNames.h"
#include "EmulatorOptions.h"
#include "NamespaceAdvice.h"
#include "PhoneFileSystem.h"
#include "ServiceName.h"
#include "ShellProtocol.h"

#include <QTest>

#include <cerrno>

// Qt Test runs each private slot as a test function. A slot ending in _data builds a table with
// addColumn and newRow. The slot of the same name without the suffix then runs once per row and
// reads that row through QFETCH and QTEST.
class EmulatorPartsTest : public QObject {
    Q_OBJECT

private slots:
    void serviceNames_data();
    void serviceNames();
    void caselessNames_data();
    void caselessNames();
    void hostPaths_data();
    void hostPaths();
    void deniedPaths_data();
    void deniedPaths();
    void shellPackets();
    void options_data();
    void options();
    void namespaceAdvice_data();
    void namespaceAdvice();
};

// Each row pairs a service string with the parse it must give. Kind goes in as an int to fit its
// column. Rejected names carry zeros and empty values, which serviceNames never reads.
void EmulatorPartsTest::serviceNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("v2");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QByteArray>("term");
    QTest::addColumn<QByteArray>("command");
    // The bare "shell:" form has neither the v2 protocol nor raw, and it gets a terminal.
    QTest::newRow("old shell runs on a terminal") << QByteArray("shell:ls -l") << true << int(ServiceName::Shell) << false << true << QByteArray() << QByteArray("ls -l");
    // Only the first colon ends the option list, so the colon inside "echo a:b" stays in the
    // command.
    QTest::newRow("v2 raw") << QByteArray("shell,v2,TERM=xterm,raw:echo a:b") << true << int(ServiceName::Shell) << true << false << QByteArray("xterm") << QByteArray("echo a:b");
    // Under v2, a command with neither raw nor pty named opens no terminal.
    QTest::newRow("v2 command defaults to raw") << QByteArray("shell,v2,TERM=xterm:getprop") << true << int(ServiceName::Shell) << true << false << QByteArray("xterm") << QByteArray("getprop");
    // pty asks for a terminal, and the TERM value is kept exactly as written.
    QTest::newRow("v2 interactive") << QByteArray("shell,v2,TERM=xterm-256color,pty:") << true << int(ServiceName::Shell) << true << true << QByteArray("xterm-256color") << QByteArray();
    // Under v2 an empty command means an interactive shell, so the terminal is on even without
    // pty. With no TERM option, term stays empty.
    QTest::newRow("v2 interactive by default") << QByteArray("shell,v2:") << true << int(ServiceName::Shell) << true << true << QByteArray() << QByteArray();
    // raw switches the terminal off without turning the v2 protocol on.
    QTest::newRow("no protocol, raw") << QByteArray("shell,raw:ls") << true << int(ServiceName::Shell) << false << false << QByteArray() << QByteArray("ls");
    // exec carries its command as is, quotes included, with no protocol and no terminal.
    QTest::newRow("exec") << QByteArray("exec:screencap '-p'") << true << int(ServiceName::Exec) << false << false << QByteArray() << QByteArray("screencap '-p'");
    QTest::newRow("sync") << QByteArray("sync:") << true << int(ServiceName::Sync) << false << false << QByteArray() << QByteArray();
    // A service word the parser does not know yields no value at all.
    QTest::newRow("unknown") << QByteArray("framebuffer:") << false << 0 << false << false << QByteArray() << QByteArray();
    // The service word must end at a comma or colon, so "shellx" is not read as shell.
    QTest::newRow("shell-like prefix") << QByteArray("shellx:ls") << false << 0 << false << false << QByteArray() << QByteArray();
}

// QTEST compares a value against the column of that name in the current row, so each field of the
// parse is checked against its own expected column.
void EmulatorPartsTest::serviceNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, valid);
    const auto parsed = ServiceName::parse(name);
    QCOMPARE(parsed.has_value(), valid);
    // A rejected name leaves the optional empty, and reading its fields would dereference nothing,
    // so the row ends here.
    if (!valid)
        return;
    QTEST(int(parsed->kind), "kind");
    QTEST(parsed->protocolV2, "v2");
    QTEST(parsed->terminal, "terminal");
    QTEST(parsed->term, "term");
    QTEST(parsed->command, "command");
}

// Each row names two byte strings and says whether they fold to the same key. The keys are
// compared, not the strings themselves.
void EmulatorPartsTest::caselessNames_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("ascii") << QByteArray("Notes.TXT") << QByteArray("notes.txt") << true;
    // No trimming happens, so a trailing space makes a different name.
    QTest::newRow("different") << QByteArray("notes.txt") << QByteArray("notes.txt ") << false;
    QTest::newRow("accented") << QByteArray("ÉTÉ.jpg") << QByteArray("été.JPG") << true;
    // The decomposed spelling must match the composed capitals, so folding brings both forms to
    // one key.
    QTest::newRow("decomposed") << QByteArray("e\xcc\x81te\xcc\x81") << QByteArray("ÉTÉ") << true;
    // Sharp s folds to two letters, so a key can differ in length from its name.
    QTest::newRow("sharp s") << QByteArray("Straße") << QByteArray("STRASSE") << true;
    // Bytes that are not UTF-8 still let the ASCII letters beside them fold, while the stray bytes
    // compare as they are.
    QTest::newRow("not utf-8") << QByteArray("A\xff") << QByteArray("a\xff") << true;
    // Two different stray bytes therefore stay two different names.
    QTest::newRow("not utf-8 apart") << QByteArray("\xfe") << QByteArray("\xff") << false;
}

// Besides the row's pair, every row rechecks two fixed lists with isRefusedName. Quote, star,
// colon, angle brackets, question mark, backslash, pipe, and control bytes such as tab and DEL are
// refused. Apostrophes, brackets, hash, percent, ampersand, tilde, non-ASCII letters and "+=,;@!"
// all pass.
void EmulatorPartsTest::caselessNames()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, same);
    // Both names go through foldedName and the keys are compared; the outcome must match the row
    // in either direction.
    QCOMPARE(foldedName(a.toStdString()) == foldedName(b.toStdString()), same);
    // QVERIFY2 prints the offending name on failure, so the failing entry of the list shows in the
    // log.
    for (const char *name : {"a\"b", "a*b", "a:b", "a<b", "a>b", "a?b", "a\\b", "a|b", "tab\tname", "del\x7f"})
        QVERIFY2(isRefusedName(name), name);
    for (const char *name : {"plain.txt", "it's (1) [2] {3} #4 %5 & ~6 é 日本.txt", "+=,;@!"})
        QVERIFY2(!isRefusedName(name), name);
}

// The first root "/r" receives /storage/emulated/0 and its aliases /sdcard and
// /storage/self/primary, plus each listed card, /data/local/tmp and /data/app. Any other phone
// path lands under the second root "/i". Trailing slashes are dropped. Matching works on whole
// path parts, so "/sdcardx" is not an alias.
void EmulatorPartsTest::hostPaths_data()
{
    QTest::addColumn<QString>("phonePath");
    QTest::addColumn<QString>("hostPath");
    QTest::newRow("sdcard") << "/sdcard/DCIM/a.jpg" << "/r/storage/emulated/0/DCIM/a.jpg";
    QTest::newRow("sdcard itself") << "/sdcard" << "/r/storage/emulated/0";
    QTest::newRow("self primary") << "/storage/self/primary/x" << "/r/storage/emulated/0/x";
    QTest::newRow("internal") << "/storage/emulated/0/" << "/r/storage/emulated/0";
    QTest::newRow("not the sdcard link") << "/sdcardx/y" << "/i/sdcardx/y";
    QTest::newRow("card") << "/storage/1A2B-3C4D/Backup" << "/r/storage/1A2B-3C4D/Backup";
    // A card id the phone was not given is an ordinary folder under /storage and goes to the
    // second root.
    QTest::newRow("no such card") << "/storage/9999-0000/x" << "/i/storage/9999-0000/x";
    QTest::newRow("local tmp") << "/data/local/tmp/app.apk" << "/r/data/local/tmp/app.apk";
    QTest::newRow("installed package") << "/data/app/vmdl7/base.apk" << "/r/data/app/vmdl7/base.apk";
    // Dots are resolved on the phone path as written, before any alias is replaced. "/sdcard/.."
    // is "/", and a further ".." stays at "/". That leaves "/system/bin/ls" under the second root.
    QTest::newRow("climbing out") << "/sdcard/../../system/bin/ls" << "/i/system/bin/ls";
    QTest::newRow("storage") << "/storage" << "/i/storage";
    // The phone's root maps to the second root itself, with no trailing slash.
    QTest::newRow("root") << "/" << "/i";
}

// The file system has one card, "1A2B-3C4D", and no denied paths. hostPath returns bytes, which
// are read back as UTF-8 for the comparison.
void EmulatorPartsTest::hostPaths()
{
    QFETCH(QString, phonePath);
    const PhoneFileSystem files(QStringLiteral("/r"), QStringLiteral("/i"), {QStringLiteral("1A2B-3C4D")}, {});
    QTEST(QString::fromUtf8(files.hostPath(phonePath)), "hostPath");
}

// The rows tell the denied folder itself apart from what lies inside it. The folder matches by its
// /sdcard name and by its real path with a trailing slash. Descendants are inside but are not the
// folder. Neither test matches a sibling sharing a prefix, or the parent.
void EmulatorPartsTest::deniedPaths_data()
{
    QTest::addColumn<QString>("phonePath");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<bool>("folder");
    QTest::newRow("the folder") << "/sdcard/Private" << false << true;
    QTest::newRow("the folder by its real path") << "/storage/emulated/0/Private/" << false << true;
    QTest::newRow("inside") << "/sdcard/Private/a/b.txt" << true << false;
    QTest::newRow("a sibling with the same start") << "/sdcard/PrivateX/b.txt" << false << false;
    QTest::newRow("the parent") << "/sdcard" << false << false;
}

void EmulatorPartsTest::deniedPaths()
{
    QFETCH(QString, phonePath);
    // The denied path is given only by its /sdcard alias; the second row shows it is still found
    // through /storage/emulated/0.
    const PhoneFileSystem files(QStringLiteral("/r"), QStringLiteral("/i"), {}, {QStringLiteral("/sdcard/Private")});
    QTEST(files.isInsideDenied(phonePath), "inside");
    QTEST(files.isDeniedFolder(phonePath), "folder");
}

void EmulatorPartsTest::shellPackets()
{
    // Two packets are encoded back to back into one stream and then taken one at a time from its
    // front.
    QByteArray stream = ShellProtocol::encode(ShellProtocol::Stdin, "abc") + ShellProtocol::encode(ShellProtocol::CloseStdin, {});
    QByteArray partial = stream.left(6);
    // Six bytes do not hold a whole packet, so take returns nothing and leaves the bytes in place
    // for a later read to complete.
    QVERIFY(!ShellProtocol::take(partial));
    QCOMPARE(partial.size(), 6);

    // Each successful take removes exactly its own packet from the front. The second call
    // therefore sees the close packet, and the stream is empty after it.
    const auto first = ShellProtocol::take(stream);
    QVERIFY(first);
    QCOMPARE(first->id, quint8(ShellProtocol::Stdin));
    QCOMPARE(first->data, QByteArray("abc"));
    const auto second = ShellProtocol::take(stream);
    QVERIFY(second);
    QCOMPARE(second->id, quint8(ShellProtocol::CloseStdin));
    QVERIFY(stream.isEmpty());

    // Rows and columns come before the comma, so "24x80" yields 24 rows and 80 columns. The part
    // after the comma is not checked here.
    const auto size = ShellProtocol::parseWindowSize("24x80,640x480");
    QVERIFY(size);
    QCOMPARE(size->rows, 24);
    QCOMPARE(size->cols, 80);
    // Text without the rows-x-columns form gives no size.
    QVERIFY(!ShellProtocol::parseWindowSize("wide"));
}

void EmulatorPartsTest::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    // Only --root is required. --card may repeat, and flags such as --locked and --case-sensitive
    // take no value.
    QTest::newRow("minimal") << QStringList{"--root", "/tmp/p"} << true;
    QTest::newRow("everything") << QStringList{"--root", "/tmp/p", "--port", "6101", "--model", "Pixel 8", "--card", "1A2B-3C4D",
                                               "--card", "0000-FFFF", "--storage-mb", "64", "--locked", "--auth", "reject",
                                               "--throttle", "2.5", "--drop-after", "1000", "--deny", "/sdcard/Private", "--case-sensitive"}
                                << true;
    QTest::newRow("no root") << QStringList{"--port", "6101"} << false;
    // This port is refused by its number alone, as one that adb itself scans.
    QTest::newRow("port scanned by adb") << QStringList{"--root", "/tmp/p", "--port", "5557"} << false;
    // Card ids must be upper case; the same id in upper case passes in the "everything" row.
    QTest::newRow("card id in lower case") << QStringList{"--root", "/tmp/p", "--card", "1a2b-3c4d"} << false;
    QTest::newRow("relative deny path") << QStringList{"--root", "/tmp/p", "--deny", "sdcard"} << false;
    // An option at the end of the list without its value fails rather than taking an empty one.
    QTest::newRow("missing value") << QStringList{"--root"} << false;
    QTest::newRow("unknown option") << QStringList{"--root", "/tmp/p", "--colour", "red"} << false;
}

void EmulatorPartsTest::options()
{
    QFETCH(QStringList, arguments);
    QString error;
    const auto options = parseEmulatorOptions(arguments, error);
    QTEST(options.has_value(), "valid");
    // The error text must be set exactly when parsing fails and empty exactly when it succeeds.
    QCOMPARE(error.isEmpty(), options.has_value());
}

void EmulatorPartsTest::namespaceAdvice_data()
{
    // A setting this kernel does not have is -1.
    QTest::addColumn<qint64>("unprivilegedClone");
    QTest::addColumn<qint64>("apparmorRestriction");
    QTest::addColumn<qint64>("maxUserNamespaces");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("advice");
    // With unprivileged_userns_clone at 0 the advice names that switch, whatever
    // max_user_namespaces holds.
    QTest::newRow("Debian's switch off") << qint64(0) << qint64(-1) << qint64(96362) << EPERM
        << "user namespaces are switched off for ordinary users (kernel.unprivileged_userns_clone = 0); switch them on "
           "with \"sudo sysctl -w kernel.unprivileged_userns_clone=1\" (a file in /etc/sysctl.d keeps it), or run the "
           "phone as root";
    QTest::newRow("no user namespaces at all") << qint64(-1) << qint64(-1) << qint64(0) << ENOSPC
        << "user namespaces are switched off (user.max_user_namespaces = 0); switch them on with \"sudo sysctl -w "
           "user.max_user_namespaces=15000\" (a file in /etc/sysctl.d keeps it), or run the phone as root";
    // With the clone switch at 0 and the limit also at 0, the clone switch is the one reported.
    QTest::newRow("the switch wins over the limit") << qint64(0) << qint64(-1) << qint64(0) << EPERM
        << "user namespaces are switched off for ordinary users (kernel.unprivileged_userns_clone = 0); switch them on "
           "with \"sudo sysctl -w kernel.unprivileged_userns_clone=1\" (a file in /etc/sysctl.d keeps it), or run the "
           "phone as root";
    QTest::newRow("AppArmor's restriction") << qint64(1) << qint64(1) << qint64(96362) << EPERM
        << "AppArmor keeps ordinary users out of user namespaces (kernel.apparmor_restrict_unprivileged_userns = 1); "
           "allow them with \"sudo sysctl -w kernel.apparmor_restrict_unprivileged_userns=0\", or run the phone as root";
    // ENOSPC with a positive limit means the limit was reached; with a limit of 8, the advice
    // names 16.
    QTest::newRow("the limit reached") << qint64(1) << qint64(0) << qint64(8) << ENOSPC
        << "this user has reached its limit of 8 user namespaces (user.max_user_namespaces); raise it with "
           "\"sudo sysctl -w user.max_user_namespaces=16\", or run the phone as root";
    // When no setting explains the failure, the advice names the action and the errno's text, here
    // EPERM's "Operation not permitted".
    QTest::newRow("nothing switched off") << qint64(1) << qint64(0) << qint64(96362) << EPERM
        << "cannot create a user namespace (Operation not permitted): as an ordinary user the phone needs user "
           "namespaces (\"unshare -Urm true\" tells whether this system allows them), or run the phone as root";
}

void EmulatorPartsTest::namespaceAdvice()
{
    QFETCH(qint64, unprivilegedClone);
    QFETCH(qint64, apparmorRestriction);
    QFETCH(qint64, maxUserNamespaces);
    QFETCH(int, error);
    // Negative table values become empty optionals, so an absent setting reaches NamespaceSettings
    // as no value rather than as -1.
    const auto setting = [](qint64 value) { return value < 0 ? std::nullopt : std::optional<qint64>(value); };
    const NamespaceSettings settings{setting(unprivilegedClone), setting(apparmorRestriction), setting(maxUserNamespaces)};
    // The leading :: calls the free function namespaceAdvice, not this slot of the same name.
    QTEST(::namespaceAdvice(settings, QStringLiteral("create a user namespace"), error), "advice");
}

// The macro builds main around a QCoreApplication and runs every slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(EmulatorPartsTest)
#include "EmulatorPartsTest.moc"
