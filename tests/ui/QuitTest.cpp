// Quitting the window with transfers in flight: Tessary asks first (Return and Escape keep
// it running), and once it quits no adb child is left and no hidden copy stays on the phone.
#include "Patience.h"
#include "PhoneFixture.h"
#include "TransferWaits.h"

#include "bridge/ADB.h"
#include "bridge/ChildProcess.h"
#include "model/AppModel.h"
#include "model/transfer/TemporaryName.h"
#include "ui/Icons.h"
#include "ui/MainWindow.h"
#include "ui/QuitQuestion.h"
#include "ui/QuitWork.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

const QString phoneHome = QStringLiteral("/storage/emulated/0");

// Writes `size` bytes of 'x', creating parent folders first; true only if all of them were
// written.
bool writeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(size, 'x')) == size;
}

// Hidden entries are listed too, so a dot-named temporary is still checked by isTemporaryName.
QStringList temporariesIn(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (isTemporaryName(name))
            found << name;
    return found;
}

// The adb children of this process (the adb server it started is not one of them).
QStringList adbChildren()
{
    QStringList children;
    const QString parent = QString::number(getpid());
    // Names in /proc that are not numbers convert to 0 and are skipped; a process that ends before
    // its files are read fails to open and is skipped as well.
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(stat.readAll());
        // The command name in stat sits in parentheses and may hold spaces, so fields are read
        // after the last ')': "42 (adb) S 7 …" becomes "S 7 …", whose second field 7 is the
        // parent's pid.
        const QStringList fields = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        const QByteArray command = cmdline.readAll();
        // Only the first NUL-separated argument of cmdline names the program; commands that
        // mention "server" are left out.
        if (fields.value(1) == parent && QFileInfo(QString::fromUtf8(command.split('\0').value(0))).fileName() == "adb"
            && !command.contains("server"))
            children << QString::fromUtf8(command).replace(QChar(0), QChar(' '));
    }
    return children;
}

} // namespace

// Unlike the other UI tests, one fixture and one HOME serve both tests of this class and are never
// rebuilt between them.
class QuitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void quitWithoutTransfersDoesNotAsk();
    void quitWithARunningCopyAsksThenLeavesNothing();

private:
    // Lives as long as the test object; HOME points into it from initTestCase on and is not
    // restored.
    QTemporaryDir m_home;
    std::unique_ptr<PhoneFixture> m_fixture;
};

void QuitTest::initTestCase()
{
    qputenv("HOME", m_home.path().toUtf8());
    QVERIFY(QDir(m_home.path()).mkpath("Downloads"));
    m_fixture = std::make_unique<PhoneFixture>();
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->errorString()));
    ADB::shared().setCandidatesForTesting({m_fixture->adbPath()});
}

void QuitTest::cleanupTestCase()
{
    m_fixture.reset();
}

// With nothing transferring, the action asks nothing and quitRequested fires straight away.
void QuitTest::quitWithoutTransfersDoesNotAsk()
{
    AppModel model;
    MainWindow window(&model);
    window.show();
    QSignalSpy quits(&window, &MainWindow::quitRequested);
    window.quitQuestion()->action()->trigger();
    QCOMPARE(quits.size(), 1);
    QVERIFY(!window.quitQuestion()->alert());
}

void QuitTest::quitWithARunningCopyAsksThenLeavesNothing()
{
    PhoneOptions slow;
    // At 2 MB/s the 30,000,000-byte file takes around 15 seconds, so both copies are still running
    // or waiting when quit is asked.
    slow.throttleMBps = 2;
    const QString serial = m_fixture->addPhone(slow);
    QVERIFY2(!serial.isEmpty(), qPrintable(m_fixture->errorString()));
    const QString big = m_home.filePath("Downloads/big.bin");
    const QString small = m_home.filePath("Downloads/small.bin");
    QVERIFY(writeFile(big, 30'000'000));
    QVERIFY(writeFile(small, 1000));

    AppModel model;
    MainWindow window(&model);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(model.readyDevice().has_value(), kPatienceMs);
    model.enqueue({big, small}, TransferJob::Kind::toAndroid, phoneHome, false);
    const QString onPhone = m_fixture->hostPath(serial, phoneHome);
    // A temporary name on the phone shows the first copy has begun writing.
    QTRY_VERIFY_WITH_TIMEOUT(!temporariesIn(onPhone).isEmpty(), kPatienceMs);
    QSignalSpy quits(&window, &MainWindow::quitRequested);

    // Return answers Cancel: nothing stops.
    window.quitQuestion()->action()->trigger();
    QMessageBox *box = window.quitQuestion()->alert();
    QVERIFY(box);
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), kPatienceMs);
    QCOMPARE(box->text(), "Quit Tessary?");
    // The count is 2: the big copy running and the small one waiting.
    QCOMPARE(box->informativeText(),
             "2 transfers are running or waiting. Quitting stops them; nothing half-copied is kept.");
    QWidget *focused = box->focusWidget() ? box->focusWidget() : box;
    QTest::keyClick(focused, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!window.quitQuestion()->alert(), kPatienceMs);
    QCOMPARE(quits.size(), 0);
    QVERIFY(model.hasActiveTransfers());

    // Quit stops both and keeps nothing half-copied.
    window.quitQuestion()->action()->trigger();
    box = window.quitQuestion()->alert();
    QVERIFY(box);
    // The Quit button is found by its plain label; no shortcut marks are added here.
    QAbstractButton *quit = nullptr;
    for (QAbstractButton *button : box->buttons())
        if (button->text() == "Quit")
            quit = button;
    QVERIFY(quit);
    quit->click();
    QTRY_COMPARE_WITH_TIMEOUT(quits.size(), 1, kPatienceMs);

    // The test machine may be slow: the wind-up gets all the time it needs here.
    finishWorkBeforeExit(&model, std::chrono::milliseconds(kPatienceMs));
    QVERIFY(!window.isVisible());
    QCOMPARE(ChildProcess::runningCount(), 0);
    // Looks past the app's own count of children to the system's process table.
    QCOMPARE(adbChildren(), QStringList());
    QCOMPARE(temporariesIn(onPhone), QStringList());
    QVERIFY(!QFileInfo::exists(onPhone + "/big.bin"));
    QVERIFY(!QFileInfo::exists(onPhone + "/small.bin"));
    for (const TransferJob &job : model.transfers())
        QVERIFY2(job.state.value() == TransferJob::State::Case::cancelled, qPrintable(describeTransfers(model)));
}

// This test binary makes its own QApplication and icon theme before any window is built.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Icons::installTheme();
    QuitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "QuitTest.moc"
