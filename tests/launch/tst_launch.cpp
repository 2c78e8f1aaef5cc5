// How Tessary is started: the APKs on its command line, the single-instance channel that
// hands a later start over to the running one, and the built tessary started as a process
// (its version, APKs installed on an emulated phone through the real adb, a running
// instance that keeps its channel while a self-test runs beside it, a terminated instance that
// ends the adb runs it started).
#include "PhoneFixture.h"
#include "TessaryRun.h"

#include "bridge/ADB.h"
#include "model/AppModel.h"
#include "ui/InstanceRequest.h"
#include "ui/LaunchArguments.h"
#include "ui/MainWindow.h"
#include "ui/OpenedApks.h"
#include "ui/Prompts.h"
#include "ui/SingleInstance.h"

#include <QDirIterator>
#include <QLocalSocket>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

#include <grp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Upper bound in milliseconds, two minutes, for the QTRY waits and waitForFinished calls below.
// The in-process socket tests use it, and so do the tests that start tessary, adb and the emulated
// phone.
constexpr int kWaitMs = 120000;

// Fails the running test if the file can't be opened or is written short. QVERIFY returns only
// from this helper, so the caller goes on after a failure.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// A package the emulated phone accepts (a zip's first bytes) that no other test installs.
QByteArray apkBytes(const QString &label)
{
    // The four zip signature bytes followed by the label. Different labels give different
    // contents, which installedPackages can then find among the phone's installed files.
    return QByteArray("PK\x03\x04", 4) + label.toUtf8();
}

// The process id of a running child of `parent` whose command line holds `word`; 0 when none.
qint64 childRunning(qint64 parent, const QByteArray &word)
{
    // Reads the space-separated child ids from the parent's main-thread entry in /proc. When the
    // file can't be opened, for example because the parent is gone, the lambda yields empty bytes
    // and the result is 0.
    const QStringList children = QString::fromLatin1(
        [&] {
            QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &child : children) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(child));
        // cmdline holds the arguments separated by NUL bytes, so `word` matches as a substring of
        // any argument. The first child that matches wins.
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(word))
            return child.toLongLong();
    }
    return 0;
}

// Whether the process runs (a process that has exited but is not yet reaped does not).
bool processRuns(qint64 pid)
{
    // A missing stat file means the process has been reaped. The command name in parentheses may
    // itself contain spaces or ')', so the state letter is read two bytes after the last ')'. For
    // "123 (adb) Z 1 ...", the text from there starts with 'Z', so the function returns false.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return !text.mid(text.lastIndexOf(')') + 2).startsWith('Z');
}

// Contents of every package installed on the phone.
QList<QByteArray> installedPackages(const PhoneFixture &fixture, const QString &serial)
{
    QList<QByteArray> packages;
    // hostPath maps the phone's /data/app to a host folder. Each base.apk at any depth below it is
    // read; files that can't be opened are skipped.
    QDirIterator it(fixture.hostPath(serial, QStringLiteral("/data/app")), {QStringLiteral("base.apk")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            packages << file.readAll();
    }
    return packages;
}

// An environment variable as it was, put back by restore().
struct SavedVariable
{
    // Keeps the pointer it was given, not a copy; init passes string literals, which live for the
    // whole run.
    const char *name;
    // nullopt means the variable was unset, which is kept apart from set-but-empty so restore can
    // unset it again.
    std::optional<QByteArray> value;

    explicit SavedVariable(const char *variable)
        : name(variable), value(qEnvironmentVariableIsSet(variable) ? std::optional(qgetenv(variable)) : std::nullopt)
    {
    }
    void restore() const
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
};

// Gives false both when there is no socket file and when a file exists but nobody accepts within
// one second.
bool answers(const QString &socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    return socket.waitForConnected(1000);
}

// handOver blocks until the running instance has read the request, so it runs beside the
// event loop that serves it.
class HandOver
{
public:
    // The thread starts in the constructor. m_result and m_done are declared before m_thread, so
    // they exist before the thread writes them; moving m_thread above them would break that.
    HandOver(const QString &path, const QStringList &apks)
        : m_thread([this, path, apks] { m_result = SingleInstance(path).handOver(apks); m_done = true; })
    {
    }
    // Joining here makes leaving a HandOver's block wait for handOver to return. The tests first
    // poll done() with QTRY, which runs the main thread's event loop that serves the request.
    ~HandOver() { m_thread.join(); }
    bool done() const { return m_done; }
    bool result() const { return m_result; }

private:
    std::atomic<bool> m_result{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// A socket file that nobody listens on, as an instance that was killed leaves it.
bool leaveSocketBehind(const QString &path)
{
    // Binding creates the socket file, and closing without unlinking leaves it with no listener.
    // bind fails, and this returns false, when a file already exists at the path.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), name.size());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Writes a request to the socket as user `uid` from a child process, then waits until the
// other end closes. The child's exit status: 0 once closed, 2 when it could not connect.
pid_t requestAsUser(const QString &path, uid_t uid)
{
    // The encoded path and the request are prepared before fork, so the child only touches
    // finished buffers and raw system calls.
    const QByteArray name = QFile::encodeName(path);
    const QByteArray request = InstanceRequest::encode({});
    // The parent gets the child's id, or -1 when fork fails; the caller checks child > 0.
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // Exits with 3 when the privileges can't be dropped. Groups and group id are changed before
    // the user id, because after setuid the process can no longer change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
        ::_exit(3);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), name.size());
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        ::_exit(2);
    // A failed write also exits with 0, the same status as a connection the other end closed.
    if (::write(fd, request.constData(), request.size()) < 0)
        ::_exit(0);
    char byte;
    // Reads until end of file or error, so the child exits only once the server has closed the
    // connection. A server that keeps it open keeps the test's waitpid loop waiting until the
    // timeout.
    while (::read(fd, &byte, 1) > 0) {
    }
    ::_exit(0);
}

} // namespace

// init gives each test its own HOME and runtime folders. Tests that start tessary also start a
// PhoneFixture. cleanup stops every started process before the fixture and the folders go away,
// then puts the changed environment variables back.
class LaunchTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void apksOnTheCommandLine_data();
    void apksOnTheCommandLine();
    void requestKeepsEveryName_data();
    void requestKeepsEveryName();
    void strangeLinesAreNoRequest_data();
    void strangeLinesAreNoRequest();

    void socketIsInThePrivateRuntimeFolder();
    void handOverCarriesTheApks();
    void listenNeverTakesALiveInstancesSocket();
    void listenReplacesASocketLeftBehind();
    void requestsOfAnotherUserAreRefused();

    void openedApksWithoutAPhoneAreRefusedInTheWindow();

    void versionIsPrintedWithoutADisplay();
    void apkOnTheCommandLineIsInstalled();
    void runningInstanceInstallsTheApksOfALaterStart();
    void runningInstanceKeepsItsChannelBesideATestRun_data();
    void runningInstanceKeepsItsChannelBesideATestRun();
    void terminatedInstanceEndsItsAdbRuns();

private:
    // A Tessary process with this test's private folders and adb server.
    std::unique_ptr<QProcess> startTessary(const QStringList &arguments,
                                           const QProcessEnvironment &extra = {});
    QProcessEnvironment environment() const;
    // Equals SingleInstance::defaultPath in a tessary started by startTessary, whose
    // XDG_RUNTIME_DIR points at m_runtime, as socketIsInThePrivateRuntimeFolder checks.
    QString socketPath() const { return m_runtime->filePath(QStringLiteral("tessary.socket")); }
    void startPhone();

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<PhoneFixture> m_fixture;
    QString m_serial;
    // Shared pointers let a test keep its own handle to a process it appended, while cleanup still
    // reaches every one; the unique_ptr from startTessary converts on append.
    QList<std::shared_ptr<QProcess>> m_processes;
    QList<SavedVariable> m_saved;
};

void LaunchTest::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid() && m_runtime->isValid());
    QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("Downloads")));
    // Saved before this process changes TMPDIR here, and HOME or XDG_RUNTIME_DIR in some tests;
    // cleanup restores all three.
    m_saved = {SavedVariable("XDG_RUNTIME_DIR"), SavedVariable("HOME"), SavedVariable("TMPDIR")};
    // Whatever this process makes in the temporary folder stays in the test's own.
    qputenv("TMPDIR", QFile::encodeName(m_home->path()));
}

void LaunchTest::cleanup()
{
    // Each still-running process gets SIGTERM and up to 20 s to finish, then SIGKILL and 5 s more.
    // This happens before the fixture and the folders the processes use are removed.
    for (const std::shared_ptr<QProcess> &process : std::as_const(m_processes)) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(20000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
    m_processes.clear();
    m_fixture.reset();
    m_serial.clear();
    // Variables are restored before the folders they pointed at are deleted.
    for (const SavedVariable &variable : std::as_const(m_saved))
        variable.restore();
    m_runtime.reset();
    m_home.reset();
}

void LaunchTest::startPhone()
{
    m_fixture = std::make_unique<PhoneFixture>();
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->errorString()));
    m_serial = m_fixture->addPhone();
    QVERIFY2(!m_serial.isEmpty(), qPrintable(m_fixture->errorString()));
}

QProcessEnvironment LaunchTest::environment() const
{
    // Starts from the fixture's environment when a fixture exists, else from this process's. HOME,
    // XDG_RUNTIME_DIR and TMPDIR then point into the test folders, so the child's socket lands at
    // socketPath(). REOPENTEST is removed so that only the test row that passes it through `extra`
    // sets it.
    QProcessEnvironment environment =
        m_fixture ? m_fixture->environment() : QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), m_home->path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    environment.insert(QStringLiteral("TMPDIR"), m_runtime->path());
    environment.remove(QStringLiteral("REOPENTEST"));
    return environment;
}

std::unique_ptr<QProcess> LaunchTest::startTessary(const QStringList &arguments, const QProcessEnvironment &extra)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = this->environment();
    // Entries in `extra` replace the same keys from environment().
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(m_home->path());
    // Standard output is dropped; standard error goes to the test's own output.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes takes its Tessary along.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Not waited on: callers poll the socket, the phone or the process state.
    process->start(tessaryExecutable(), arguments);
    return process;
}

void LaunchTest::apksOnTheCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("apks");
    QTest::newRow("no arguments") << QStringList{"tessary"} << QStringList{};
    // Relative names are resolved against the base folder "/home/me" with ".." collapsed, and the
    // order of the arguments is kept.
    QTest::newRow("relative and absolute, in order")
        << QStringList{"tessary", "b.apk", "/data/a.apk", "sub/../c.apk"}
        << QStringList{"/home/me/b.apk", "/data/a.apk", "/home/me/c.apk"};
    QTest::newRow("any case") << QStringList{"tessary", "Game.APK"} << QStringList{"/home/me/Game.APK"};
    QTest::newRow("file URL") << QStringList{"tessary", "file:///tmp/My%20App.apk"} << QStringList{"/tmp/My App.apk"};
    // Of these arguments only "z.apk" ends in ".apk" and is neither an option nor a non-file URL.
    QTest::newRow("other files and options are not installed")
        << QStringList{"tessary", "--selftest", "photo.jpg", "apk", "notes.apk.txt", "https://x.org/a.apk", "z.apk"}
        << QStringList{"/home/me/z.apk"};
    // The first argument is the program itself, so it is never taken as an APK, even when it ends
    // in ".apk".
    QTest::newRow("not the program's own name") << QStringList{"/opt/odd.apk"} << QStringList{};
}

void LaunchTest::apksOnTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, apks);
    // apksToInstall gets the whole argument list, program name included, and the folder to resolve
    // against.
    QCOMPARE(apksToInstall(arguments, QStringLiteral("/home/me")), apks);
}

void LaunchTest::requestKeepsEveryName_data()
{
    QTest::addColumn<QStringList>("apks");
    QTest::newRow("window only") << QStringList{};
    QTest::newRow("plain") << QStringList{"/home/me/app.apk"};
    QTest::newRow("awkward names")
        << QStringList{"/home/me/My App (1).apk", "/tmp/line\nbreak.apk", "/tmp/100% #1?.apk", "/tmp/Café ünï.apk"};
}

void LaunchTest::requestKeepsEveryName()
{
    QFETCH(QStringList, apks);
    // encode must give a single line ending in '\n'. The name with an embedded line break in the
    // "awkward names" row checks that it is escaped and that decode gives back exactly the same
    // list.
    QByteArray line = InstanceRequest::encode(apks);
    QVERIFY(line.endsWith('\n'));
    line.chop(1);
    QVERIFY2(!line.contains('\n'), line.constData());
    QCOMPARE(InstanceRequest::decode(line), std::optional(apks));
}

void LaunchTest::strangeLinesAreNoRequest_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another word") << QByteArray("hide");
    QTest::newRow("word run on") << QByteArray("showme");
    QTest::newRow("relative path") << QByteArray("show app.apk");
    QTest::newRow("not a file") << QByteArray("show https://example.org/app.apk");
    QTest::newRow("empty item") << QByteArray("show ");
}

void LaunchTest::strangeLinesAreNoRequest()
{
    QFETCH(QByteArray, line);
    // Each row must decode to nullopt: an empty line, an unknown word, a word with no separating
    // space, a relative path, a non-file URL, and an empty item after "show ".
    QCOMPARE(InstanceRequest::decode(line), std::nullopt);
}

void LaunchTest::socketIsInThePrivateRuntimeFolder()
{
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    QCOMPARE(SingleInstance::defaultPath(), socketPath());

    // A runtime folder others can enter is not used; the private temporary folder is.
    QVERIFY(QFile::setPermissions(m_runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                         | QFile::ReadOther | QFile::ExeOther));
    QCOMPARE(SingleInstance::defaultPath(),
             QDir::tempPath() + QStringLiteral("/tessary-private-%1/tessary.socket").arg(::geteuid()));
}

void LaunchTest::handOverCarriesTheApks()
{
    SingleInstance running(socketPath());
    QVERIFY(running.listen());
    QSignalSpy shown(&running, &SingleInstance::activationRequested);
    QSignalSpy installs(&running, &SingleInstance::installRequested);
    const QStringList apks{"/home/me/One.apk", "/home/me/two words.apk"};
    {
        HandOver later(socketPath(), apks);
        // QTRY runs the event loop, so `running` can accept and read the request on this thread
        // while the HandOver thread blocks in handOver.
        QTRY_VERIFY_WITH_TIMEOUT(later.done(), kWaitMs);
        QVERIFY(later.result());
    }
    QTRY_COMPARE_WITH_TIMEOUT(installs.size(), 1, kWaitMs);
    QCOMPARE(installs.first().first().toStringList(), apks);
    // A request with APKs emits both signals: the install with the exact list, and the activation.
    QCOMPARE(shown.size(), 1);

    // A plain start only asks for the window.
    {
        HandOver later(socketPath(), {});
        QTRY_VERIFY_WITH_TIMEOUT(later.done(), kWaitMs);
        QVERIFY(later.result());
    }
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, kWaitMs);
    QCOMPARE(installs.size(), 1);
}

void LaunchTest::listenNeverTakesALiveInstancesSocket()
{
    SingleInstance running(socketPath());
    QVERIFY(running.listen());
    SingleInstance second(socketPath());
    // A second listen on a path where a live instance answers must fail without replacing that
    // socket, so the request below reaches only `running`.
    QVERIFY(!second.listen());

    QSignalSpy shown(&running, &SingleInstance::activationRequested);
    QSignalSpy stolen(&second, &SingleInstance::activationRequested);
    {
        HandOver later(socketPath(), {});
        QTRY_VERIFY_WITH_TIMEOUT(later.done(), kWaitMs);
        QVERIFY(later.result());
    }
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, kWaitMs);
    QCOMPARE(stolen.size(), 0);
}

void LaunchTest::listenReplacesASocketLeftBehind()
{
    QVERIFY(leaveSocketBehind(socketPath()));
    // The file exists but nobody accepts, which is the state listen has to recover from by
    // replacing it.
    QVERIFY(!answers(socketPath()));
    SingleInstance fresh(socketPath());
    QVERIFY(fresh.listen());
    QSignalSpy shown(&fresh, &SingleInstance::activationRequested);
    {
        HandOver later(socketPath(), {});
        QTRY_VERIFY_WITH_TIMEOUT(later.done(), kWaitMs);
        QVERIFY(later.result());
    }
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, kWaitMs);
}

void LaunchTest::requestsOfAnotherUserAreRefused()
{
    if (::geteuid() != 0)
        QSKIP("a request from another user needs root to switch users");
    // The socket is made reachable for everyone here, so that only the peer check stands: in
    // a folder of /tmp itself (the test's own temporary folder is closed to other users).
    QTemporaryDir open(QStringLiteral("/tmp/tst_launch-peer-XXXXXX"));
    QVERIFY(open.isValid());
    const QString path = open.filePath(QStringLiteral("tessary.socket"));
    SingleInstance running(path);
    QVERIFY(running.listen());
    QVERIFY(::chmod(QFile::encodeName(open.path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0777) == 0);
    QSignalSpy shown(&running, &SingleInstance::activationRequested);

    // The child exits 0 only after the server closes its connection; 2 means it could not connect,
    // 3 that it could not switch users.
    const pid_t child = requestAsUser(path, 65534);
    QVERIFY(child > 0);
    int status = -1;
    bool exited = false;
    // waitpid with WNOHANG is polled inside QTRY so the event loop keeps serving the connection.
    // `exited` latches the result, so an already reaped child is not waited for again.
    QTRY_VERIFY_WITH_TIMEOUT(exited || (exited = ::waitpid(child, &status, WNOHANG) == child), kWaitMs);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // The connection was closed without any activation.
    QCOMPARE(shown.size(), 0);

    // The same request from this user is taken.
    {
        HandOver later(path, {});
        QTRY_VERIFY_WITH_TIMEOUT(later.done(), kWaitMs);
        QVERIFY(later.result());
    }
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, kWaitMs);
}

void LaunchTest::openedApksWithoutAPhoneAreRefusedInTheWindow()
{
    // The fixture runs with no phone added, and adb is pointed at the fixture's adb. Installing
    // therefore finds no device and must end in an alert rather than a transfer.
    qputenv("HOME", QFile::encodeName(m_home->path()));
    m_fixture = std::make_unique<PhoneFixture>();
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->errorString()));
    ADB::shared().setCandidatesForTesting({m_fixture->adbPath()});
    const QString apk = m_home->filePath(QStringLiteral("app.apk"));
    writeFile(apk, apkBytes(QStringLiteral("no phone")));

    AppModel model;
    MainWindow window(&model);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    installOpenedApks(&model, {apk});
    QTRY_VERIFY_WITH_TIMEOUT(window.prompts()->messageAlert(), kWaitMs);
    QCOMPARE(window.prompts()->messageAlert()->informativeText(),
             QStringLiteral("Connect and authorize an Android device first."));
    QVERIFY(model.transfers().isEmpty());
}

void LaunchTest::versionIsPrintedWithoutADisplay()
{
    QProcess process;
    QProcessEnvironment environment = this->environment();
    // Without DISPLAY or WAYLAND_DISPLAY the xcb platform has nothing to connect to, so a clean
    // exit with the exact text shows that --version is answered before any display is opened.
    // TESSARY_VERSION is joined to the surrounding literals at compile time.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(environment);
    process.start(tessaryExecutable(), {QStringLiteral("--version")});
    QVERIFY(process.waitForFinished(kWaitMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput(), QByteArray("Tessary " TESSARY_VERSION "\n"));
}

void LaunchTest::apkOnTheCommandLineIsInstalled()
{
    startPhone();
    const QByteArray bytes = apkBytes(QStringLiteral("opened at start"));
    writeFile(m_home->filePath(QStringLiteral("Opened App.apk")), bytes);
    // A relative name, as a shell passes it, against the start's working folder.
    m_processes << startTessary({QStringLiteral("Opened App.apk")});
    QTRY_VERIFY_WITH_TIMEOUT(installedPackages(*m_fixture, m_serial).contains(bytes), kWaitMs);
    // The instance stays open after installing the APK from its command line.
    QCOMPARE(m_processes.first()->state(), QProcess::Running);
}

void LaunchTest::runningInstanceInstallsTheApksOfALaterStart()
{
    startPhone();
    m_processes << startTessary({});
    // Waiting until the first instance answers makes the second start hand its APK over instead of
    // becoming an instance itself.
    QTRY_VERIFY_WITH_TIMEOUT(answers(socketPath()), kWaitMs);

    const QByteArray bytes = apkBytes(QStringLiteral("opened later"));
    const QString apk = m_home->filePath(QStringLiteral("later.apk"));
    writeFile(apk, bytes);
    std::shared_ptr<QProcess> later = startTessary({apk});
    m_processes << later;
    QVERIFY(later->waitForFinished(kWaitMs));
    // The later start exits with 0 after the handover; the install is done by the first instance.
    QCOMPARE(later->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(installedPackages(*m_fixture, m_serial).contains(bytes), kWaitMs);
    QCOMPARE(m_processes.first()->state(), QProcess::Running);
}

void LaunchTest::runningInstanceKeepsItsChannelBesideATestRun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environmentVariable");
    QTest::newRow("progress self-test") << QStringList{"--selftest-progress"} << QString();
    QTest::newRow("reopen test") << QStringList{} << QStringLiteral("REOPENTEST");
}

void LaunchTest::runningInstanceKeepsItsChannelBesideATestRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environmentVariable);
    m_fixture = std::make_unique<PhoneFixture>();
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->errorString()));
    std::shared_ptr<QProcess> running = startTessary({});
    m_processes << running;
    QTRY_VERIFY_WITH_TIMEOUT(answers(socketPath()), kWaitMs);

    QProcessEnvironment extra;
    // The "reopen test" row sets REOPENTEST=1 only for the test run, never for the instances
    // started before or after it.
    if (!environmentVariable.isEmpty())
        extra.insert(environmentVariable, QStringLiteral("1"));
    std::shared_ptr<QProcess> testRun = startTessary(arguments, extra);
    m_processes << testRun;
    // Only the test run's end is awaited, not its exit code; what matters is the running
    // instance's channel afterwards.
    QVERIFY(testRun->waitForFinished(kWaitMs));

    // A later start still reaches the running window and leaves.
    std::shared_ptr<QProcess> later = startTessary({});
    m_processes << later;
    // If the running instance had lost its channel, the later start would not exit and this wait
    // would time out.
    QVERIFY2(later->waitForFinished(kWaitMs), "the later start did not reach the running instance");
    QCOMPARE(later->exitCode(), 0);
    QCOMPARE(running->state(), QProcess::Running);
}

void LaunchTest::terminatedInstanceEndsItsAdbRuns()
{
    // An install of 20 MB over a phone link of 2 MB/s runs for seconds.
    m_fixture = std::make_unique<PhoneFixture>();
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->errorString()));
    PhoneOptions slow;
    slow.throttleMBps = 2;
    m_serial = m_fixture->addPhone(slow);
    QVERIFY2(!m_serial.isEmpty(), qPrintable(m_fixture->errorString()));
    const QString apk = m_home->filePath(QStringLiteral("large.apk"));
    // About 20 MB of 'a' plus the four signature bytes; at the 2 MB/s throttle the transfer takes
    // around ten seconds, leaving time to find the adb install child.
    writeFile(apk, apkBytes(QString(20'000'000, QLatin1Char('a'))));
    std::shared_ptr<QProcess> tessary = startTessary({apk});
    m_processes << tessary;
    const qint64 pid = tessary->processId();
    qint64 install = 0;
    // Polls tessary's children until one has "install" in its command line, and keeps that child's
    // id.
    QTRY_VERIFY_WITH_TIMEOUT((install = childRunning(pid, "install")) > 0, kWaitMs);

    // As the session's end or a `kill` does.
    ::kill(pid_t(pid), SIGTERM);
    QVERIFY(tessary->waitForFinished(kWaitMs));
    // A normal exit with code 0 shows that tessary handled SIGTERM and shut down, rather than
    // being ended by the signal.
    QCOMPARE(tessary->exitStatus(), QProcess::NormalExit);
    QCOMPARE(tessary->exitCode(), 0);
    // The install child must be gone; a zombie counts as ended, which processRuns reads from the
    // state letter.
    QTRY_VERIFY_WITH_TIMEOUT(!processRuns(install), kWaitMs);
}

QTEST_MAIN(LaunchTest)
#include "tst_launch.moc"
