// The process runner: streaming, cancellation, statuses, lookup, terminal mode.
#include "RunnerTest.h"
#include "Patience.h"
#include "Await.h"

#include "StandIn.h"
#include "bridge/ADB.h"
#include "bridge/OwnershipRule.h"
#include "bridge/PipeReader.h"
#include "bridge/ProcessIoFile.h"
#include "bridge/TerminalReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtConcurrent>

#include <csignal>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Blocks in await until the run resolves. By default it uses pipes, with no cancel token and no
// chunk callback.
ProcessResult runNow(const QStringList &args, CancelTokenPtr token = {},
                     std::function<void(const QString &)> onChunk = {}, RunMode mode = RunMode::Pipes)
{
    return await(ADB::shared().run(args, std::move(token), std::move(onChunk), mode));
}

// Builds one number per line, from and to included, e.g. sequence(1, 3) is "1\n2\n3\n".
QByteArray sequence(qint64 from, qint64 to)
{
    QByteArray bytes;
    for (qint64 n = from; n <= to; ++n)
        bytes += QByteArray::number(n) + '\n';
    return bytes;
}

// A raw pseudo-terminal: the master's descriptor, and the other side's in `slave`.
int openTerminal(int *slave)
{
    // posix_openpt, grantpt, unlockpt and ptsname_r must all succeed before the other side can be
    // opened by its name. Any failure returns -1 and leaves *slave untouched.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0)
        return -1;
    *slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // cfmakeraw turns off echo and line-ending translation, so bytes written to the slave arrive
    // at the master unchanged.
    termios attributes {};
    ::tcgetattr(*slave, &attributes);
    ::cfmakeraw(&attributes);
    ::tcsetattr(*slave, TCSANOW, &attributes);
    return master;
}

// Writes `bytes` in pieces of 100 bytes, as a child prints its lines, with a short pause
// after every `pauseEvery` bytes (0: none).
void writeInPieces(int fd, const QByteArray &bytes, qsizetype pauseEvery)
{
    // Writes each piece of at most 100 bytes completely. A short write, or one that returns 0 or
    // -1, is simply tried again.
    for (qsizetype at = 0; at < bytes.size(); at += 100) {
        const QByteArray piece = bytes.mid(at, 100);
        qsizetype written = 0;
        while (written < piece.size()) {
            const ssize_t n = ::write(fd, piece.constData() + written, size_t(piece.size() - written));
            if (n > 0)
                written += n;
        }
        // at grows by 100, so a pause happens only at offsets that are multiples of both 100 and
        // pauseEvery. With 200000, that is 0, 200000, 400000 and so on.
        if (pauseEvery > 0 && at % pauseEvery == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Writes a shell script with the given body and makes it runnable by its owner only. The returned
// path can then be given to setCandidatesForTesting.
QString writeScript(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}

void RunnerTest::eventLoopRunsWhileChildRuns()
{
    StandIn standIn;
    // The child sleeps a second before it prints. The 50 ms timer must still tick in that time, so
    // awaiting the run cannot block the event loop.
    standIn.script({StandIn::rule({}, {StandIn::sleepMs(1000), StandIn::out(QStringLiteral("done"))})});
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    const ProcessResult result = runNow({QStringLiteral("x")});
    QCOMPARE(result.output, QStringLiteral("done"));
    QVERIFY(ticks > 0);
}

void RunnerTest::argumentVectorReachesChildUnchanged()
{
    StandIn standIn;
    // Holds spaces, quote escapes, shell characters, an empty argument, and a newline with
    // non-ASCII text. StandIn must record exactly this vector, so nothing may be split, requoted
    // or dropped on the way.
    const QStringList args{QStringLiteral("-s"), QStringLiteral("serial 1"), QStringLiteral("shell"),
                           QStringLiteral("ls -lAL '/it'\\''s $HOME/*;`x`/'"), QString(), QStringLiteral("é\nü")};
    runNow(args);
    QCOMPARE(standIn.calls(), QList<QStringList>{args});
}

void RunnerTest::largeInterleavedStreamsStayComplete()
{
    StandIn standIn;
    // 2,700,000 numbers in 30 blocks of 90,000. Each block goes first to stdout, then to stderr,
    // so both pipes must be read while the child writes.
    constexpr qint64 total = 2'700'000; // about 20 MB of lines per stream
    constexpr qint64 blocks = 30;
    QJsonArray steps;
    for (qint64 b = 0; b < blocks; ++b) {
        // Block b covers b*90000+1 to (b+1)*90000. For example, block 0 is 1 to 90000, and block
        // 29 ends at 2700000.
        const qint64 from = b * total / blocks + 1;
        const qint64 to = (b + 1) * total / blocks;
        steps.append(QJsonObject{{QStringLiteral("outSeq"), QJsonArray{from, to}}});
        steps.append(QJsonObject{{QStringLiteral("errSeq"), QJsonArray{from, to}}});
    }
    standIn.script({StandIn::rule({}, steps)});
    const QByteArray expected = sequence(1, total);
    QVERIFY(expected.size() > 20'000'000);
    const ProcessResult result = runNow({QStringLiteral("x")});
    // Without a callback, data and output hold all of stdout, and error holds all of stderr.
    QCOMPARE(result.data.size(), expected.size());
    QVERIFY(result.data == expected);
    QVERIFY(result.output == QString::fromLatin1(expected));
    QVERIFY(result.error == QString::fromLatin1(expected));

    // Taken as it arrives, every chunk of both streams is passed on; standard output is then
    // kept only in its last lines, standard error whole.
    qint64 chunkChars = 0;
    const ProcessResult streamed =
        runNow({QStringLiteral("x")}, {}, [&](const QString &text) { chunkChars += text.size(); });
    // Every chunk of both streams reaches the callback. The text is ASCII, so the total character
    // count is twice the byte length.
    QCOMPARE(chunkChars, 2 * expected.size());
    // With a callback, data keeps only a tail of stdout. That tail must be the exact end of the
    // expected bytes.
    QVERIFY(streamed.data.size() < expected.size() && expected.endsWith(streamed.data));
    QVERIFY(streamed.error == QString::fromLatin1(expected));
}

void RunnerTest::splitCharacterIsKeptButNotPassedOn()
{
    StandIn standIn;
    // é is two bytes in UTF-8. The first byte arrives alone, 500 ms before the second, so a read
    // boundary falls inside the character.
    const QByteArray e = QStringLiteral("é").toUtf8();
    standIn.script({StandIn::rule({}, {StandIn::out(QStringLiteral("ab")), StandIn::sleepMs(500),
                                       StandIn::outBytes(e.left(1)), StandIn::sleepMs(500),
                                       StandIn::outBytes(e.mid(1) + "x")})});
    QStringList chunks;
    const ProcessResult result = runNow({QStringLiteral("x")}, {}, [&](const QString &text) { chunks << text; });
    QCOMPARE(result.output, QStringLiteral("abéx"));
    QCOMPARE(result.data, QByteArray("ab") + e + "x");
    // No chunk may carry a replacement character for the split byte, and the trailing x must not
    // show in any chunk. The result still holds the full text.
    for (const QString &chunk : std::as_const(chunks)) {
        QVERIFY2(!chunk.contains(QChar::ReplacementCharacter), qPrintable(chunk));
        QVERIFY2(!chunk.contains(QLatin1Char('x')), qPrintable(chunk));
    }
}

void RunnerTest::invalidBytesAreRepairedInText()
{
    StandIn standIn;
    // 0xff is not valid UTF-8. The text gets U+FFFD in its place while data keeps the raw byte,
    // and no chunk is expected for this output.
    standIn.script({StandIn::rule({}, {StandIn::outBytes(QByteArray("a\xff" "b", 3))})});
    QStringList chunks;
    const ProcessResult result = runNow({QStringLiteral("x")}, {}, [&](const QString &text) { chunks << text; });
    QCOMPARE(result.output, QStringLiteral("a\uFFFDb"));
    QCOMPARE(result.data, QByteArray("a\xff" "b", 3));
    QVERIFY(chunks.isEmpty());
}

void RunnerTest::cancelledTokenEndsChild()
{
    StandIn standIn;
    standIn.script({StandIn::rule({}, {StandIn::out(QStringLiteral("started")), StandIn::sleepMs(30000)})});
    auto token = std::make_shared<CancelToken>();
    // The token is cancelled before the run begins. The result must still be status 15, the same
    // status a cancel during the run gives.
    token->cancel();
    const ProcessResult result = runNow({QStringLiteral("x")}, token);
    QCOMPARE(result.status, 15);
    QVERIFY(token->isCancelled());
}

void RunnerTest::cancelDuringRunEndsChild()
{
    StandIn standIn;
    standIn.script({StandIn::rule({}, {StandIn::out(QStringLiteral("started\n")), StandIn::sleepMs(30000)})});
    auto token = std::make_shared<CancelToken>();
    // Cancel once the child has shown it runs, from another thread as the transfer list may.
    const ProcessResult result = runNow({QStringLiteral("x")}, token, [token](const QString &) {
        // The cancel happens on a pool thread, started once the first chunk arrives. The runner
        // must notice it without the main thread calling cancel.
        QThreadPool::globalInstance()->start([token] { token->cancel(); });
    });
    QCOMPARE(result.status, 15);
    // Output is exactly what the child wrote before the cancel.
    QCOMPARE(result.output, QStringLiteral("started\n"));
    QVERIFY(token->isCancelled());
    token->cancel(); // repeated, after the child is gone: harmless
}

void RunnerTest::statusAndSignal_data()
{
    QTest::addColumn<int>("exit");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("status");
    // An exit code becomes the status, and so does a signal's number: 9 gives 9, 6 gives 6. A
    // non-zero status with empty output is returned, not thrown.
    QTest::newRow("success") << 0 << 0 << 0;
    QTest::newRow("non-zero with empty output is returned") << 3 << 0 << 3;
    QTest::newRow("killed") << 0 << 9 << 9;
    QTest::newRow("aborted") << 0 << 6 << 6;
}

void RunnerTest::statusAndSignal()
{
    QFETCH(int, exit);
    QFETCH(int, signal);
    QFETCH(int, status);
    StandIn standIn;
    standIn.script({StandIn::rule({}, {}, exit, signal)});
    const ProcessResult result = runNow({QStringLiteral("x")});
    QCOMPARE(result.status, status);
    QVERIFY(result.output.isEmpty());
    QVERIFY(result.error.isEmpty());
}

void RunnerTest::missingAdbFailsEveryRun()
{
    // Neither candidate exists, so executable() is empty. run must then throw ADBError, flagged as
    // not found, with the same text from message() and what().
    ADB::shared().setCandidatesForTesting({QStringLiteral("/nonexistent/adb"), QStringLiteral("/nonexistent/other")});
    QVERIFY(!ADB::shared().executable());
    try {
        runNow({QStringLiteral("devices")});
        QFAIL("run did not throw");
    } catch (const ADBError &error) {
        QVERIFY(error.isNotFound());
        QCOMPARE(error.message(), QStringLiteral("adb was not found."));
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("adb was not found."));
    }
}

void RunnerTest::startErrorIsPassedOn()
{
    QTemporaryDir dir;
    // Executable bit, but nothing the system can run.
    const QString path = dir.filePath(QStringLiteral("adb"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // The file exists and is executable, so lookup accepts it, but it cannot be started. The test
    // expects ProcessStartError here, never ADBError.
    file.write(QByteArray("\x7f" "ELF garbage", 12));
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    ADB::shared().setCandidatesForTesting({path});
    QCOMPARE(ADB::shared().executable(), std::optional<QString>(path));
    try {
        runNow({QStringLiteral("devices")});
        QFAIL("run did not throw");
    } catch (const ADBError &) {
        QFAIL("a start error must not become an ADBError");
    } catch (const ProcessStartError &error) {
        QVERIFY(!error.message().isEmpty());
    }
}

void RunnerTest::lookupTakesFirstExecutableCandidate()
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    QFile file(plain);
    file.open(QIODevice::WriteOnly);
    file.close();
    const QString own = writeScript(dir, QStringLiteral("own"), "true\n");
    const QString other = writeScript(dir, QStringLiteral("other"), "true\n");
    // In order: a missing path, a file without the execute bit, a folder, then two scripts. own is
    // the first candidate that qualifies, and other is never reached.
    ADB::shared().setCandidatesForTesting({dir.filePath(QStringLiteral("missing")), plain, dir.path(), own, other});
    QCOMPARE(ADB::shared().executable(), std::optional<QString>(own));
    // Found once: removing it later is not noticed.
    QFile::remove(own);
    // The lookup result is kept from the first call, so the same path is still returned after the
    // file is gone.
    QCOMPARE(ADB::shared().executable(), std::optional<QString>(own));
}

void RunnerTest::lookupIsOnceAcrossThreads()
{
    StandIn standIn;
    QList<QFuture<std::optional<QString>>> lookups;
    // Eight threads ask at the same time. Each must get the same path that StandIn::path()
    // reports.
    for (int i = 0; i < 8; ++i)
        lookups << QtConcurrent::run([] { return ADB::shared().executable(); });
    for (auto &lookup : lookups)
        QCOMPARE(lookup.result(), std::optional<QString>(StandIn::path()));
}

void RunnerTest::defaultCandidatesNeverUsePath()
{
    // Both SDK variables are cleared only around defaultCandidates and put back right after, so
    // later tests see their values again.
    const QByteArray home = qgetenv("ANDROID_HOME");
    const QByteArray sdkRoot = qgetenv("ANDROID_SDK_ROOT");
    qunsetenv("ANDROID_HOME");
    qunsetenv("ANDROID_SDK_ROOT");
    const QStringList candidates = ADB::defaultCandidates();
    qputenv("ANDROID_HOME", home);
    qputenv("ANDROID_SDK_ROOT", sdkRoot);
    const QString homeFolder = QDir::homePath();
    const QStringList tail{QDir::currentPath() + QStringLiteral("/vendor/platform-tools/adb"),
                           QStringLiteral("/opt/homebrew/bin/adb"),
                           QStringLiteral("/usr/local/bin/adb"),
                           homeFolder + QStringLiteral("/Library/Android/sdk/platform-tools/adb"),
                           homeFolder + QStringLiteral("/Android/Sdk/platform-tools/adb"),
                           QStringLiteral("/usr/bin/adb")};
    // The list must be the fixed tail, at most preceded by one extra entry. The candidates come
    // only from fixed places and these variables, never from PATH.
    QVERIFY(candidates.size() == tail.size() || candidates.size() == tail.size() + 1);
    QCOMPARE(candidates.mid(candidates.size() - tail.size()), tail);
    if (candidates.size() > tail.size())
        QVERIFY(candidates.first().endsWith(QLatin1String("/share/tessary/adb")));
}

void RunnerTest::sdkCandidatesComeBeforeTheSystemAdb_data()
{
    QTest::addColumn<QString>("androidHome");
    QTest::addColumn<QString>("sdkRoot");
    QTest::addColumn<QStringList>("sdkAdbs"); // between ~/Library/… and ~/Android/Sdk/…
    // A trailing slash, as in /srv/sdk/, still gives /srv/sdk/platform-tools/adb. The same folder
    // twice gives one entry. An empty value adds nothing, and neither does a relative value like
    // sdk.
    QTest::newRow("both") << "/opt/sdk" << "/srv/sdk/"
                          << QStringList{"/opt/sdk/platform-tools/adb", "/srv/sdk/platform-tools/adb"};
    QTest::newRow("one") << "" << "/srv/sdk" << QStringList{"/srv/sdk/platform-tools/adb"};
    QTest::newRow("the same twice") << "/opt/sdk" << "/opt/sdk" << QStringList{"/opt/sdk/platform-tools/adb"};
    QTest::newRow("a relative path counts not") << "sdk" << "" << QStringList{};
}

void RunnerTest::sdkCandidatesComeBeforeTheSystemAdb()
{
    QFETCH(QString, androidHome);
    QFETCH(QString, sdkRoot);
    QFETCH(QStringList, sdkAdbs);
    const QByteArray savedHome = qgetenv("ANDROID_HOME");
    const QByteArray savedRoot = qgetenv("ANDROID_SDK_ROOT");
    // The variables are set for the single defaultCandidates call and restored at once.
    qputenv("ANDROID_HOME", androidHome.toUtf8());
    qputenv("ANDROID_SDK_ROOT", sdkRoot.toUtf8());
    const QStringList candidates = ADB::defaultCandidates();
    qputenv("ANDROID_HOME", savedHome);
    qputenv("ANDROID_SDK_ROOT", savedRoot);
    const QString home = QDir::homePath();
    const QStringList expected = QStringList{home + QStringLiteral("/Library/Android/sdk/platform-tools/adb")} + sdkAdbs
        + QStringList{home + QStringLiteral("/Android/Sdk/platform-tools/adb"), QStringLiteral("/usr/bin/adb")};
    // Only the tail is compared here. Entries before the ~/Library/... path are not checked.
    QCOMPARE(candidates.mid(candidates.size() - expected.size()), expected);
}

void RunnerTest::ownershipRule_data()
{
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<bool>("safe");
    // Rows for user 1000. The owner must be the user or root (0), with no group or other write
    // bit. The exception is a folder owned by root with the sticky bit: 01777 owned by 0 passes,
    // the same mode owned by 1001 fails. Links are judged by owner alone.
    const uint user = 1000;
    QTest::newRow("the user's file") << user << uint(S_IFREG | 0755) << true;
    QTest::newRow("root's folder") << 0u << uint(S_IFDIR | 0755) << true;
    QTest::newRow("another user's file") << 1001u << uint(S_IFREG | 0755) << false;
    QTest::newRow("another user's folder") << 1001u << uint(S_IFDIR | 0700) << false;
    QTest::newRow("a file its group may write") << user << uint(S_IFREG | 0775) << false;
    QTest::newRow("a folder anyone may write") << user << uint(S_IFDIR | 0777) << false;
    QTest::newRow("the temporary folder: root's, sticky") << 0u << uint(S_IFDIR | 01777) << true;
    QTest::newRow("another user's sticky folder") << 1001u << uint(S_IFDIR | 01777) << false;
    QTest::newRow("a sticky file anyone may write") << user << uint(S_IFREG | 01777) << false;
    QTest::newRow("the user's link") << user << uint(S_IFLNK | 0777) << true;
    QTest::newRow("another user's link") << 1001u << uint(S_IFLNK | 0777) << false;
}

void RunnerTest::ownershipRule()
{
    QFETCH(uint, owner);
    QFETCH(uint, mode);
    QFETCH(bool, safe);
    // The braced value gives path, owner and mode. 1000 is passed in as the current user's id.
    QCOMPARE(onlyUserOrRootCanChange({QStringLiteral("/x"), owner, mode}, 1000), safe);
}

void RunnerTest::workingFolderAdbOnlyWhenNoOtherCouldPutIt_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("used");
    QTest::newRow("the user's folders") << "plain" << true;
    QTest::newRow("a folder above it anyone may write") << "open folder" << false;
    QTest::newRow("inside a sticky folder anyone may write") << "sticky folder" << true;
    QTest::newRow("a program its group may write") << "open program" << false;
    QTest::newRow("a link to a program in the user's folders") << "link" << true;
    QTest::newRow("a link to a program in a folder anyone may write") << "link to open folder" << false;
    QTest::newRow("a folder on the way that is a link to one anyone may write") << "linked open folder" << false;
}

void RunnerTest::workingFolderAdbOnlyWhenNoOtherCouldPutIt()
{
    QFETCH(QString, layout);
    QFETCH(bool, used);
    // Runs chmod on the encoded path and returns true on success.
    const auto chmodOf = [](const QString &path, mode_t mode) {
        return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    };
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString work = dir.filePath(QStringLiteral("work"));
    const QString tools = work + QStringLiteral("/vendor/platform-tools");
    const QString candidate = tools + QStringLiteral("/adb");
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere + QStringLiteral("/platform-tools")));
    QVERIFY(QDir().mkpath(work + QStringLiteral("/vendor")));
    // "linked open folder" makes tools a link to elsewhere/platform-tools. "link" and "link to
    // open folder" make adb itself a link to elsewhere/adb.
    const bool linkedFolder = layout == QLatin1String("linked open folder");
    const bool linkedProgram = layout == QLatin1String("link") || layout == QLatin1String("link to open folder");
    if (linkedFolder)
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/platform-tools"), tools));
    else
        QVERIFY(QDir().mkpath(tools));
    const QString program = linkedProgram ? elsewhere + QStringLiteral("/adb") : candidate;
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\ntrue\n");
    file.close();
    // Set to 0755 first, so only the owner may write before a layout below opens something up.
    QVERIFY(chmodOf(program, 0755));
    if (linkedProgram)
        QVERIFY(QFile::link(program, candidate));
    // open folder makes work, a folder above the candidate, 0777. sticky folder makes the
    // temporary dir 01777, which must still allow use. open program makes the program 0775. The
    // linked layouts make elsewhere 0777, so the link's target lies under an open folder.
    if (layout == QLatin1String("open folder"))
        QVERIFY(chmodOf(work, 0777));
    if (layout == QLatin1String("sticky folder"))
        QVERIFY(chmodOf(dir.path(), 01777));
    if (layout == QLatin1String("open program"))
        QVERIFY(chmodOf(program, 0775));
    if (layout == QLatin1String("link to open folder") || linkedFolder)
        QVERIFY(chmodOf(elsewhere, 0777));

    // The second candidate never exists, so when the first is rejected, executable() is empty.
    ADB::shared().setCandidatesForTesting({candidate, QStringLiteral("/nonexistent/adb")});
    QCOMPARE(ADB::shared().executable(), used ? std::optional<QString>(candidate) : std::nullopt);
}

void RunnerTest::terminalModeGivesProgressLines()
{
    QTemporaryDir dir;
    // Each failed check exits with its own code: 2 if stdout is not a terminal, 3 if stdin is, 4
    // if stderr is, 5 if TERM is unset or dumb. Otherwise the script prints progress with carriage
    // returns and an erase-line escape, a final line, and a warning to stderr, then exits 7.
    const QString script = writeScript(dir, QStringLiteral("adb"),
        "[ -t 1 ] || { echo 'stdout is not a terminal'; exit 2; }\n"
        "[ -t 0 ] && { echo 'stdin is a terminal'; exit 3; }\n"
        "[ -t 2 ] && { echo 'stderr is a terminal'; exit 4; }\n"
        "[ -n \"$TERM\" ] && [ \"$TERM\" != dumb ] || { echo \"TERM=$TERM\"; exit 5; }\n"
        "printf '\\r[ 42%%] /sdcard/x\\033[K'\n"
        "sleep 0.2\n"
        "printf '\\r[100%%] /sdcard/x\\033[K'\n"
        "printf '\\nx: 1 file pushed.\\n'\n"
        "echo 'warning' >&2\n"
        "exit 7\n");
    ADB::shared().setCandidatesForTesting({script});
    const QByteArray savedTerm = qgetenv("TERM");
    // TERM is dumb in the parent, so the script's TERM check passes only if terminal mode gives
    // the child a TERM of its own.
    qputenv("TERM", "dumb");
    QStringList chunks;
    const ProcessResult result = runNow({QStringLiteral("push")}, {}, [&](const QString &text) { chunks << text; },
                                        RunMode::Terminal);
    qputenv("TERM", savedTerm);
    QCOMPARE(result.status, 7);
    // Output keeps the carriage returns but loses the escape sequences. Stderr stays separate, and
    // the exit status is passed on.
    QCOMPARE(result.output, QStringLiteral("\r[ 42%] /sdcard/x\r[100%] /sdcard/x\nx: 1 file pushed.\n"));
    QCOMPARE(result.error, QStringLiteral("warning\n"));
    const QString joined = chunks.join(QString());
    QVERIFY(joined.contains(QStringLiteral("[ 42%]")));
    QVERIFY(!joined.contains(QChar(0x1b)));
    // Picks the final real line rather than a progress line ending in a carriage return.
    QCOMPARE(ADB::lastMeaningfulLine(result.output), QStringLiteral("x: 1 file pushed."));
}

void RunnerTest::terminalModeCancels()
{
    QTemporaryDir dir;
    // exec replaces the shell with sleep, so the process the cancel ends is the one still holding
    // the terminal. The first chunk triggers the cancel.
    const QString script = writeScript(dir, QStringLiteral("adb"), "printf '[  0%%] /sdcard/x'\nexec sleep 30\n");
    ADB::shared().setCandidatesForTesting({script});
    auto token = std::make_shared<CancelToken>();
    const ProcessResult result = runNow({QStringLiteral("pull")}, token, [token](const QString &) { token->cancel(); },
                                        RunMode::Terminal);
    QCOMPARE(result.status, 15);
    // The progress text has no newline, yet it is kept whole in the output.
    QCOMPARE(result.output, QStringLiteral("[  0%] /sdcard/x"));
}

void RunnerTest::terminalReaderKeepsEveryByteInOrder()
{
    int slave = -1;
    const int master = openTerminal(&slave);
    QVERIFY(master >= 0 && slave >= 0);
    const QByteArray expected = sequence(1, 200000);
    QByteArray received;
    int endings = 0;
    bool endedAfterBytes = true;
    {
        TerminalReader reader(master);
        QObject::connect(&reader, &TerminalReader::received, [&](const QByteArray &bytes) {
            // Becomes false if any bytes arrive after ended has fired.
            endedAfterBytes = endings == 0;
            received += bytes;
        });
        QObject::connect(&reader, &TerminalReader::ended, [&] { ++endings; });
        // Written in small pieces from another thread, as a child prints its lines.
        std::thread writer([slave, &expected] {
            writeInPieces(slave, expected, 0);
            ::close(slave);
        });
        QTRY_COMPARE_WITH_TIMEOUT(endings, 1, 60000);
        // Joined before the reader goes out of scope, so no write is still running when it is
        // destroyed.
        writer.join();
    }
    ::close(master);
    QCOMPARE(received.size(), expected.size());
    QVERIFY(received == expected);
    QVERIFY(endedAfterBytes);
}

void RunnerTest::terminalReaderStopsWhileWaiting()
{
    int slave = -1;
    const int master = openTerminal(&slave);
    QVERIFY(master >= 0 && slave >= 0);
    QByteArray received;
    bool ended = false;
    {
        // The reader is destroyed at the end of this block while it waits, with the slave still
        // open.
        TerminalReader reader(master);
        QObject::connect(&reader, &TerminalReader::received, [&](const QByteArray &bytes) { received += bytes; });
        QObject::connect(&reader, &TerminalReader::ended, [&] { ended = true; });
        QCOMPARE(::write(slave, "early", 5), ssize_t(5));
        QTRY_COMPARE_WITH_TIMEOUT(received, QByteArray("early"), kPatienceMs);
        // The reader now waits for more, with the other side still open.
    }
    QCOMPARE(::write(slave, "late", 4), ssize_t(4));
    // Gives any queued signal a chance to arrive. None may come: neither the late bytes nor ended.
    QCoreApplication::processEvents();
    QCOMPARE(received, QByteArray("early"));
    QVERIFY(!ended);
    ::close(slave);
    ::close(master);
}

void RunnerTest::pipeReaderKeepsEveryByteInOrder()
{
    int ends[2];
    QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
    // Far beyond the part read at once, in pieces smaller than a read that skips the rest,
    // with a pause now and then: the reader rests between reads and must still take all.
    const QByteArray expected = sequence(1, 300000);
    // More than twenty times eagerBytes, so the reader passes through its resting phase many
    // times.
    QVERIFY(expected.size() > 20 * PipeReader::eagerBytes);
    QByteArray received;
    int endings = 0;
    bool endedAfterBytes = true;
    {
        PipeReader reader(ends[0]);
        QObject::connect(&reader, &PipeReader::received, [&](const QByteArray &bytes) {
            endedAfterBytes = endings == 0;
            received += bytes;
        });
        QObject::connect(&reader, &PipeReader::ended, [&] { ++endings; });
        std::thread writer([end = ends[1], &expected] {
            // Pauses every 200000 bytes, at offsets 0, 200000 and so on.
            writeInPieces(end, expected, 200000);
            ::close(end);
        });
        QTRY_COMPARE_WITH_TIMEOUT(endings, 1, kPatienceMs);
        writer.join();
    }
    QCOMPARE(received.size(), expected.size());
    QVERIFY(received == expected);
    QVERIFY(endedAfterBytes);
}

void RunnerTest::pipeReaderDrainTakesWhatIsThere()
{
    int ends[2];
    QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
    QByteArray received;
    int endings = 0;
    PipeReader reader(ends[0]);
    QObject::connect(&reader, &PipeReader::received, [&](const QByteArray &bytes) { received += bytes; });
    QObject::connect(&reader, &PipeReader::ended, [&] { ++endings; });
    // Enough to make the reader rest after small reads, then a small tail that may land
    // during a rest; the writer's end stays open, as when the child left a process behind.
    const QByteArray head(PipeReader::eagerBytes, 'h');
    QCOMPARE(::write(ends[1], head.constData(), size_t(head.size())), ssize_t(head.size()));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), head.size(), kPatienceMs);
    QCOMPARE(::write(ends[1], "tail", 4), ssize_t(4));
    // drain must take the tail without waiting, fire ended exactly once, and close the reading
    // end.
    reader.drain();
    QCOMPARE(received, head + "tail");
    QCOMPARE(endings, 1);
    // Nothing is read after the drain: the reading end is closed.
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    const ssize_t late = ::write(ends[1], "late", 4);
    const int error = errno;
    ::signal(SIGPIPE, previous);
    QCOMPARE(late, ssize_t(-1));
    QCOMPARE(error, EPIPE);
    ::close(ends[1]);
    // Closing the writing end later must not fire ended a second time.
    QCoreApplication::processEvents();
    QCOMPARE(endings, 1);
}

void RunnerTest::exitedChildIsNotWaitedForByWhatItLeftRunning()
{
    // adb may leave a process behind that inherited its output (a server it started); the run
    // ends with the child, with all the child wrote.
    QTemporaryDir dir;
    // sleep 300 runs in the background, inheriting the output. Its pid comes first, then 20000
    // numbers, so 20001 lines are expected.
    const QString script = writeScript(dir, QStringLiteral("adb"), "sleep 300 &\necho $!\nseq 1 20000\n");
    ADB::shared().setCandidatesForTesting({script});
    const ProcessResult result = runNow({QStringLiteral("devices")});
    const QStringList lines = result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 20001);
    QCOMPARE(lines.last(), QStringLiteral("20000"));
    const pid_t left = pid_t(lines.first().toInt());
    QVERIFY(left > 0);
    // Signal 0 only checks that the process is alive, which shows the run returned while it still
    // ran. SIGKILL then ends it.
    QCOMPARE(::kill(left, 0), 0);
    ::kill(left, SIGKILL);
}

void RunnerTest::startedGivesTheChildsProcessId()
{
    QTemporaryDir dir;
    // $$ is the shell's own pid. The sleep keeps the child alive while onStarted reads its
    // counters.
    const QString script = writeScript(dir, QStringLiteral("adb"), "echo $$\nsleep 0.2\n");
    ADB::shared().setCandidatesForTesting({script});
    QList<qint64> started;
    std::optional<ProcessIo> counters;
    // Receives the child's pid as soon as it starts. Reading the counters there must succeed.
    const std::function<void(qint64)> onStarted = [&](qint64 pid) {
        started << pid;
        counters = readProcessIo(pid);
    };
    const ProcessResult result = await(ADB::shared().run({QStringLiteral("push")}, {}, {}, RunMode::Pipes, onStarted));
    QCOMPARE(result.status, 0);
    // The shell prints its own process id: the child the runner started.
    QCOMPARE(started, QList<qint64>{result.output.trimmed().toLongLong()});
    QVERIFY(counters.has_value());
}

void RunnerTest::processCountersFollowWrites()
{
    // Process counters must be readable on this system, or the rest of the test means nothing.
    QVERIFY(processIoReadable());
    const std::optional<ProcessIo> before = readProcessIo(::getpid());
    QVERIFY(before.has_value());
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    QVERIFY(sink >= 0);
    // Three writes of 1 MiB each, so wchar must grow by at least 3145728.
    const QByteArray block(1 << 20, 'x');
    for (int i = 0; i < 3; ++i)
        QCOMPARE(::write(sink, block.constData(), block.size()), ssize_t(block.size()));
    ::close(sink);
    const std::optional<ProcessIo> after = readProcessIo(::getpid());
    QVERIFY(after.has_value());
    QVERIFY(after->wchar - before->wchar >= 3 * block.size());
    // Pid 0 must give no counters.
    QVERIFY(!readProcessIo(0).has_value());
}
