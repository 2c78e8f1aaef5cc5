// Drives the real adb client and server against the phone emulator, checking what adb prints
// and how it exits, and what ends up in the phone's folder.

#include "PhoneFixture.h"
#include "Patience.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef TESSARY_PHONE_EMULATOR
#error "TESSARY_PHONE_EMULATOR must name the phone-emulator executable"
#endif

namespace {

// The phone's long listing line as the app parses it.
const QRegularExpression LsLine(QStringLiteral(
    "^([-dlcbps])[rwxsStT-]{9}\\S*\\s+\\d+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s+(\\d{4}-\\d{2}-\\d{2}\\s+\\d{2}:\\d{2})\\s+(.+)$"));

// Missing parent folders are created first. The function then succeeds only if the file opens and
// every byte is written. A failed mkpath shows up as the open failing.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An empty array comes back when the file cannot be opened, so a missing file and an empty one
// read alike.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file of the given size whose bytes vary: a pseudo-random mebibyte, stamped with its index
// each time it is repeated, so a lost, doubled or misplaced piece shows.
bool writePatternFile(const QString &path, qint64 size)
{
    // The block is built once, on the first call, from a fixed seed, so every run and every file
    // get the same bytes.
    static const QByteArray random = [] {
        QByteArray block(1 << 20, Qt::Uninitialized);
        quint32 state = 0x12345678;
        for (char &byte : block) {
            // Each step is a fixed linear congruential update. The byte is taken from the top
            // eight bits because the low bits of such a generator repeat with a short period.
            state = state * 1664525u + 1013904223u;
            byte = char(state >> 24);
        }
        return block;
    }();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Stamping works on a copy, so the shared block stays unstamped for the next file.
    QByteArray block = random;
    for (qint64 written = 0, index = 0; written < size; written += block.size(), ++index) {
        // The first eight bytes of each mebibyte hold its index in host byte order, which makes
        // every block differ from the others.
        memcpy(block.data(), &index, sizeof index);
        // The last block is cut to what remains. For 3,000,017 bytes, two full blocks of 1,048,576
        // are written, then 902,865 bytes of the third. A size of 0 leaves an empty file.
        const qint64 n = std::min<qint64>(block.size(), size - written);
        if (file.write(block.constData(), n) != n)
            return false;
    }
    return true;
}

// The result is false when either file cannot be opened or the sizes differ, so two missing files
// do not count as the same. Otherwise the files are compared a mebibyte at a time.
bool sameContents(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    }
    return true;
}

QStringList nonEmptyLines(const QString &text)
{
    // Empty pieces are dropped, so a trailing newline adds no line; carriage returns stay on the
    // lines.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}

// The slots run in declaration order against one adb server and several phones started once in
// initTestCase. Phones and their folders persist between slots, so a later slot may find what an
// earlier one left. For example, stoppedPhoneComesBack stops the phone that
// connectionDroppedMidPush used before it.
class PhoneEmulatorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void deviceList();
    void shellKeepsStreamsAndExitCode();
    void shellWithoutProtocolMergesStreams();
    void longOutputInSmallWritesStaysWhole();
    void longListingOfUnusualNames_data();
    void longListingOfUnusualNames();
    void listingADeniedFolder();
    void fileCommands();
    void namesWithoutCase_data();
    void namesWithoutCase();
    void namesAFatCardRefuses();
    void caseSensitiveStorage();
    void filesBelongToTheCaller();
    void storageSizes();
    void phoneInfo();
    void screencap();
    void install_data();
    void install();
    void pushAndPullLargeFile();
    void pushAndPullTree();
    void execInputArrivesWhole();
    void transferErrors();
    void fullStorage();
    void connectionDroppedMidPush();
    void terminatedPush();
    void smallMessages();
    void stoppedPhoneComesBack();
    void userNamespacesSwitchedOff();

private:
    // Runs one shell command on the phone with the given serial, passing the command to adb as a
    // single argument.
    AdbRun shell(const QString &serial, const QString &command) { return m_phones.adb({QStringLiteral("-s"), serial, QStringLiteral("shell"), command}); }
    // Gives the host path of a file under /sdcard on the main phone; with no argument it is the
    // /sdcard folder itself.
    QString internal(const QString &path = {}) const { return m_phones.hostPath(m_main, QStringLiteral("/sdcard/") + path); }

    // Owns the adb server and the phone processes, hands out their serials and maps phone paths to
    // host paths.
    PhoneFixture m_phones;
    // Host-side scratch folder for pushed and pulled files, removed when the test object goes
    // away.
    QTemporaryDir m_local;
    // Serial returned by addPhone for the phone set up in initTestCase; each field below holds one
    // such serial.
    QString m_main;
    QString m_rejecting;
    QString m_lockedSmall;
    QString m_dropping;
    QString m_slow;
    QString m_smallMessages;
    QString m_caseSensitive;
};

// A failure here stops the whole run, since Qt skips every test when initTestCase fails. Each
// phone after the first changes one option, so the test using it sees only that behaviour.
// addPhone returns the serial, or an empty string with errorString telling why.
void PhoneEmulatorTest::initTestCase()
{
    QVERIFY2(m_phones.start(), qPrintable(m_phones.errorString()));
    PhoneOptions main;
    // The model shows up in adb devices -l and in getprop. The card and denied folder are what the
    // naming and listing tests rely on.
    main.model = QStringLiteral("Pixel 4a (5G)");
    main.cards = {QStringLiteral("1A2B-3C4D")};
    main.denyPaths = {QStringLiteral("/sdcard/Private")};
    m_main = m_phones.addPhone(main);
    QVERIFY2(!m_main.isEmpty(), qPrintable(m_phones.errorString()));

    PhoneOptions rejecting;
    rejecting.rejectAuth = true;
    m_rejecting = m_phones.addPhone(rejecting);
    QVERIFY2(!m_rejecting.isEmpty(), qPrintable(m_phones.errorString()));

    PhoneOptions lockedSmall;
    lockedSmall.locked = true;
    // df reports 8 MiB as 8192 one-KiB blocks, too small for the 20,000,000-byte push in
    // fullStorage.
    lockedSmall.storageMb = 8;
    m_lockedSmall = m_phones.addPhone(lockedSmall);
    QVERIFY2(!m_lockedSmall.isEmpty(), qPrintable(m_phones.errorString()));

    PhoneOptions dropping;
    // The connection is cut after 3,000,000 bytes, well within the 20,000,000-byte push in
    // connectionDroppedMidPush.
    dropping.dropAfterBytes = 3 * 1000 * 1000;
    m_dropping = m_phones.addPhone(dropping);
    QVERIFY2(!m_dropping.isEmpty(), qPrintable(m_phones.errorString()));

    PhoneOptions slow;
    // The throttle keeps the 40,000,000-byte push of terminatedPush running long enough to be
    // stopped halfway.
    slow.throttleMBps = 4;
    m_slow = m_phones.addPhone(slow);
    QVERIFY2(!m_slow.isEmpty(), qPrintable(m_phones.errorString()));

    PhoneOptions smallMessages;
    // Messages of at most 4096 bytes split every stream into many pieces, which smallMessages
    // checks for losses.
    smallMessages.maxPayload = 4096;
    m_smallMessages = m_phones.addPhone(smallMessages);
    QVERIFY2(!m_smallMessages.isEmpty(), qPrintable(m_phones.errorString()));

    PhoneOptions caseSensitive;
    // This phone keeps names that differ only in case apart and allows characters the others
    // refuse.
    caseSensitive.caseSensitive = true;
    m_caseSensitive = m_phones.addPhone(caseSensitive);
    QVERIFY2(!m_caseSensitive.isEmpty(), qPrintable(m_phones.errorString()));

    QVERIFY(m_local.isValid());
}

void PhoneEmulatorTest::deviceList()
{
    // The listing has a header, then one line per phone: the serial, its state, then key:value
    // fields.
    const AdbRun run = m_phones.adb({QStringLiteral("devices"), QStringLiteral("-l")});
    QCOMPARE(run.status, 0);
    const QStringList lines = nonEmptyLines(run.output);
    QCOMPARE(lines.value(0), QStringLiteral("List of devices attached"));
    // A line belongs to a serial only if a space follows it, so a serial that begins another
    // cannot match. The match comes back with runs of whitespace collapsed.
    const auto lineOf = [&](const QString &serial) {
        for (const QString &line : lines) {
            if (line.startsWith(serial + QLatin1Char(' ')))
                return line.simplified();
        }
        return QString();
    };
    const QString main = lineOf(m_main);
    // The model's spaces and parentheses each become an underscore, so "Pixel 4a (5G)" turns into
    // "Pixel_4a__5G_".
    QVERIFY2(main.startsWith(m_main + QStringLiteral(" device product:emuphone model:Pixel_4a__5G_ device:emu")),
             qPrintable(main));
    // A phone that refuses authorization is listed as unauthorized rather than device.
    QVERIFY2(lineOf(m_rejecting).startsWith(m_rejecting + QStringLiteral(" unauthorized")), qPrintable(run.output));
}

void PhoneEmulatorTest::shellKeepsStreamsAndExitCode()
{
    // Without -x the two streams arrive apart, and the command's exit code, 3 here, becomes adb's
    // status.
    const AdbRun run = shell(m_main, QStringLiteral("echo out; echo err >&2; exit 3"));
    QCOMPARE(run.output, QStringLiteral("out\n"));
    QCOMPARE(run.error, QStringLiteral("err\n"));
    QCOMPARE(run.status, 3);

    // The last argument is fed to adb as standard input. cat echoes it back, and the end of input
    // lets cat finish with status 0.
    const AdbRun input = m_phones.adb({QStringLiteral("-s"), m_main, QStringLiteral("shell"), QStringLiteral("cat")}, 30000,
                                      "through stdin\n");
    QCOMPARE(input.output, QStringLiteral("through stdin\n"));
    QCOMPARE(input.status, 0);
}

void PhoneEmulatorTest::shellWithoutProtocolMergesStreams()
{
    // -x asks for the old service: a terminal (CRLF line ends), one stream, no exit code.
    const AdbRun run = m_phones.adb({QStringLiteral("-s"), m_main, QStringLiteral("shell"), QStringLiteral("-x"),
                                     QStringLiteral("echo out; echo err >&2; exit 3")});
    // Hence the status is 0 despite exit 3, and the err line follows the out line in the one
    // stream.
    QCOMPARE(run.status, 0);
    QCOMPARE(run.output, QStringLiteral("out\r\nerr\r\n"));
}

void PhoneEmulatorTest::longOutputInSmallWritesStaysWhole()
{
    // toybox's ls writes a few bytes at a time; far past the part the phone reads at once,
    // on both streams, every byte arrives in order.
    const QString folder = internal(QStringLiteral("Many"));
    QVERIFY(QDir().mkpath(folder));
    // Names are zero-padded to five digits, so 7 gives "file 00007.txt". That way ls's
    // alphabetical order equals numeric order, and line i+1 can be checked against file i.
    for (int i = 0; i < 3000; ++i)
        QVERIFY(writeFile(folder + QStringLiteral("/file %1.txt").arg(i, 5, 10, QLatin1Char('0')), "x"));
    const AdbRun run = shell(m_main, QStringLiteral("ls -lA /sdcard/Many; ls -lA /sdcard/Many >&2"));
    QCOMPARE(run.status, 0);
    const QStringList lines = nonEmptyLines(run.output);
    // ls -l prints its total line first, then one line per file: 3001 in all.
    QCOMPARE(lines.size(), 3001);
    // More than 128 KiB of output makes the listing span many reads on the phone.
    QVERIFY2(run.output.size() > 128 * 1024, qPrintable(QString::number(run.output.size())));
    for (int i = 0; i < 3000; ++i)
        QVERIFY2(lines.at(i + 1).endsWith(QStringLiteral(" file %1.txt").arg(i, 5, 10, QLatin1Char('0'))),
                 qPrintable(lines.at(i + 1)));
    // The same listing sent to stderr must arrive byte for byte equal, so neither stream loses or
    // reorders bytes.
    QCOMPARE(run.error, run.output);
}

void PhoneEmulatorTest::longListingOfUnusualNames_data()
{
    // Each name trips up naive quoting or parsing: spaces, an apostrophe, shell expansions,
    // non-ASCII letters, a leading dash, a leading dot.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isFolder");
    QTest::newRow("spaces") << QStringLiteral("My File (1).txt") << false;
    QTest::newRow("apostrophe") << QStringLiteral("it's a test file é.txt") << false;
    QTest::newRow("dollar") << QStringLiteral("price $HOME $(x).txt") << false;
    QTest::newRow("non-ascii") << QStringLiteral("Ünïcödé 日本 ✓.jpg") << false;
    QTest::newRow("leading dash") << QStringLiteral("-rf") << false;
    QTest::newRow("folder with spaces") << QStringLiteral("Folder With Spaces") << true;
    QTest::newRow("hidden") << QStringLiteral(".hidden") << false;
}

void PhoneEmulatorTest::longListingOfUnusualNames()
{
    QFETCH(QString, name);
    QFETCH(bool, isFolder);
    // Entries of all rows pile up in Odd, and each row looks only for its own name, so earlier
    // rows do not disturb it.
    const QString host = internal(QStringLiteral("Odd/") + name);
    if (isFolder)
        QVERIFY(QDir().mkpath(host));
    else
        QVERIFY(writeFile(host, "13 bytes here"));

    // The listing goes through the real storage path with -L. LsLine captures 1 the type letter, 2
    // the size, 3 the date and 4 the name.
    const AdbRun run = shell(m_main, QStringLiteral("ls -lAL '/storage/emulated/0/Odd/'"));
    QCOMPARE(run.status, 0);
    bool found = false;
    for (const QString &line : nonEmptyLines(run.output)) {
        const auto match = LsLine.match(line);
        if (match.hasMatch() && match.captured(4) == name) {
            found = true;
            QCOMPARE(match.captured(1), isFolder ? QStringLiteral("d") : QStringLiteral("-"));
            // Only files have a known size, the 13 bytes writeFile put there; a folder's size is
            // not checked.
            if (!isFolder)
                QCOMPARE(match.captured(2), QStringLiteral("13"));
        }
    }
    QVERIFY2(found, qPrintable(run.output));

    // The one-name-per-line listing goes through the /sdcard alias and must also show the name
    // unchanged.
    const AdbRun names = shell(m_main, QStringLiteral("ls -1A /sdcard/Odd/"));
    QVERIFY2(nonEmptyLines(names.output).contains(name), qPrintable(names.output));
}

void PhoneEmulatorTest::listingADeniedFolder()
{
    // The file is written on the host, bypassing the phone, so it exists. Through the phone the
    // folder cannot be listed, and the file's name never shows.
    QVERIFY(writeFile(internal(QStringLiteral("Private/secret.txt")), "secret"));
    const AdbRun run = shell(m_main, QStringLiteral("ls -lAL '/storage/emulated/0/Private/'"));
    QVERIFY2(run.error.contains(QStringLiteral("Permission denied")), qPrintable(run.error));
    QVERIFY(!run.output.contains(QStringLiteral("secret.txt")));
    QVERIFY(run.status != 0);

    // A pull from inside the denied folder also fails, with status 1 and the permission message on
    // adb's standard output.
    const AdbRun pull = m_phones.adb({QStringLiteral("-s"), m_main, QStringLiteral("pull"),
                                      QStringLiteral("/sdcard/Private/secret.txt"), m_local.filePath(QStringLiteral("secret"))});
    QCOMPARE(pull.status, 1);
    QVERIFY2(pull.output.contains(QStringLiteral("Permission denied")), qPrintable(pull.output));
}

void PhoneEmulatorTest::fileCommands()
{
    // Each step checks a command the phone's shell must offer, on paths containing spaces.
    QCOMPARE(shell(m_main, QStringLiteral("mkdir -p '/storage/emulated/0/Work/a b/c'")).status, 0);
    QVERIFY(QFileInfo(internal(QStringLiteral("Work/a b/c"))).isDir());

    QVERIFY(writeFile(internal(QStringLiteral("Work/a b/c/data.bin")), QByteArray(5000, 'x')));
    const AdbRun size = shell(m_main, QStringLiteral("stat -c %s '/storage/emulated/0/Work/a b/c/data.bin'"));
    QCOMPARE(size.output, QStringLiteral("5000\n"));
    // A missing file makes stat report on stderr, prefixed with its own name.
    const AdbRun missing = shell(m_main, QStringLiteral("stat -c %s /sdcard/Work/none"));
    QVERIFY2(missing.error.startsWith(QStringLiteral("stat:")) && missing.error.contains(QStringLiteral("No such")),
             qPrintable(missing.error));

    const AdbRun usage = shell(m_main, QStringLiteral("du -sk '/storage/emulated/0/Work/a b'"));
    QCOMPARE(usage.status, 0);
    // du -sk prints one line: the size in KiB, a tab, then the path as given.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\t/storage/emulated/0/Work/a b\\n$")).match(usage.output).hasMatch(),
             qPrintable(usage.output));

    QCOMPARE(shell(m_main, QStringLiteral("[ -d '/storage/emulated/0/Work/a b' ] && echo DIR")).output, QStringLiteral("DIR\n"));
    // [ -d ] on a file is false, so nothing is echoed.
    QCOMPARE(shell(m_main, QStringLiteral("[ -d '/storage/emulated/0/Work/a b/c/data.bin' ] && echo DIR")).output, QString());

    QCOMPARE(shell(m_main, QStringLiteral("mv '/storage/emulated/0/Work/a b' '/storage/emulated/0/Work/renamed'")).status, 0);
    QVERIFY(QFileInfo::exists(internal(QStringLiteral("Work/renamed/c/data.bin"))));
    const AdbRun badMove = shell(m_main, QStringLiteral("mv /sdcard/Work/none /sdcard/Work/other"));
    QVERIFY(badMove.status != 0);
    // A failed mv may report on either stream, so both are searched for the "mv:" prefix.
    QVERIFY2((badMove.output + badMove.error).contains(QStringLiteral("mv:")), qPrintable(badMove.error));

    // rm -rf with an operand that does not exist still returns 0.
    QCOMPARE(shell(m_main, QStringLiteral("rm -rf '/storage/emulated/0/Work/renamed' /sdcard/Work/none")).status, 0);
    QVERIFY(!QFileInfo::exists(internal(QStringLiteral("Work/renamed"))));
}

void PhoneEmulatorTest::namesWithoutCase_data()
{
    // Notes.txt ("notes") and Other.txt ("other") lie in a folder of the internal storage and
    // of the card; each command then leaves the folder as listed.
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("listing");
    // Each case runs on the internal storage and on the card. Card rows get " (card)" appended so
    // every row name stays unique.
    for (const QString &volume : {QStringLiteral("/sdcard"), QStringLiteral("/storage/1A2B-3C4D")}) {
        const QByteArray card = volume == QLatin1String("/sdcard") ? "" : " (card)";
        QTest::newRow("open another spelling" + card) << volume << QStringLiteral("cat NOTES.TXT notes.txt")
                                                      << QStringLiteral("notesnotes") << QStringLiteral("Notes.txt Other.txt");
        // Writing to another spelling reaches the existing Notes.txt instead of creating a second
        // file, so the name keeps its first spelling.
        QTest::newRow("create beside" + card)
            << volume << QStringLiteral("echo -n new > notes.txt; cat Notes.txt") << QStringLiteral("new")
            << QStringLiteral("Notes.txt Other.txt");
        // mkdir SUB fails because sub already exists, and the || prints the refusal.
        QTest::newRow("folder of another spelling" + card)
            << volume << QStringLiteral("mkdir sub && mkdir SUB || echo -n refused") << QStringLiteral("refused")
            << QStringLiteral("Notes.txt Other.txt sub");
        // Moving onto another spelling replaces the existing file. The result keeps the spelling
        // Notes.txt and now holds "other".
        QTest::newRow("move onto another spelling" + card)
            << volume << QStringLiteral("mv Other.txt NOTES.TXT; cat notes.txt") << QStringLiteral("other")
            << QStringLiteral("Notes.txt");
        // A rename to the same name in another case does change the stored spelling.
        QTest::newRow("respell" + card) << volume << QStringLiteral("mv -T Notes.txt NOTES.txt; cat notes.TXT")
                                        << QStringLiteral("notes") << QStringLiteral("NOTES.txt Other.txt");
    }
}

void PhoneEmulatorTest::namesWithoutCase()
{
    QFETCH(QString, volume);
    QFETCH(QString, command);
    QFETCH(QString, output);
    QFETCH(QString, listing);
    const QString folder = volume + QStringLiteral("/Case");
    const QString host = m_phones.hostPath(m_main, folder);
    // Each row starts from a fresh folder made on the host, then runs its command inside it on the
    // phone.
    QDir(host).removeRecursively();
    QVERIFY(writeFile(host + QStringLiteral("/Notes.txt"), "notes"));
    QVERIFY(writeFile(host + QStringLiteral("/Other.txt"), "other"));
    // The braces make the whole command list depend on cd succeeding; without them, only the first
    // command would.
    const AdbRun run = shell(m_main, QStringLiteral("cd %1 && { %2; }").arg(folder, command));
    QCOMPARE(run.output, output);
    // QDir sorts names ignoring case by default, which gives the order used in the listing column.
    QCOMPARE(QDir(host).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(QLatin1Char(' ')), listing);
}

void PhoneEmulatorTest::namesAFatCardRefuses()
{
    // A push of such a name fails as the phone's own create does; the shell cannot make one
    // either; the sync service finds a file under any spelling.
    const QString source = m_local.filePath(QStringLiteral("plain.txt"));
    QVERIFY(writeFile(source, "plain"));
    // Each of these names holds a character the storage refuses.
    for (const QString &name : {QStringLiteral("what?.txt"), QStringLiteral("a:b.txt"), QStringLiteral("pipe|d.txt")}) {
        const AdbRun push = m_phones.adb({QStringLiteral("-s"), m_main, QStringLiteral("push"), source,
                                          QStringLiteral("/sdcard/Download/") + name});
        QCOMPARE(push.status, 1);
        // adb 34 prints its summary line before the error.
        QVERIFY2(push.output.contains(QStringLiteral("adb: error: failed to copy '%1' to '/sdcard/Download/%2': "
                                                     "remote couldn't create file: Invalid argument\n").arg(source, name)),
                 qPrintable(push.output));
        // No file of that name may appear on the host either.
        QVERIFY(!QFileInfo::exists(internal(QStringLiteral("Download/") + name)));
    }
    // The shell's own create is refused the same way, with Invalid argument on stderr.
    const AdbRun touch = shell(m_main, QStringLiteral("touch '/sdcard/Download/star*.txt'"));
    QVERIFY(touch.status != 0);
    QVERIFY2(touch.error.contains(QStringLiteral("Invalid argument")), qPrintable(touch.error));

    QVERIFY(writeFile(internal(QStringLiteral("Download/Mixed Case.TXT")), "mixed"));
    const QString pulled = m_local.filePath(QStringLiteral("pulled.txt"));
    // The pull spells both the folder and the file in lower case, yet the phone still finds
    // "Download/Mixed Case.TXT".
    const AdbRun pull = m_phones.adb({QStringLiteral("-s"), m_main, QStringLiteral("pull"),
                                      QStringLiteral("/sdcard/download/mixed case.txt"), pulled});
    QCOMPARE(pull.status, 0);
    QCOMPARE(readFile(pulled), QByteArray("mixed"));
}

void PhoneEmulatorTest::caseSensitiveStorage()
{
    // On the case-sensitive phone, two spellings make two files, and names with a colon or
    // question mark are allowed.
    const AdbRun run = shell(m_caseSensitive, QStringLiteral("cd /sdcard/Download && echo -n a > Notes.txt && echo -n b > notes.txt "
                                                             "&& touch 'a:b?' && cat Notes.txt notes.txt"));
    QCOMPARE(run.output, QStringLiteral("ab"));
    QCOMPARE(run.status, 0);
    QStringList names = QDir(m_phones.hostPath(m_caseSensitive, QStringLiteral("/sdcard/Download"))).entryList(QDir::Files);
    // sort compares by character code, so capitals come first: "Notes.txt", then "a:b?", then
    // "notes.txt".
    names.sort();
    QCOMPARE(names, QStringList({QStringLiteral("Notes.txt"), QStringLiteral("a:b?"), QStringLiteral("notes.txt")}));
}

void PhoneEmulatorTest::filesBelongToTheCaller()
{
    // Run by an ordinary user the phone is root only inside its own user namespace: what it
    // writes belongs to that user.
    const QString source = m_local.filePath(QStringLiteral("mine.txt"));
    QVERIFY(writeFile(source, "mine"));
    // A file pushed through sync, plus a folder and a file made by the shell, are the three
    // entries checked for owner.
    QCOMPARE(m_phones.adb({QStringLiteral("-s"), m_main, QStringLiteral("push"), source, QStringLiteral("/sdcard/Download/mine.txt")}).status, 0);
    QCOMPARE(shell(m_main, QStringLiteral("mkdir -p /sdcard/Made/here && touch /sdcard/Made/here/touched")).status, 0);
    for (const QString &path : {QStringLiteral("Download/mine.txt"), QStringLiteral("Made/here"), QStringLiteral("Made/here/touched")}) {
        const QFileInfo info(internal(path));
        QVERIFY2(info.exists(), qPrintable(path));
        // Each must belong to the test's effective user and group, as seen from the host.
        QCOMPARE(info.ownerId(), uint(geteuid()));
        QCOMPARE(info.groupId(), uint(getegid()));
    }
}

void PhoneEmulatorTest::storageSizes()
{
    const AdbRun volumes = shell(m_main, QStringLiteral("ls -1 /storage"));
    // ls sorts the entries, so the card's id, starting with a digit, comes before emulated and
    // self.
    QCOMPARE(nonEmptyLines(volumes.output), QStringList({QStringLiteral("1A2B-3C4D"), QStringLiteral("emulated"), QStringLiteral("self")}));

    const AdbRun df = shell(m_main, QStringLiteral("df -k /storage/emulated/0 /storage/1A2B-3C4D"));
    QCOMPARE(df.status, 0);
    const QStringList lines = nonEmptyLines(df.output);
    // df prints a header plus one line per volume asked for, so two volumes give three lines.
    QCOMPARE(lines.size(), 3);
    for (const QString &line : lines.mid(1)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // In each volume line the second field is the total in KiB and must be positive. The
        // fourth is the free space and may be 0.
        QVERIFY2(fields.size() >= 4 && fields[1].toLongLong() > 0 && fields[3].toLongLong() >= 0, qPrintable(line));
    }

    // The capped phone reports its own size: 8 MiB.
    const AdbRun capped = shell(m_lockedSmall, QStringLiteral("df -k /storage/emulated/0"));
    const QStringList cappedLines = nonEmptyLines(capped.output);
    QCOMPARE(cappedLines.size(), 2);
    // 8 MiB is 8192 blocks of 1 KiB.
    QCOMPARE(cappedLines[1].simplified().split(QLatin1Char(' ')).value(1), QStringLiteral("8192"));
}

void PhoneEmulatorTest::phoneInfo()
{
    const AdbRun run = shell(m_main, QStringLiteral("getprop ro.product.manufacturer; getprop ro.product.model; "
                                                    "getprop ro.build.version.release; dumpsys battery"));
    QCOMPARE(run.status, 0);
    // The three getprop answers come first, in the order asked. The battery report follows, with
    // its fields indented by two spaces.
    const QStringList lines = run.output.split(QLatin1Char('\n'));
    QCOMPARE(lines.mid(0, 3), QStringList({QStringLiteral("emu"), QStringLiteral("Pixel 4a (5G)"), QStringLiteral("14")}));
    QVERIFY(lines.contains(QStringLiteral("  level: 85")));
    QVERIFY(lines.contains(QStringLiteral("  status: 2")));
    QVERIFY(lines.contains(QStringLiteral("  temperature: 291")));
    // An unknown property prints an empty line, not an error.
    QCOMPARE(shell(m_main, QStringLiteral("getprop no.such.property")).output, QStringLiteral("\n"));
}

void PhoneEmulatorTest::screencap()
{
    // exec-out passes raw bytes with no terminal translation, and the fixture keeps them in data.
    const AdbRun run = m_phones.adb({QStringLiteral("-s"), m_main, QStringLiteral("exec-out"), QStringLiteral("screencap"), QStringLiteral("-p")});
    QCOMPARE(run.status, 0);
    QVERIFY(run.data.size() > 100);
    // The image must begin with the eight-byte PNG signature.
    QVERIFY(run.data.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)));

    const AdbRun locked = m_phones.adb({QStringLiteral("-s"), m_lockedSmall, QStringLiteral("exec-out"), QStringLiteral("screencap"), QStringLiteral("-p")});
    QCOMPARE(locked.status, 0);
    // A locked phone gives no image but still exits with 0.
    QCOMPARE(locked.data, QByteArray());
}

void PhoneEmulatorTest::install_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");
    // The first row starts with the zip local header signature followed by 200,000 filler bytes;
    // the second is plain text.
    QTest::newRow("zip") << QByteArray("PK\x03\x04", 4) + QByteArray(200000, 'a') << 0 << QStringLiteral("Success");
    QTest::newRow("not a zip") << QByteArray("this is not an android package\n") << 1
                               << QStringLiteral("Failure [INSTALL_PARSE_FAILED_NOT_APK: not a zip]");
}

void PhoneEmulatorTest::install()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, status);
    QFETCH(QString, expected);
    const QString apk = m_local.filePath(QStringLiteral("app.apk"));
    QVERIFY(writeFile(apk, contents));
    const QString apps = m_phones.hostPath(m_main, QStringLiteral("/data/app"));
    // The package folders present before the install are remembered, so the one it adds can be
    // found afterwards.
    const QStringList before = QDir(apps).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const AdbRun run = m_phones.adb({QStringLiteral("-s"), m_main, QStringLiteral("install"), QStringLiteral("-r"), apk});
    QCOMPARE(run.status, status);
    QVERIFY2((run.output + run.error).contains(expected), qPrintable(run.output + run.error));
    if (status != 0)
        QVERIFY2(run.error.startsWith(QStringLiteral("adb: failed to install ")), qPrintable(run.error));

    // An installed package stays on the phone; a refused one leaves nothing behind.
    QStringList added = QDir(apps).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &folder : before)
        added.removeOne(folder);
    // A success adds exactly one new folder; a failure adds none.
    QCOMPARE(added.size(), status == 0 ? 1 : 0);
    if (status == 0) {
        QFile kept(apps + QLatin1Char('/') + added.first() + QStringLiteral("/base.apk"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The kept package must hold exactly the bytes uploaded.
        QCOMPARE(kept.readAll(), contents);
    }
    // No loose files may remain in /data/app, whether the install succeeded or not.
    QCOMPARE(QDir(apps).entryList(QDir::Files), QStringList());
}

void PhoneEmulatorTest::pushAndPullLargeFile()
{
    const QString source = m_local.filePath(QStringLiteral("big.bin"));
    // A 100,000,000-byte file spans many sync messages.
    QVERIFY(writePatternFile(source, 100 * 1000 * 1000));
    const QDateTime mtime = QDateTime::fromSecsSinceEpoch(1700000000);
    {
        // The inner block closes the file before adb reads it, so the time set here is the one on
        // disk.
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(mtime, QFileDevice::FileModificationTime));
    }

    // Pushing to a folder path ending in a slash keeps the source's file name.
    const AdbRun push = m_phones.adb({QStringLiteral("-s"), m_main, QStringLiteral("push"), source, QStringLiteral("/sdcard/Download/")});
    QCOMPARE(push.status, 0);
    QVERIFY2(push.output.contains(QStringLiteral("1 file pushed, 0 skipped.")), qPrintable(push.output));
    const QString onPhone = internal(QStringLiteral("Download/big.bin"));
    QVERIFY(sameContents(source, onPhone));
    // The push must carry the modification time over to the phone.
    QCOMPARE(QFileInfo(onPhone).lastModified(), mtime);
    // Removing the local copy here means at most two copies of 100 MB exist at once.
    QFile::remove(source);

    const QString pulled = m_local.filePath(QStringLiteral("pulled.bin"));
    // pull -a keeps the phone file's time on the local copy.
    const AdbRun pull = m_phones.adb({QStringLiteral("-s"), m_main, QStringLiteral("pull"), QStringLiteral("-a"),
                                      QStringLiteral("/sdcard/Download/big.bin"), pulled});
    QCOMPARE(pull.status, 0);
    QVERIFY2(pull.output.contains(QStringLiteral("1 file pulled, 0 skipped.")), qPrintable(pull.output));
    QVERIFY(sameContents(onPhone, pulled));
    QCOMPARE(QFileInfo(pulled).lastModified(), mtime);
    // Both copies are removed so later tests do not share the folders with 200 MB of leftovers.
    QFile::remove(pulled);
    QFile::remove(onPhone);
}

void PhoneEmulatorTest::pushAndPullTree()
{
    const QString tree = m_local.filePath(QStringLiteral("tree"));
    QVERIFY(writeFile(tree + QStringLiteral("/a.txt"), "a"));
    QVERIFY(writeFile(tree + QStringLiteral("/sub/b.bin"), QByteArray(70000, 'b')));
    QVERIFY(writeFile(tree + QStringLiteral("/sub/deeper/c it's.txt"), "c"));
    QVERIFY(QDir().mkpath(tree + QStringLiteral("/empty")));

    const AdbRun push = m_phones.adb({QStringLiteral("-s"), m_main, QStringLiteral("push"), tree, QStringLiteral("/sdcard/")});
    QCOMPARE(push.status, 0);
    // Three files count; the empty folder is not one of them.
    QVERIFY2(push.output.contains(QStringLiteral("3 files pushed, 0 skipped.")), qPrintable(push.output));
    QCOMPARE(readFile(internal(QStringLiteral("tree/sub/b.bin"))), QByteArray(70000, 'b'));
    QCOMPARE(readFile(internal(QStringLiteral("tree/sub/deeper/c it's.txt"))), QByteArray("c"));
    // Pushing to a phone that creates folders itself sends no empty folders.
    QVERIFY(!QFileInfo::exists(internal(QStringLiteral("tree/empty"))));

    // An empty folder made on the phone side must be recreated locally by the pull.
    QVERIFY(QDir().mkpath(internal(QStringLiteral("tree/empty on phone"))));
    const QString back = m_local.filePath(QStringLiteral("back"));
    QVERIFY(QDir().mkpath(back));
    // With a trailing slash on the source and an existing destination, adb puts the tree in
    // back/tree.
    const AdbRun pull = m_phones.adb({QStringLiteral("-s"), m_main, QStringLiteral("pull"), QStringLiteral("/sdcard/tree/"), back});
    QCOMPARE(pull.status, 0);
    QVERIFY2(pull.output.contains(QStringLiteral("3 files pulled, 0 skipped.")), qPrintable(pull.output));
    QCOMPARE(readFile(back + QStringLiteral("/tree/sub/deeper/c it's.txt")), QByteArray("c"));
    QVERIFY(QFileInfo(back + QStringLiteral("/tree/empty on phone")).isDir());
}

void PhoneEmulatorTest::execInputArrivesWhole()
{
    // adb closes the stream after the last byte of input; the command still gets all of it.
    const QString source = m_local.filePath(QStringLiteral("input.bin"));
    // 40 << 20 is 41,943,040 bytes.
    QVERIFY(writePatternFile(source, 40 << 20));
    // QProcess is used directly so that adb's standard input can be the file itself.
    QProcess adb;
    adb.setProcessEnvironment(m_phones.environment());
    adb.setStandardInputFile(source);
    adb.start(m_phones.adbPath(), {QStringLiteral("-s"), m_main, QStringLiteral("exec-in"),
                                   QStringLiteral("cat > /sdcard/Download/input.bin")});
    QVERIFY(adb.waitForFinished(kPatienceMs));
    QCOMPARE(adb.exitCode(), 0);
    const QString onPhone = internal(QStringLiteral("Download/input.bin"));
    // The write on the phone may end after adb exits, so the size is polled until it reaches the
    // full length.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(onPhone).size(), qint64(40 << 20), kPatienceMs);
    QVERIFY(sameContents(source, onPhone));
    QFile::remove(source);
    QFile::remove(onPhone);
}

void PhoneEmulatorTest::transferErrors()
{
    // A missing source makes pull fail before any transfer, with adb's stat message.
    const AdbRun missing = m_phones.adb({QStringLiteral("-s"), m_main, QStringLiteral("pull"), QStringLiteral("/sdcard/nope"),
                                         m_local.filePath(QStringLiteral("nope"))});
    QCOMPARE(missing.status, 1);
    QCOMPARE(missing.output.trimmed(),
             QStringLiteral("adb: error: failed to stat remote object '/sdcard/nope': No such file or directory"));

    QVERIFY(writeFile(internal(QStringLiteral("Download/hello.txt")), "hello"));
    const QString local = m_local.filePath(QStringLiteral("x"));
    QVERIFY(writeFile(local, "x"));
    // Pushing to a path under a file fails when adb checks the destination.
    const AdbRun underFile = m_phones.adb({QStringLiteral("-s"), m_main, QStringLiteral("push"), local,
                                           QStringLiteral("/sdcard/Download/hello.txt/x")});
    QCOMPARE(underFile.status, 1);
    QCOMPARE(underFile.output.trimmed(),
             QStringLiteral("adb: error: stat failed when trying to push to /sdcard/Download/hello.txt/x: Not a directory"));
}

void PhoneEmulatorTest::fullStorage()
{
    const QString source = m_local.filePath(QStringLiteral("toobig.bin"));
    // 20,000,000 bytes cannot fit on the 8 MiB phone.
    QVERIFY(writePatternFile(source, 20 * 1000 * 1000));
    const AdbRun push = m_phones.adb({QStringLiteral("-s"), m_lockedSmall, QStringLiteral("push"), source, QStringLiteral("/sdcard/toobig.bin")});
    QCOMPARE(push.status, 1);
    QVERIFY2(push.output.startsWith(QStringLiteral("adb: error: failed to copy '%1' to '/sdcard/toobig.bin': "
                                                   "remote write failed: No space left on device\n").arg(source)),
             qPrintable(push.output));
    // The partial file must be gone once the push has failed.
    QVERIFY(!QFileInfo::exists(m_phones.hostPath(m_lockedSmall, QStringLiteral("/sdcard/toobig.bin"))));
}

void PhoneEmulatorTest::connectionDroppedMidPush()
{
    const QString source = m_local.filePath(QStringLiteral("dropped.bin"));
    // The phone cuts the connection after the first 3,000,000 bytes of this 20,000,000-byte file.
    QVERIFY(writePatternFile(source, 20 * 1000 * 1000));
    const AdbRun push = m_phones.adb({QStringLiteral("-s"), m_dropping, QStringLiteral("push"), source,
                                      QStringLiteral("/sdcard/Download/dropped.bin")});
    QCOMPARE(push.status, 1);
    // adb 29: "adb: error: failed to copy 'SOURCE' to '/sdcard/Download/dropped.bin': couldn't
    // read from device"; adb 34: "adb: error: failed to read copy response".
    QVERIFY2(push.output.contains(QStringLiteral("adb: error: failed to copy '%1' to '/sdcard/Download/dropped.bin': couldn't read from device").arg(source))
                 || push.output.contains(QStringLiteral("adb: error: failed to read copy response")),
             qPrintable(push.output));
    // The half-written file is removed on the phone.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(m_phones.hostPath(m_dropping, QStringLiteral("/sdcard/Download/dropped.bin"))), kPatienceMs);
}

void PhoneEmulatorTest::terminatedPush()
{
    const QString source = m_local.filePath(QStringLiteral("slow.bin"));
    QVERIFY(writePatternFile(source, 40 * 1000 * 1000));
    const QString onPhone = m_phones.hostPath(m_slow, QStringLiteral("/sdcard/slow.bin"));
    QProcess push;
    push.setProcessEnvironment(m_phones.environment());
    push.start(m_phones.adbPath(), {QStringLiteral("-s"), m_slow, QStringLiteral("push"), source, QStringLiteral("/sdcard/slow.bin")});
    QVERIFY(push.waitForStarted());
    // Waiting for the first bytes on the phone ensures adb is stopped mid-transfer, not before it
    // starts.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(onPhone).size() > 0, kPatienceMs);
    // The spy is attached before terminate, so the finished signal cannot be missed.
    QSignalSpy finished(&push, &QProcess::finished);
    push.terminate();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), kPatienceMs);
    // A process ended by a signal counts as a crash exit.
    QCOMPARE(push.exitStatus(), QProcess::CrashExit);
    // The phone must remove the partial file after its client vanishes, which may take a moment,
    // hence the polling.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(onPhone), kPatienceMs);
}

void PhoneEmulatorTest::smallMessages()
{
    // With 4 KiB messages every stream is cut into many pieces, each waiting for the host's
    // OKAY; a message above the limit would be dropped by adb and the command would hang.
    const AdbRun count = shell(m_smallMessages, QStringLiteral("seq 1 100000"));
    QCOMPARE(count.status, 0);
    const QStringList lines = nonEmptyLines(count.output);
    // All 100,000 lines must arrive, the last being "100000", so no piece was dropped.
    QCOMPARE(lines.size(), 100000);
    QCOMPARE(lines.last(), QStringLiteral("100000"));

    const QString source = m_local.filePath(QStringLiteral("pieces.bin"));
    // A file of just over 3,000,000 bytes goes out and back in 4 KiB pieces and must return
    // unchanged.
    QVERIFY(writePatternFile(source, 3 * 1000 * 1000 + 17));
    QCOMPARE(m_phones.adb({QStringLiteral("-s"), m_smallMessages, QStringLiteral("push"), source, QStringLiteral("/sdcard/pieces.bin")}).status, 0);
    QVERIFY(sameContents(source, m_phones.hostPath(m_smallMessages, QStringLiteral("/sdcard/pieces.bin"))));
    const QString back = m_local.filePath(QStringLiteral("pieces-back.bin"));
    QCOMPARE(m_phones.adb({QStringLiteral("-s"), m_smallMessages, QStringLiteral("pull"), QStringLiteral("/sdcard/pieces.bin"), back}).status, 0);
    QVERIFY(sameContents(source, back));
}

void PhoneEmulatorTest::stoppedPhoneComesBack()
{
    // A file written on the host before the stop shows whether the phone's folder survives a
    // restart.
    QVERIFY(writeFile(m_phones.hostPath(m_dropping, QStringLiteral("/sdcard/Download/kept.txt")), "kept"));
    m_phones.stopPhone(m_dropping);
    // The phone may linger in adb's list for a while, so the check repeats until its device line
    // is gone.
    QTRY_VERIFY_WITH_TIMEOUT(!m_phones.adb({QStringLiteral("devices")}).output.contains(m_dropping + QStringLiteral("\tdevice")), kPatienceMs);
    // A shell on the stopped phone fails with status 1.
    QCOMPARE(shell(m_dropping, QStringLiteral("true")).status, 1);

    QVERIFY2(m_phones.restartPhone(m_dropping), qPrintable(m_phones.errorString()));
    // After the restart, the file written before the stop is still there.
    const AdbRun run = shell(m_dropping, QStringLiteral("cat /sdcard/Download/kept.txt"));
    QCOMPARE(run.output, QStringLiteral("kept"));
    QCOMPARE(run.status, 0);
}

void PhoneEmulatorTest::userNamespacesSwitchedOff()
{
    // The test writes another process's id maps and a namespace limit, which needs root; other
    // users skip it.
    if (geteuid() != 0)
        QSKIP("switching user namespaces off for one process needs root");
    // A user namespace of the test's own in which "nobody" may create no further ones (its
    // limit is 0): the phone started there as nobody must say so in one line.
    int ready[2], mapped[2], errors[2];
    // ready tells the parent the child has unshared, mapped tells the child its maps are written,
    // and errors carries the emulator's stderr. Close-on-exec keeps the emulator from inheriting
    // any end but the stderr copy made by dup2.
    QVERIFY(pipe2(ready, O_CLOEXEC) == 0 && pipe2(mapped, O_CLOEXEC) == 0 && pipe2(errors, O_CLOEXEC) == 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        char byte = 0;
        // The parent, root outside the namespace, writes the maps so that both 0 and 65534 exist
        // inside; the child waits for that before going on.
        if (unshare(CLONE_NEWUSER) != 0 || write(ready[1], "u", 1) != 1 || read(mapped[0], &byte, 1) != 1)
            _exit(101);
        // As root of its new namespace, the child may set that namespace's limit, and 0 forbids
        // any further user namespace within it.
        const int limit = open("/proc/sys/user/max_user_namespaces", O_WRONLY);
        if (limit < 0 || write(limit, "0", 1) != 1)
            _exit(102);
        close(limit);
        // Groups and group id are dropped before the user id, because once setresuid makes the
        // child nobody (65534) it could no longer change them.
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
            _exit(103);
        // The emulator's stderr becomes the pipe, so the parent sees exactly what it prints there.
        dup2(errors[1], STDERR_FILENO);
        execl(TESSARY_PHONE_EMULATOR, TESSARY_PHONE_EMULATOR, "--check", static_cast<char *>(nullptr));
        // Each failed step has its own exit code. _exit skips the exit handlers the forked copy
        // inherited from the parent.
        _exit(104);
    }
    // The parent closes the ends it does not use, so reading errors sees end of file once the
    // child has exited.
    close(ready[1]);
    close(mapped[0]);
    close(errors[1]);
    char byte = 0;
    QCOMPARE(read(ready[0], &byte, 1), ssize_t(1));
    for (const char *map : {"uid_map", "gid_map"}) {
        QFile file(QStringLiteral("/proc/%1/%2").arg(child).arg(QLatin1String(map)));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // Each map line maps one id inside to the same id outside, one id long: 0 and 65534.
        QVERIFY(file.write("0 0 1\n65534 65534 1\n") > 0);
    }
    QCOMPARE(write(mapped[1], "m", 1), ssize_t(1));
    QByteArray said;
    char buffer[4096];
    // stderr is read to end of file before waiting, so a full pipe cannot block the child.
    for (ssize_t n; (n = read(errors[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    for (int fd : {ready[0], mapped[1], errors[0]})
        close(fd);
    QVERIFY(WIFEXITED(status));
    // The emulator must exit with 1 and print one line: its prefix plus the advice
    // EmulatorPartsTest expects for a limit of 0.
    QCOMPARE(WEXITSTATUS(status), 1);
    const QStringList lines = nonEmptyLines(QString::fromLocal8Bit(said));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(QStringLiteral("phone-emulator: user namespaces are switched off (user.max_user_namespaces = 0)")),
             qPrintable(lines[0]));
    QVERIFY2(lines[0].contains(QStringLiteral("\"sudo sysctl -w user.max_user_namespaces=15000\"")), qPrintable(lines[0]));
}

// The macro builds main around a QCoreApplication and runs every slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(PhoneEmulatorTest)
#include "PhoneEmulatorTest.moc"
