// Holds the emulated phone to a real one: the same adb commands run against Debian's real
// device daemon (adbd 34, started by scripts/adbd-phone over a folder) and against the phone
// emulator, and what adb prints and returns must match. Where they differ by nature (the
// serial, the folders, how fast a copy went) both are put in the same words first; the
// differences that stay are listed in emulator/README.md. The real adbd runs only as root.

#include "Patience.h"
#include "PhoneFixture.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#ifndef TESSARY_SOURCE_DIR
#error "TESSARY_SOURCE_DIR must name the source folder"
#endif

namespace {

// 2020-05-01 12:00:00 UTC: a date both phones show alike.
constexpr time_t Dated = 1588334400;

// Asks the system for a free local port, then rejects 5037 and 5555–5585, the adb server's port
// and the range adb probes for local emulators. It makes up to 20 attempts and returns 0 when none
// succeeds.
int freePort()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, 0) && (probe.serverPort() < 5555 || probe.serverPort() > 5585)
            && probe.serverPort() != 5037)
            return probe.serverPort();
    }
    return 0;
}

// Creates the parent folders first, then sets the exact mode with chmod, so the process umask does
// not change it. For example, 0754 stays 0754.
bool writeFile(const QString &path, const QByteArray &bytes, int mode = 0644)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// A file that cannot be opened reads as empty, just like an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets both access and modification time to Dated. AT_SYMLINK_NOFOLLOW dates a link itself rather
// than its target, so links compare alike in treeOf and ls.
void setDated(const QString &path)
{
    const timespec times[2] = {{Dated, 0}, {Dated, 0}};
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// Every byte value, many times over, each mebibyte stamped with its index.
QByteArray binaryData(qsizetype size)
{
    // A linear congruential step whose top byte becomes each data byte gives the same bytes on
    // every run. Both phones therefore receive identical input.
    QByteArray data(size, Qt::Uninitialized);
    quint32 state = 0x9e3779b9;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        data[i] = char(state >> 24);
    }
    // The byte offset is written over the first 8 bytes of each 1 MiB block, at offsets 0, 1048576
    // and so on, so a misplaced block shows up as a mismatch. Data shorter than 8 bytes gets no
    // stamp.
    for (qsizetype at = 0; at + 8 <= size; at += 1 << 20)
        memcpy(data.data() + at, &at, sizeof at);
    return data;
}

// A folder as a comparable text: each entry's relative path, kind, size or link target,
// modification time and, with modes, mode.
QString treeOf(const QString &folder, bool modes = true)
{
    // Hidden and System include dotfiles and broken links, and each entry is read with lstat so a
    // link is described, not its target.
    QStringList lines;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        if (lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        QString what;
        // Only the last part of a link's target is kept, because QFile::symLinkTarget gives an
        // absolute path that differs between the two roots. A link to "a.txt" therefore reads
        // "link → a.txt".
        if (S_ISLNK(st.st_mode))
            what = QStringLiteral("link → ") + QFile::symLinkTarget(path).section(QLatin1Char('/'), -1);
        else if (S_ISDIR(st.st_mode))
            what = QStringLiteral("folder");
        else
            what = QStringLiteral("file %1 bytes").arg(st.st_size);
        // Folders show "-" instead of a time, since their times change as entries are added. A
        // file reads, for example, "sub/b.bin: file 70000 bytes, 1588334400, mode 0600".
        lines << QStringLiteral("%1: %2, %3%4")
                     .arg(path.mid(folder.size() + 1), what,
                          S_ISDIR(st.st_mode) ? QStringLiteral("-") : QString::number(st.st_mtime),
                          modes ? QStringLiteral(", mode %1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')) : QString());
    }
    // Sorting makes the text independent of the order in which the directory is iterated.
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

// The same modes on both phones before a pull: a push leaves different ones (see the README).
void setModes(const QString &folder)
{
    // NoSymLinks skips links, because chmod would follow them and change their targets. Folders
    // get 0750 and files 0640.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ::chmod(QFile::encodeName(path).constData(), it.fileInfo().isDir() ? 0750 : 0640);
    }
}

}

// Each test sets up the same files on the real adbd and on the emulated phone, runs the same adb
// command against both, and compares the outcome. initTestCase skips the whole class unless the
// process is root, the fetched adbd is present and the fixture is supported.
class ConformanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void deviceState();
    void shell_data();
    void shell();
    void execOutAndIn();
    void pushAndPullFile();
    void pushAndPullFolder();
    void transferErrors_data();
    void transferErrors();
    void fullStorage();
    void listings_data();
    void listings();

private:
    // One adb endpoint, with enough paths to seed files on the phone side and to check what a pull
    // left on this computer.
    struct Phone {
        QString name;
        QString serial;
        QString root;  // the folder that holds storage/emulated/0
        QString local; // this computer's folder for the phone's pulls
        // With no argument, gives the storage folder itself with a trailing slash.
        QString internal(const QString &path = {}) const { return root + QStringLiteral("/storage/emulated/0/") + path; }
    };
    bool startRealPhone(QString &error);
    AdbRun adb(const Phone &phone, const QStringList &arguments, const QByteArray &input = {},
               const QString &program = {}) const;
    // The same words for what differs by nature: serial, folders, speed.
    static QString comparable(const Phone &phone, QString text);
    // Runs the command on both phones (LOCAL: each phone's own folder on this computer) and
    // compares output, errors and exit status.
    void compareOnBoth(const QStringList &arguments, const QByteArray &input = {});
    // The phone with the small storage is left out, so it is used only by fullStorage and
    // initTestCase.
    QList<Phone *> phones() { return {&m_real, &m_emulated}; }
    // The system's adb and, when fetched, adb 34 (as a client of the same server).
    QStringList m_programs;

    // Runs the adb server and the emulated phones, and serves as the default adb client.
    PhoneFixture m_phones;
    // Holds the real phone's root, each phone's local folder, and the files to push.
    QTemporaryDir m_dir;
    QProcess m_adbd;
    // The tmpfs mount point. It stays empty until startRealPhone sets it, and cleanupTestCase
    // unmounts only when it is set.
    QString m_smallStorage;
    Phone m_real;
    Phone m_emulated;
    Phone m_emulatedSmall;
};

bool ConformanceTest::startRealPhone(QString &error)
{
    const QString source = QStringLiteral(TESSARY_SOURCE_DIR);
    m_real.root = m_dir.filePath(QStringLiteral("real"));
    // A storage that fills up, as a tmpfs of 8 MiB: adbd-phone binds the folders with what
    // is mounted in them.
    m_smallStorage = m_real.internal(QStringLiteral("Small"));
    // Small is mounted before adbd-phone starts, so the real phone sees the 8 MiB limit there.
    QDir().mkpath(m_smallStorage);
    if (mount("tmpfs", QFile::encodeName(m_smallStorage).constData(), "tmpfs", 0, "size=8m,mode=0775") != 0) {
        error = QStringLiteral("cannot mount a small storage: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    const int port = freePort();
    m_adbd.setProcessChannelMode(QProcess::MergedChannels);
    // The kernel kills adbd-phone if this test process dies, so no daemon is left running.
    m_adbd.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_adbd.start(source + QStringLiteral("/scripts/adbd-phone"), {m_real.root, QString::number(port)});
    if (!m_adbd.waitForStarted()) {
        error = m_adbd.errorString();
        return false;
    }
    m_real.serial = QStringLiteral("127.0.0.1:%1").arg(port);
    QDeadlineTimer deadline(kPatienceMs);
    // Retries every 200 ms until adb reports the device ready, adbd-phone exits, or patience runs
    // out. A connect alone is not enough, because the state must also read "device".
    while (!deadline.hasExpired() && m_adbd.state() == QProcess::Running) {
        const AdbRun connect = m_phones.adb({QStringLiteral("connect"), m_real.serial});
        if (connect.output.startsWith(QStringLiteral("connected to"))
            || connect.output.startsWith(QStringLiteral("already connected"))) {
            const AdbRun state = m_phones.adb({QStringLiteral("-s"), m_real.serial, QStringLiteral("get-state")});
            if (state.output.trimmed() == QLatin1String("device"))
                return true;
        }
        QTest::qWait(200);
    }
    error = QStringLiteral("the real adbd did not come up: %1").arg(QString::fromLocal8Bit(m_adbd.readAll()));
    return false;
}

void ConformanceTest::initTestCase()
{
    if (geteuid() != 0)
        QSKIP("the real adbd runs only as root: nothing to hold the emulated phone to");
    // The real adbd is looked for under the source folder's build-adb/34.
    const QString adbd = QStringLiteral(TESSARY_SOURCE_DIR "/build-adb/34/adbd");
    if (!QFileInfo(adbd).isExecutable())
        QSKIP(qPrintable(QStringLiteral("Debian's adbd 34 is not here (%1): scripts/fetch-adb34 fetches it").arg(adbd)));
    QString reason;
    if (!PhoneFixture::isSupported(&reason))
        QSKIP(qPrintable(reason));
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_phones.start(), qPrintable(m_phones.errorString()));
    // The system adb always runs. adb 34 is added only when it has been fetched, and compareOnBoth
    // then repeats each check with it.
    m_programs = {m_phones.adbPath()};
    if (const QString adb34 = QStringLiteral(TESSARY_SOURCE_DIR "/build-adb/34/adb"); QFileInfo(adb34).isExecutable())
        m_programs << adb34;

    QString error;
    QVERIFY2(startRealPhone(error), qPrintable(error));
    m_real.name = QStringLiteral("real adbd");

    m_emulated.name = QStringLiteral("emulated phone");
    m_emulated.serial = m_phones.addPhone();
    QVERIFY2(!m_emulated.serial.isEmpty(), qPrintable(m_phones.errorString()));
    m_emulated.root = m_phones.rootOf(m_emulated.serial);

    // The emulated counterpart of the real phone's 8 MiB tmpfs. Its Small folder is created so
    // that /sdcard/Small exists on both phones.
    PhoneOptions small;
    small.storageMb = 8;
    m_emulatedSmall.name = QStringLiteral("emulated phone with a full storage");
    m_emulatedSmall.serial = m_phones.addPhone(small);
    QVERIFY2(!m_emulatedSmall.serial.isEmpty(), qPrintable(m_phones.errorString()));
    m_emulatedSmall.root = m_phones.rootOf(m_emulatedSmall.serial);
    QCOMPARE(m_phones.adb({QStringLiteral("-s"), m_emulatedSmall.serial, QStringLiteral("shell"),
                           QStringLiteral("mkdir /sdcard/Small")}).status, 0);

    for (Phone *phone : {&m_real, &m_emulated, &m_emulatedSmall}) {
        // The object's address is used only to make each folder name unique among the three
        // phones.
        phone->local = m_dir.filePath(QStringLiteral("local-") + QString::number(quintptr(phone)));
        QVERIFY(QDir().mkpath(phone->local));
    }
}

void ConformanceTest::cleanupTestCase()
{
    // The device is disconnected from the adb server before adbd is killed.
    if (m_adbd.state() != QProcess::NotRunning) {
        m_phones.adb({QStringLiteral("disconnect"), m_real.serial});
        m_adbd.kill();
        m_adbd.waitForFinished(5000);
    }
    // MNT_DETACH unmounts even while something still holds the mount.
    if (!m_smallStorage.isEmpty())
        umount2(QFile::encodeName(m_smallStorage).constData(), MNT_DETACH);
}

// Prefixes -s SERIAL so that every command goes to the phone passed in. The fixture's adb, or no
// program at all, goes through PhoneFixture. Another program runs with the fixture's environment
// and writes its input at once.
AdbRun ConformanceTest::adb(const Phone &phone, const QStringList &arguments, const QByteArray &input,
                            const QString &program) const
{
    const QStringList all = QStringList{QStringLiteral("-s"), phone.serial} + arguments;
    if (program.isEmpty() || program == m_phones.adbPath())
        return m_phones.adb(all, kPatienceMs, input);
    QProcess process;
    process.setProcessEnvironment(m_phones.environment());
    process.start(program, all);
    process.write(input);
    process.closeWriteChannel();
    AdbRun run;
    // On timeout the process is killed and a default AdbRun is returned, with no output.
    if (!process.waitForFinished(kPatienceMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash reports status -1, so it cannot match a real exit code.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.data = process.readAllStandardOutput();
    run.output = QString::fromUtf8(run.data);
    run.error = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Replaces a transfer summary such as "12.3 MB/s (200000 bytes in 0.015s)" with "RATE (BYTES in
// TIME)". It also replaces the phone's own serial and local folder, so the two phones' texts can
// be compared word for word.
QString ConformanceTest::comparable(const Phone &phone, QString text)
{
    // A failed copy's byte count is how far it came before the storage filled.
    static const QRegularExpression rate(QStringLiteral("\\d+(\\.\\d+)? [kMG]?B/s \\(\\d+ bytes in \\d+\\.\\d+s\\)"));
    text.replace(rate, QStringLiteral("RATE (BYTES in TIME)"));
    text.replace(phone.serial, QStringLiteral("SERIAL"));
    text.replace(phone.local, QStringLiteral("LOCAL"));
    return text;
}

void ConformanceTest::compareOnBoth(const QStringList &arguments, const QByteArray &input)
{
    // For each adb program, "LOCAL" in the arguments becomes each phone's own local folder. The
    // real phone runs first, then the emulated one, and the loop checks output, errors and status.
    for (const QString &program : std::as_const(m_programs)) {
        const AdbRun real =
            adb(m_real, QStringList(arguments).replaceInStrings(QStringLiteral("LOCAL"), m_real.local), input, program);
        const AdbRun emulated =
            adb(m_emulated, QStringList(arguments).replaceInStrings(QStringLiteral("LOCAL"), m_emulated.local), input, program);
        const QString command = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        QVERIFY2(comparable(m_real, real.output) == comparable(m_emulated, emulated.output),
                 qPrintable(QStringLiteral("%1\nreal:     %2\nemulated: %3").arg(command, real.output, emulated.output)));
        QVERIFY2(comparable(m_real, real.error) == comparable(m_emulated, emulated.error),
                 qPrintable(QStringLiteral("%1\nreal:     %2\nemulated: %3").arg(command, real.error, emulated.error)));
        QVERIFY2(real.status == emulated.status,
                 qPrintable(QStringLiteral("%1: status %2 (real), %3 (emulated)").arg(command).arg(real.status).arg(emulated.status)));
    }
}

void ConformanceTest::deviceState()
{
    const AdbRun devices = m_phones.adb({QStringLiteral("devices"), QStringLiteral("-l")});
    QCOMPARE(devices.status, 0);
    const auto stateOf = [&](const Phone &phone) {
        for (const QString &line : devices.output.split(QLatin1Char('\n'))) {
            if (line.startsWith(phone.serial + QLatin1Char(' ')))
                return line.simplified().section(QLatin1Char(' '), 1, 1);
        }
        return QString();
    };
    QCOMPARE(stateOf(m_emulated), QStringLiteral("device"));
    QCOMPARE(stateOf(m_real), QStringLiteral("device"));
    compareOnBoth({QStringLiteral("get-state")});
}

// Each row is a shell command and its standard input, covering exit codes, death by signal, binary
// and unterminated input, and error messages.
void ConformanceTest::shell_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("streams and exit code") << QStringLiteral("echo out; echo err >&2; exit 3") << QByteArray();
    QTest::newRow("exit 255") << QStringLiteral("exit 255") << QByteArray();
    QTest::newRow("killed") << QStringLiteral("kill -9 $$") << QByteArray();
    QTest::newRow("input") << QStringLiteral("cat") << QByteArray("line 1\nline 2\n");
    QTest::newRow("binary input") << QStringLiteral("wc -c") << binaryData(300000);
    QTest::newRow("input, no end of line") << QStringLiteral("cat; echo; echo done") << QByteArray("last");
    QTest::newRow("toybox error") << QStringLiteral("ls /sdcard/nope") << QByteArray();
    QTest::newRow("not a folder") << QStringLiteral("touch /sdcard/Alarms/f; ls /sdcard/Alarms/f/; rm /sdcard/Alarms/f")
                                  << QByteArray();
}

void ConformanceTest::shell()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, input);
    compareOnBoth({QStringLiteral("shell"), command}, input);
}

void ConformanceTest::execOutAndIn()
{
    // A 3 MiB file is read back through exec-out, and 40 MiB is sent through exec-in on each phone
    // with each adb program.
    const QByteArray blob = binaryData(3 << 20);
    const QByteArray input = binaryData(40 << 20);
    for (Phone *phone : phones())
        QVERIFY(writeFile(phone->internal(QStringLiteral("Download/blob.bin")), blob));
    for (const QString &program : std::as_const(m_programs)) {
        for (Phone *phone : phones()) {
            const QString which = phone->name + QStringLiteral(", ") + program;
            const AdbRun out =
                adb(*phone, {QStringLiteral("exec-out"), QStringLiteral("cat /sdcard/Download/blob.bin")}, {}, program);
            QCOMPARE(out.status, 0);
            QVERIFY2(out.data == blob, qPrintable(which));

            const AdbRun mixed =
                adb(*phone, {QStringLiteral("exec-out"), QStringLiteral("echo out; echo err >&2; exit 3")}, {}, program);
            // The command's exit code 3 is expected to come back as status 0, with stderr carried
            // in the same stream after stdout.
            QCOMPARE(mixed.status, 0);
            QCOMPARE(mixed.output, QStringLiteral("out\nerr\n"));

            // adb ends at the end of its input; the command on the phone may still be writing.
            const AdbRun in =
                adb(*phone, {QStringLiteral("exec-in"), QStringLiteral("cat > /sdcard/Download/in.bin")}, input, program);
            QCOMPARE(in.status, 0);
            const QString written = phone->internal(QStringLiteral("Download/in.bin"));
            // Waits until the file reaches the full input size before comparing its content.
            QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(written).size(), qint64(input.size()), kPatienceMs);
            QVERIFY2(readFile(written) == input, qPrintable(which));
            // The file is removed so the next program's exec-in starts without it.
            QFile::remove(written);
        }
    }
}

void ConformanceTest::pushAndPullFile()
{
    const QString source = m_dir.filePath(QStringLiteral("dated.sh"));
    QVERIFY(writeFile(source, binaryData(200000), 0754));
    setDated(source);
    // The pushed tree is compared without modes, since a push leaves different modes on the two
    // phones. Size and the Dated time must still match.
    compareOnBoth({QStringLiteral("push"), source, QStringLiteral("/sdcard/Pushed/dated.sh")});
    QCOMPARE(treeOf(m_emulated.internal(QStringLiteral("Pushed")), false),
             treeOf(m_real.internal(QStringLiteral("Pushed")), false));

    for (Phone *phone : phones()) {
        // Equal modes are set first so that pull -a, which keeps modes and times, can be compared
        // with modes included. The trailing slash in LOCAL/file/ needs that folder to exist
        // beforehand.
        setModes(phone->internal(QStringLiteral("Pushed")));
        QVERIFY(QDir().mkpath(phone->local + QStringLiteral("/file")));
    }
    compareOnBoth({QStringLiteral("pull"), QStringLiteral("-a"), QStringLiteral("/sdcard/Pushed/dated.sh"),
                   QStringLiteral("LOCAL/file/")});
    QCOMPARE(treeOf(m_emulated.local + QStringLiteral("/file")), treeOf(m_real.local + QStringLiteral("/file")));
}

void ConformanceTest::pushAndPullFolder()
{
    // The tree includes a name with a space and an apostrophe, a file with mode 0600, an empty
    // folder, and a relative link, all dated except the empty folder.
    const QString tree = m_dir.filePath(QStringLiteral("tree"));
    QVERIFY(writeFile(tree + QStringLiteral("/a.txt"), "a"));
    QVERIFY(writeFile(tree + QStringLiteral("/sub/b.bin"), binaryData(70000), 0600));
    QVERIFY(writeFile(tree + QStringLiteral("/sub/deeper/c it's.txt"), "c"));
    QVERIFY(QDir().mkpath(tree + QStringLiteral("/empty")));
    QVERIFY(QFile::link(QStringLiteral("a.txt"), tree + QStringLiteral("/link")));
    for (const QString &path : {QStringLiteral("/a.txt"), QStringLiteral("/sub/b.bin"), QStringLiteral("/sub/deeper/c it's.txt"),
                                QStringLiteral("/link")})
        setDated(tree + path);
    compareOnBoth({QStringLiteral("push"), tree, QStringLiteral("/sdcard/")});
    QCOMPARE(treeOf(m_emulated.internal(QStringLiteral("tree")), false), treeOf(m_real.internal(QStringLiteral("tree")), false));

    for (Phone *phone : phones()) {
        setModes(phone->internal(QStringLiteral("tree")));
        // An empty folder and a link out of its folder are added on each phone, so the pull also
        // handles entries that the push never made.
        QVERIFY(QDir().mkpath(phone->internal(QStringLiteral("tree/empty on phone"))));
        QVERIFY(QFile::link(QStringLiteral("../a.txt"), phone->internal(QStringLiteral("tree/sub/up"))));
    }
    compareOnBoth({QStringLiteral("pull"), QStringLiteral("-a"), QStringLiteral("/sdcard/tree"), QStringLiteral("LOCAL/")});
    QCOMPARE(treeOf(m_emulated.local + QStringLiteral("/tree")), treeOf(m_real.local + QStringLiteral("/tree")));
}

void ConformanceTest::transferErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Only the two phones' outputs, errors and statuses are compared, so each row states a case
    // and no expected result.
    QTest::newRow("pull of a missing file") << QStringList{QStringLiteral("pull"), QStringLiteral("/sdcard/nope"), QStringLiteral("LOCAL/nope")};
    QTest::newRow("pull of a missing folder's file")
        << QStringList{QStringLiteral("pull"), QStringLiteral("/sdcard/none/x.txt"), QStringLiteral("LOCAL/x.txt")};
    QTest::newRow("push under a file")
        << QStringList{QStringLiteral("push"), QStringLiteral("LOCAL/x.txt"), QStringLiteral("/sdcard/Download/hello.txt/x")};
    QTest::newRow("push of a missing file")
        << QStringList{QStringLiteral("push"), QStringLiteral("LOCAL/none"), QStringLiteral("/sdcard/Download/")};
    QTest::newRow("push into a new folder")
        << QStringList{QStringLiteral("push"), QStringLiteral("LOCAL/x.txt"), QStringLiteral("/sdcard/New/Deeper/x.txt")};
}

void ConformanceTest::transferErrors()
{
    QFETCH(QStringList, arguments);
    for (Phone *phone : phones()) {
        // Files are recreated for each row. hello.txt being a file is what makes "push under a
        // file" fail.
        QVERIFY(writeFile(phone->internal(QStringLiteral("Download/hello.txt")), "hello"));
        QVERIFY(writeFile(phone->local + QStringLiteral("/x.txt"), "x"));
    }
    compareOnBoth(arguments);
}

void ConformanceTest::fullStorage()
{
    const QString source = m_dir.filePath(QStringLiteral("toobig.bin"));
    // The 20 MiB file cannot fit in the 8 MiB storage. Output and status must match, but the error
    // stream is not compared here.
    QVERIFY(writeFile(source, binaryData(20 << 20)));
    const QStringList push{QStringLiteral("push"), source, QStringLiteral("/sdcard/Small/toobig.bin")};
    for (const QString &program : std::as_const(m_programs)) {
        const AdbRun real = adb(m_real, push, {}, program);
        const AdbRun emulated = adb(m_emulatedSmall, push, {}, program);
        QVERIFY2(comparable(m_emulatedSmall, emulated.output) == comparable(m_real, real.output),
                 qPrintable(QStringLiteral("%1\nreal:     %2\nemulated: %3").arg(program, real.output, emulated.output)));
        QCOMPARE(emulated.status, real.status);
        // Neither phone may keep a partial file after the failed push.
        QVERIFY(!QFileInfo::exists(m_real.internal(QStringLiteral("Small/toobig.bin"))));
        QVERIFY(!QFileInfo::exists(m_phones.hostPath(m_emulatedSmall.serial, QStringLiteral("/sdcard/Small/toobig.bin"))));
    }
}

void ConformanceTest::listings_data()
{
    // shapeOnly: the heading and the number of fields must match; sizes and the mount named are
    // each machine's.
    QTest::addColumn<QString>("command");
    // When false, output and error must match exactly.
    QTest::addColumn<bool>("shapeOnly");
    QTest::newRow("long listing") << QStringLiteral("ls -lALb /sdcard/Cmp/") << false;
    QTest::newRow("long listing of a file") << QStringLiteral("ls -lALb '/sdcard/Cmp/a b.txt'") << false;
    QTest::newRow("listing with links") << QStringLiteral("ls -lAb /sdcard/Cmp/") << false;
    QTest::newRow("stat") << QStringLiteral("stat -c '%A %s %F %Y %n' /sdcard/Cmp/* /sdcard/Cmp/.hidden") << false;
    QTest::newRow("stat of a missing file") << QStringLiteral("stat -c %s /sdcard/Cmp/none") << false;
    QTest::newRow("volumes") << QStringLiteral("ls -1 /storage/ /storage/self/") << false;
    QTest::newRow("free space") << QStringLiteral("df -k /storage/emulated/0") << true;
    QTest::newRow("free space, human") << QStringLiteral("df -h /sdcard/") << true;
}

// Cmp is rebuilt for each row with awkward names: a space, a tab, a dotfile, non-ASCII, a folder,
// a link and a broken link. Every entry carries the Dated time so listings print the same dates.
void ConformanceTest::listings()
{
    QFETCH(QString, command);
    QFETCH(bool, shapeOnly);
    for (Phone *phone : phones()) {
        const QString folder = phone->internal(QStringLiteral("Cmp"));
        QDir(folder).removeRecursively();
        QVERIFY(writeFile(folder + QStringLiteral("/a b.txt"), "13 bytes here", 0640));
        QVERIFY(writeFile(folder + QStringLiteral("/tab\there"), "t"));
        QVERIFY(writeFile(folder + QStringLiteral("/.hidden"), ""));
        QVERIFY(writeFile(folder + QStringLiteral("/Ünï 日本.jpg"), binaryData(5000)));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/Sub Folder")));
        QVERIFY(QFile::link(QStringLiteral("a b.txt"), folder + QStringLiteral("/link")));
        QVERIFY(QFile::link(QStringLiteral("gone"), folder + QStringLiteral("/broken")));
        for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            setDated(folder + QLatin1Char('/') + name);
    }
    const AdbRun real = adb(m_real, {QStringLiteral("shell"), command});
    const AdbRun emulated = adb(m_emulated, {QStringLiteral("shell"), command});
    QCOMPARE(emulated.status, real.status);
    if (!shapeOnly) {
        QCOMPARE(emulated.output, real.output);
        QCOMPARE(emulated.error, real.error);
        return;
    }
    // Keeps the first line, the heading, whole, and reduces each later line to its field count.
    // For example, "tmpfs 8192 12 8180 1% /storage/emulated/0" becomes "6 fields". Errors are not
    // compared in this case.
    const auto shape = [](const QString &text) {
        QStringList fields;
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList parts = line.simplified().split(QLatin1Char(' '));
            fields << (fields.isEmpty() ? line.simplified() : QStringLiteral("%1 fields").arg(parts.size()));
        }
        return fields;
    };
    QCOMPARE(shape(emulated.output), shape(real.output));
}

QTEST_GUILESS_MAIN(ConformanceTest)
#include "ConformanceTest.moc"
