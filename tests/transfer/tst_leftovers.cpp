// Quitting and leftovers, against the real adb and an emulated phone: a quit with work in
// flight stops every job and every adb child and leaves no hidden copy behind, and the hidden
// copies a crash left are removed when their folder is listed, never one that a running copy
// still writes, and never shown as rows.
#include "Patience.h"
#include "PhoneFixture.h"
#include "RecordingPlatform.h"
#include "TransferWaits.h"

#include "bridge/ADB.h"
#include "bridge/ChildProcess.h"
#include "model/AppModel.h"
#include "model/transfer/TemporaryName.h"
#include "platform/Platform.h"
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using Case = TransferJob::State::Case;

namespace {

void writeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray block(1 << 20, 'x');
    for (qint64 left = size; left > 0; left -= block.size())
        QVERIFY(file.write(block.constData(), std::min<qint64>(left, block.size())) > 0);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The hidden copies in a folder.
QStringList temporariesIn(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (isTemporaryName(name))
            found << name;
    return found;
}

// Whether an adb client this process started is still running (the adb server is not one).
bool adbClientsRunning()
{
    const QString parent = QString::number(getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0)
            continue;
        const QString stat = QString::fromUtf8(readFile(QStringLiteral("/proc/%1/stat").arg(pid)));
        const QStringList fields = stat.mid(stat.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        if (fields.size() < 2 || fields.at(1) != parent)
            continue;
        const QByteArray command = readFile(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (QFileInfo(QString::fromUtf8(command.split('\0').value(0))).fileName() == QLatin1String("adb")
            && !command.contains("server"))
            return true;
    }
    return false;
}

// Awaits a task on the event loop (QCoro::waitFor never returns when the task throws).
void await(QCoro::Task<> &&task)
{
    QEventLoop loop;
    bool finished = false;
    const auto runner = [&](QCoro::Task<> awaited) -> QCoro::Task<> {
        try {
            co_await std::move(awaited);
        } catch (...) {
        }
        finished = true;
        loop.quit();
    };
    const QCoro::Task<> running = runner(std::move(task));
    if (!finished)
        loop.exec();
}

// Another process that holds the presence lock as every running Tessary does: a child that
// takes the shared lock with plain system calls and waits to be killed.
pid_t holdPresenceLock()
{
    const QByteArray path = QFile::encodeName(PrivateFolder::runtime().path + QStringLiteral("/tessary-copies.lock"));
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
        struct flock range {};
        range.l_type = F_RDLCK;
        range.l_whence = SEEK_SET;
        range.l_len = 1;
        ::fcntl(fd, F_SETLK, &range);
        [[maybe_unused]] const ssize_t told = ::write(ready[1], "x", 1);
        for (;;)
            ::pause();
    }
    char told = 0;
    [[maybe_unused]] const ssize_t heard = ::read(ready[0], &told, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    return child;
}

} // namespace

class LeftoversTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void quitStopsEverythingAndLeavesNothing_data();
    void quitStopsEverythingAndLeavesNothing();
    void leftoversAreSweptWhenTheirFolderIsListed_data();
    void leftoversAreSweptWhenTheirFolderIsListed();
    void anotherRunningTessaryKeepsThemAll();

private:
    QString onPhone(const QString &phonePath) const { return m_fixture->hostPath(m_slow, phonePath); }
    // Starts a copy of 30 MB (15 s on the slow phone) into the test's phone folder or local
    // folder and waits until its hidden copy exists; the hidden copy's folder on this
    // computer, empty when it did not appear.
    QString startLongCopy(bool toPhone);

    std::unique_ptr<PhoneFixture> m_fixture;
    QTemporaryDir m_home;
    QString m_slow;
    QString m_phoneDir;
    std::unique_ptr<QTemporaryDir> m_local;
    AppModel *m_model = nullptr;
    int m_folderCount = 0;
};

void LeftoversTest::initTestCase()
{
    qputenv("HOME", m_home.path().toUtf8());
    QDir(m_home.path()).mkpath(QStringLiteral("Downloads"));
    m_fixture = std::make_unique<PhoneFixture>();
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->errorString()));
    PhoneOptions slow;
    slow.model = QStringLiteral("SlowPhone");
    slow.throttleMBps = 2;
    m_slow = m_fixture->addPhone(slow);
    QVERIFY2(!m_slow.isEmpty(), qPrintable(m_fixture->errorString()));
    ADB::shared().setCandidatesForTesting({m_fixture->adbPath()});
    Platform::instance().setNotifier(std::make_unique<RecordingNotifier>());
    Platform::instance().setAttention(std::make_unique<RecordingAttention>());
}

void LeftoversTest::init()
{
    m_model = new AppModel;
    QTRY_VERIFY_WITH_TIMEOUT(m_model->readyDevice().has_value(), kPatienceMs);
    m_phoneDir = QStringLiteral("/storage/emulated/0/Leftovers%1").arg(++m_folderCount);
    QVERIFY(QDir().mkpath(onPhone(m_phoneDir)));
    m_local = std::make_unique<QTemporaryDir>(m_home.path() + "/local-XXXXXX");
    QVERIFY(m_local->isValid());
}

void LeftoversTest::cleanup()
{
    if (m_model) {
        m_model->cancelAllTransfers();
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->workerRunning(), 120000);
        delete m_model;
        m_model = nullptr;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!adbClientsRunning(), kPatienceMs);
}

void LeftoversTest::cleanupTestCase()
{
    Platform::instance().restoreDefaults();
    m_fixture.reset();
}

QString LeftoversTest::startLongCopy(bool toPhone)
{
    const QString local = m_local->filePath("long.bin");
    const QString remote = m_phoneDir + "/long.bin";
    const QString written = toPhone ? onPhone(m_phoneDir) : m_local->path();
    writeFile(toPhone ? local : onPhone(remote), 30'000'000);
    if (toPhone)
        m_model->enqueue({local}, TransferJob::Kind::toAndroid, m_phoneDir, false);
    else
        m_model->enqueue({remote}, TransferJob::Kind::toMac, m_local->path(), false);
    const bool appeared = QTest::qWaitFor(
        [&] { return !temporariesIn(written).filter(QStringLiteral(".long.bin.")).isEmpty(); }, kPatienceMs);
    return appeared ? written : QString();
}

void LeftoversTest::quitStopsEverythingAndLeavesNothing_data()
{
    QTest::addColumn<bool>("toPhone");
    QTest::newRow("push") << true;
    QTest::newRow("pull") << false;
}

void LeftoversTest::quitStopsEverythingAndLeavesNothing()
{
    QFETCH(bool, toPhone);
    const QString written = startLongCopy(toPhone);
    QVERIFY(!written.isEmpty());
    // A second job waits behind the first.
    writeFile(m_local->filePath("waiting.bin"), 1000);
    m_model->enqueue({m_local->filePath("waiting.bin")}, TransferJob::Kind::toAndroid, m_phoneDir, false);
    QTRY_COMPARE_WITH_TIMEOUT(m_model->transfers().size(), 2, kPatienceMs);

    await(m_model->finishForQuit());

    for (const TransferJob &job : m_model->transfers())
        QVERIFY2(job.state.value() == Case::cancelled, qPrintable(describeTransfers(*m_model)));
    QVERIFY(!m_model->workerRunning());
    QCOMPARE(temporariesIn(written), QStringList());
    // The device poll has stopped: what it had started ends, and nothing follows.
    QTRY_VERIFY_WITH_TIMEOUT(ChildProcess::runningCount() == 0 && !adbClientsRunning(), kPatienceMs);
    QVERIFY(!QFileInfo::exists(written + "/long.bin"));
    QVERIFY(!QFileInfo::exists(onPhone(m_phoneDir + "/waiting.bin")));
    // Nothing starts once quitting: a retry stays where it is.
    m_model->retryTransfer(m_model->transfers().first().id);
    QVERIFY(!m_model->workerRunning());
}

void LeftoversTest::leftoversAreSweptWhenTheirFolderIsListed_data()
{
    QTest::addColumn<bool>("onThePhone");
    QTest::newRow("phone folder") << true;
    QTest::newRow("computer folder") << false;
}

void LeftoversTest::leftoversAreSweptWhenTheirFolderIsListed()
{
    QFETCH(bool, onThePhone);
    // What a crash left: a file's and a folder's hidden copy; and a hidden file of the user's
    // whose name only resembles one.
    const QString folder = onThePhone ? onPhone(m_phoneDir) : m_local->path();
    writeFile(folder + "/.photo.jpg.tessary-0badc0de", 5000);
    writeFile(folder + "/.album.tessary-12345678/inside.jpg", 5000);
    writeFile(folder + "/.notes.tessary-draft", 10);
    // A copy into the same folder runs meanwhile.
    const QString written = startLongCopy(onThePhone);
    QCOMPARE(written, folder);

    m_model->setShowHidden(true);
    if (onThePhone)
        m_model->goAndroid(m_phoneDir);
    else
        m_model->openMac(m_local->path());

    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder + "/.photo.jpg.tessary-0badc0de")
                                 && !QFileInfo::exists(folder + "/.album.tessary-12345678"),
                             kPatienceMs);
    const QList<FileEntry> rows = onThePhone ? m_model->androidItems() : m_model->macItems();
    QStringList names;
    for (const FileEntry &row : rows)
        names << row.name;
    QVERIFY2(names.contains(".notes.tessary-draft"), qPrintable(names.join(", ")));
    for (const QString &name : std::as_const(names))
        QVERIFY2(!isTemporaryName(name), qPrintable(name));

    // The running copy was left alone: it ends whole under its name.
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    QCOMPARE(m_model->transfers().first().state.value(), Case::done);
    const QString destination = onThePhone ? onPhone(m_phoneDir + "/long.bin") : m_local->filePath("long.bin");
    QCOMPARE(QFileInfo(destination).size(), 30'000'000);
    QVERIFY(QFileInfo::exists(folder + "/.notes.tessary-draft"));
}

void LeftoversTest::anotherRunningTessaryKeepsThemAll()
{
    const QString leftover = m_local->filePath(".photo.jpg.tessary-0badc0de");
    writeFile(leftover, 5000);
    const pid_t other = holdPresenceLock();
    QVERIFY(other > 0);
    m_model->openMac(m_local->path());
    // Whatever the listing set off on the thread pool has ended.
    QThreadPool::globalInstance()->waitForDone();
    const bool keptWhileOtherRuns = QFileInfo::exists(leftover);
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    QVERIFY(keptWhileOtherRuns);

    m_model->reloadMac();
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(leftover), kPatienceMs);
}

QTEST_GUILESS_MAIN(LeftoversTest)
#include "tst_leftovers.moc"
