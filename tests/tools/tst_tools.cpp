// Moves, installs, the photo backup, drag and drop, the preview toggle and the phone tools on
// the model, against the real adb and an emulated phone.
#include "PhoneFixture.h"
#include "Patience.h"
#include "RecordingPlatform.h"
#include "TransferWaits.h"

#include "bridge/ADB.h"
#include "bridge/ADBError.h"
#include "model/AppModel.h"
#include "model/DragFolder.h"
#include "model/ScreenshotName.h"
#include "platform/Platform.h"

#include <QDir>
#include <QDirIterator>
#include <QScopeGuard>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using Case = TransferJob::State::Case;

namespace {

// Creates any missing parent folders first, then writes the whole content; the QVERIFY and
// QCOMPARE checks end the calling test as a failure if the file can't be opened or is written
// short.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// Reports success only when the program finishes within 20 seconds, exits normally and returns
// status 0; a timeout, a crash or a non-zero status all give false, which callers treat as "not
// possible here".
bool runs(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Points this process's temporary folder (and so the drag folder) at `path` while it lives.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const QString &path)
        : m_wasSet(qEnvironmentVariableIsSet("TMPDIR")), m_saved(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~TemporaryFolder() { m_wasSet ? qputenv("TMPDIR", m_saved) : qunsetenv("TMPDIR"); }

private:
    // Whether TMPDIR existed at all; the saved bytes alone can't tell an empty value from an
    // absent one.
    bool m_wasSet;
    QByteArray m_saved;
};

// The error a drag pull ends with; none when it succeeded.
QCoro::Task<std::optional<QString>> pullFailure(AppModel *model, QString remote)
{
    try {
        co_await model->pullForDrag(remote);
    } catch (const ADBError &error) {
        co_return error.message();
    }
    co_return std::nullopt;
}

// Builds the smallest row a drag or drop handler needs: name from the last path part, the full
// path and the folder flag; all other fields keep their defaults.
FileEntry entryFor(const QString &path, bool isDirectory)
{
    FileEntry entry;
    entry.name = QFileInfo(path).fileName();
    entry.path = path;
    entry.isDirectory = isDirectory;
    return entry;
}

} // namespace

// Runs each case on a fresh AppModel made in init and deleted in cleanup, against phones started
// once in initTestCase; usePhone gives each case its own phone folder and computer folder.
class ToolsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void emptyMoveDoesNothing();
    void moveWithAReadOnlySourceIsRefused();
    void confirmedMoveBecomesMoveJobs();
    void installsRunInOrderAndShowFailures();
    void backupPlan();
    void backupMessages();
    void backupWithAFailedPull();
    void backupCancelled();
    void backupBarMovesByBytes();
    void backupKeepsTwoPhonesOfOneModelApart();
    void backupOfAPhoneListingAClimbingNameStaysInItsFolder();
    void dragPayloads();
    void dropsOnPanes();
    void dropsOnRows();
    void phoneRowPulledForOtherApplications();
    void draggedFolderWithAnUnreadableFolderFails();
    void dragFolderCleanUpNeverFollowsALink_data();
    void dragFolderCleanUpNeverFollowsALink();
    void dragFolderThatIsNotTheUsersAloneIsRefused_data();
    void dragFolderThatIsNotTheUsersAloneIsRefused();
    void previewToggles();
    void screenshot();
    void screenshotsOfOneSecondAreAllKept();
    void connectRefused();

private:
    void usePhone(const QString &serial);
    // Maps a path on the selected phone to the host file the fixture keeps for it, so tests can
    // write or check phone files directly without going through adb.
    QString onPhone(const QString &phonePath) const { return m_fixture->hostPath(m_serial, phonePath); }
    // Returns the first transfer row with that name, or nothing; tests use it both to wait for a
    // row to appear and to read its state.
    std::optional<TransferJob> job(const QString &name) const;
    QStringList jobNames() const;
    QString backupFolder() const;

    // Owns the adb server and emulated phones for the whole run; reset last in cleanupTestCase.
    std::unique_ptr<PhoneFixture> m_fixture;
    // Stands in as HOME for the whole run, so backups, downloads and the trash land inside it.
    QTemporaryDir m_home;
    // Phone with default options.
    QString m_phone;
    // Phone with an empty model and a 2 MB/s throttle, used where a transfer has to take
    // measurable time.
    QString m_slow;
    // The same model as m_phone, with a folder that cannot be read.
    QString m_twin;
    // Serial of the phone the current case selected through usePhone.
    QString m_serial;
    // Phone folder made for the current case; a counter makes it unique across cases and phones.
    QString m_phoneDir;
    // Computer folder for the current case; replacing it deletes the previous case's folder.
    std::unique_ptr<QTemporaryDir> m_local;
    AppModel *m_model = nullptr;
    // Owned by Platform after initTestCase; these raw pointers stay valid until restoreDefaults in
    // cleanupTestCase.
    RecordingNotifier *m_notifier = nullptr;
    RecordingFileBrowser *m_browser = nullptr;
    // Increases with every usePhone call, giving Tools1, Tools2 and so on.
    int m_folderCount = 0;
};

void ToolsTest::initTestCase()
{
    // HOME and XDG_DATA_HOME must point at the temporary home before any model is made, so nothing
    // the tests write reaches the real user's folders.
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
    QDir(m_home.path()).mkpath(QStringLiteral("Downloads"));
    // The trash is made inside the data folder, which must exist: without it the file would
    // land in ./files of the working folder (or, where that is not writable, not move at all).
    QDir(m_home.path()).mkpath(QStringLiteral(".local/share"));

    // Three phones are added: the plain one, the slow one, and a twin that shares the plain one's
    // model name but refuses reading the Shared/Locked folder.
    m_fixture = std::make_unique<PhoneFixture>();
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->errorString()));
    m_phone = m_fixture->addPhone();
    QVERIFY2(!m_phone.isEmpty(), qPrintable(m_fixture->errorString()));
    PhoneOptions slow;
    // An empty model makes the backup label fall back to the serial, which backupMessages checks.
    slow.model = QString();
    slow.throttleMBps = 2;
    m_slow = m_fixture->addPhone(slow);
    QVERIFY2(!m_slow.isEmpty(), qPrintable(m_fixture->errorString()));
    PhoneOptions twin;
    twin.denyPaths = {QStringLiteral("/storage/emulated/0/Shared/Locked")};
    m_twin = m_fixture->addPhone(twin);
    QVERIFY2(!m_twin.isEmpty(), qPrintable(m_fixture->errorString()));
    // Every ADB call in the model now runs the fixture's adb rather than any found on the system.
    ADB::shared().setCandidatesForTesting({m_fixture->adbPath()});

    // The recorders take the place of desktop notifications and the file browser, so tests can
    // read what was posted and which folders were revealed.
    auto notifier = std::make_unique<RecordingNotifier>();
    m_notifier = notifier.get();
    Platform::instance().setNotifier(std::move(notifier));
    auto browser = std::make_unique<RecordingFileBrowser>();
    m_browser = browser.get();
    Platform::instance().setFileBrowser(std::move(browser));
}

void ToolsTest::init()
{
    // A new model per case starts with no transfers, selection or message left over from an
    // earlier case; the recorders are cleared for the same reason.
    m_model = new AppModel;
    m_notifier->posted.clear();
    m_browser->revealed.clear();
    usePhone(m_phone);
}

void ToolsTest::cleanup()
{
    // Stops whatever a case left running and waits up to a minute for the worker to stop and every
    // cancel token to be released; deleting the model earlier could leave a pull writing into
    // freed state.
    m_model->cancelAllTransfers();
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->workerRunning() && m_model->tokens().isEmpty(), 60000);
    delete m_model;
    m_model = nullptr;
}

void ToolsTest::cleanupTestCase()
{
    // Gives back the platform defaults before the fixture stops, so nothing posts to the recorders
    // after the run.
    Platform::instance().restoreDefaults();
    m_fixture.reset();
}

void ToolsTest::usePhone(const QString &serial)
{
    m_serial = serial;
    // Waits for the model to pick any device on its own first; selecting before the device list
    // has arrived could be overridden by that automatic choice.
    QTRY_VERIFY_WITH_TIMEOUT(m_model->selectedSerial().has_value(), kPatienceMs);
    m_model->setSelectedSerial(serial);
    // Ready means the chosen phone's details are loaded; the serial check rejects a device that
    // was still ready from an earlier selection.
    QTRY_VERIFY_WITH_TIMEOUT(m_model->readyDevice() && m_model->readyDevice()->serial == serial, kPatienceMs);
    // Example: the first call makes /storage/emulated/0/Tools1, the next Tools2, so cases never
    // see each other's phone files.
    m_phoneDir = QStringLiteral("/storage/emulated/0/Tools%1").arg(++m_folderCount);
    QVERIFY(QDir().mkpath(onPhone(m_phoneDir)));
    // The XXXXXX is filled in by QTemporaryDir; putting the folder under the temporary home keeps
    // it on the same drive as the backup folder.
    m_local = std::make_unique<QTemporaryDir>(m_home.path() + "/local-XXXXXX");
    QVERIFY(m_local->isValid());
    // The computer pane must point at the new folder and be reloaded, since pulls, moves and
    // screenshots go into the pane's current folder.
    m_model->setMacPath(m_local->path());
    m_model->reloadMac();
}

std::optional<TransferJob> ToolsTest::job(const QString &name) const
{
    for (const TransferJob &row : m_model->transfers()) {
        // Names can repeat across rows; the first match in the model's order is returned.
        if (row.name == name)
            return row;
    }
    return std::nullopt;
}

QStringList ToolsTest::jobNames() const
{
    QStringList names;
    for (const TransferJob &row : m_model->transfers())
        names << row.name;
    return names;
}

// Repeats the model's label rule for a phone's backup folder: the model name, or the serial when
// the model is empty, with each slash turned into a dash. It does not add the serial suffix a
// second phone of the same model gets.
QString ToolsTest::backupFolder() const
{
    const AndroidDevice device = *m_model->readyDevice();
    QString label = device.model.isEmpty() ? device.serial : device.model;
    label.replace('/', '-');
    return m_home.path() + "/Pictures/Tessary Backup/" + label;
}

// A move with nothing selected, and one with an empty list, must leave no pending request and no
// message.
void ToolsTest::emptyMoveDoesNothing()
{
    m_model->requestMove(true);
    m_model->requestMove(false, QStringList{});
    QVERIFY(!m_model->moveRequest());
    QVERIFY(!m_model->message());
}

void ToolsTest::moveWithAReadOnlySourceIsRefused()
{
    // The read-only drive is placed inside the case's own folder so unmounting and the folder's
    // removal clean it up together.
    const QString mountPath = m_local->filePath("ro");
    QVERIFY(QDir().mkpath(mountPath));
    if (!runs("mount", {"-t", "tmpfs", "-o", "ro,size=1m", "tessary-ro", mountPath}))
        QSKIP("Mounting a read-only tmpfs needs root");
    // The guard unmounts even when a later check ends the case early; otherwise the mount would
    // outlive the test.
    auto unmount = qScopeGuard([&] { runs("umount", {mountPath}); });
    const QString a = m_local->filePath("a.txt");
    const QString b = m_local->filePath("b.txt");
    writeFile(a, "a");
    writeFile(b, "b");
    // One read-only item among writable ones refuses the whole move, not only that item.
    m_model->requestMove(true, QStringList{a, mountPath, b});
    QCOMPARE(m_model->message(),
             QStringLiteral("Files on a read-only drive can't be moved, because the "
                            "originals can't be removed. Use Copy instead."));
    QVERIFY(!m_model->moveRequest());
    QVERIFY(m_model->transfers().isEmpty());
}

// A move from the phone first waits for confirmation, then becomes one copy job per file that
// deletes the source once done.
void ToolsTest::confirmedMoveBecomesMoveJobs()
{
    writeFile(onPhone(m_phoneDir + "/m1.txt"), "one");
    writeFile(onPhone(m_phoneDir + "/m2.txt"), "two");
    m_model->setAndroidSelection({m_phoneDir + "/m1.txt", m_phoneDir + "/m2.txt"});
    m_model->requestMove(false);
    QVERIFY(m_model->moveRequest());
    // The destination is the computer pane's folder at the time of the request.
    QCOMPARE(m_model->moveRequest()->destDir, m_local->path());
    QVERIFY(!m_model->moveRequest()->toPhone);
    QCOMPARE(m_model->moveRequest()->paths.size(), 2);

    m_model->confirmMove();
    QVERIFY(!m_model->moveRequest());
    QTRY_COMPARE_WITH_TIMEOUT(m_model->transfers().size(), 2, kPatienceMs);
    for (const TransferJob &row : m_model->transfers()) {
        QVERIFY(row.spec);
        QVERIFY(row.spec->deleteSource);
        QCOMPARE(row.spec->kind, TransferJob::Kind::toMac);
    }
    // The phone files are gone only after the jobs finish, because each source is removed after
    // its copy.
    QVERIFY_TRANSFERS_FINISHED(*m_model, 2);
    QCOMPARE(job("m1.txt")->state.value(), Case::done);
    QVERIFY(QFile::exists(m_local->filePath("m1.txt")));
    QVERIFY(QFile::exists(m_local->filePath("m2.txt")));
    QVERIFY(!QFile::exists(onPhone(m_phoneDir + "/m1.txt")));
    QVERIFY(!QFile::exists(onPhone(m_phoneDir + "/m2.txt")));
}

void ToolsTest::installsRunInOrderAndShowFailures()
{
    const QString good = m_local->filePath("good.apk");
    const QString bad = m_local->filePath("bad.apk");
    // The good file begins with bytes the phone's installer accepts as a package; the bad one is
    // plain text and is rejected.
    writeFile(good, QByteArray("PK\x03\x04", 4) + QByteArray(100, 'z'));
    writeFile(bad, "plain text");
    // The worker must not start before both rows are there.
    m_model->installAPKs({good, bad});
    // Both rows exist right after the call, and the list shows the file given last on top.
    QCOMPARE(jobNames(), (QStringList{"Install bad.apk", "Install good.apk"}));
    QVERIFY_TRANSFERS_FINISHED(*m_model, 2);
    QCOMPARE(job("Install good.apk")->state.value(), Case::done);
    const TransferJob failed = *job("Install bad.apk");
    QCOMPARE(failed.state.value(), Case::failed);
    // The row's message carries the installer's own failure text.
    QVERIFY2(failed.state.message().contains("Failure [INSTALL_PARSE_FAILED_NOT_APK"),
             qPrintable(failed.state.message()));

    // The chooser's answer is installed; cancelling it installs nothing.
    m_model->clearFinishedTransfers();
    QStringList answer;
    QString prompt;
    // The picker is replaced by a closure that records the prompt and returns whatever the test
    // has set in answer, so both a cancelled and a confirmed choice can be tried.
    m_model->setApkPicker([&](const QString &text) {
        prompt = text;
        return answer;
    });
    m_model->pickAndInstallAPK();
    QCOMPARE(prompt, QStringLiteral("Choose APK files to install on your phone"));
    // An empty answer counts as a cancelled chooser and queues nothing.
    QVERIFY(m_model->transfers().isEmpty());
    answer = {good};
    m_model->pickAndInstallAPK();
    QCOMPARE(jobNames(), QStringList{"Install good.apk"});
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
}

void ToolsTest::backupPlan()
{
    // Ten photos of 1000 to 1009 bytes are put on the phone; the size tells each one apart.
    const QString camera = "/storage/emulated/0/DCIM/Plan";
    QStringList names;
    for (int i = 0; i < 10; ++i) {
        names << QStringLiteral("IMG_%1.jpg").arg(i);
        writeFile(onPhone(camera + "/" + names.last()), QByteArray(1000 + i, 'p'));
    }
    const QString destination = backupFolder();
    // Four are on the computer already, one of them with another size.
    for (int i = 0; i < 3; ++i)
        writeFile(destination + "/DCIM/Plan/" + names.at(i), QByteArray(1000 + i, 'p'));
    // IMG_3 exists on the computer with only 7 bytes, so it counts as not backed up. The plan then
    // holds IMG_3 to IMG_9: 7 files, 1003 + … + 1009 = 7042 bytes, shown as "7 kB".
    writeFile(destination + "/DCIM/Plan/" + names.at(3), QByteArray(7, 'x'));

    m_model->prepareBackup();
    // The scan runs in the background: the flag is set right after the call and cleared when the
    // plan or a message is ready.
    QVERIFY(m_model->scanningBackup());
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->scanningBackup(), kPatienceMs);
    QVERIFY2(!m_model->message(), qPrintable(m_model->message().value_or(QString())));
    const BackupPlan plan = *m_model->backupPlan();
    QCOMPARE(plan.scanned, 10);
    QCOMPARE(plan.files.size(), 7);
    QCOMPARE(plan.destination, destination);
    QCOMPARE(plan.serial, m_serial);
    // Files are compared by name and size, so IMG_0 to IMG_2 are skipped and the plan starts at
    // IMG_3.
    QCOMPARE(plan.files.first().relative, "DCIM/Plan/" + names.at(3));

    m_model->confirmBackup();
    QVERIFY(!m_model->backupPlan());
    // The whole backup is a single transfer row with a single cancel token, not one row per file.
    QCOMPARE(m_model->transfers().first().name, QStringLiteral("Photo backup (7 files)"));
    QCOMPARE(m_model->transfers().first().state.value(), Case::running);
    QCOMPARE(m_model->tokens().size(), 1);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    const TransferJob row = m_model->transfers().first();
    QCOMPARE(row.state.value(), Case::done);
    // Done count, total and byte sum come from the plan: 7 of 7 files and 7042 bytes.
    QCOMPARE(row.detail, QStringLiteral("7 of 7 \u00B7 7 kB"));
    QCOMPARE(row.progress, 1.0);
    QVERIFY(m_model->tokens().isEmpty());
    // The computer's own file of that name is kept; the photo takes the next free name.
    QCOMPARE(QFileInfo(destination + "/DCIM/Plan/" + names.at(3)).size(), 7);
    // The computer's 7-byte IMG_3 is kept, and the phone's 1003-byte copy is saved beside it under
    // the next free name.
    QCOMPARE(QFileInfo(destination + "/DCIM/Plan/IMG_3 2.jpg").size(), 1003);
    QCOMPARE(QFileInfo(destination + "/DCIM/Plan/" + names.at(9)).size(), 1009);
    // A successful backup reveals its folder once and posts one notice counting the files.
    QCOMPARE(m_browser->revealed, QStringList{destination});
    QCOMPARE(m_notifier->bodies(), QStringList{"7 transfers finished."});

    // Now everything is there.
    m_model->prepareBackup();
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->scanningBackup(), kPatienceMs);
    QCOMPARE(m_model->message(), QStringLiteral("Everything is already backed up (10 files checked)."));
    QVERIFY(!m_model->backupPlan());
    // Removing the photos keeps later backup cases on this phone from finding them.
    QDir(onPhone(camera)).removeRecursively();
}

void ToolsTest::backupMessages()
{
    // The slow phone has an empty model and empty DCIM and Pictures.
    m_model->setMessage(std::nullopt);
    usePhone(m_slow);
    // The empty model makes the scan use the serial as the folder label.
    QVERIFY(m_model->readyDevice()->model.isEmpty());
    m_model->prepareBackup();
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->scanningBackup(), kPatienceMs);
    // A phone with no media in DCIM or Pictures gets a message rather than an empty plan.
    QCOMPARE(m_model->message(), QStringLiteral("No photos or videos found in DCIM or Pictures on this phone."));

    writeFile(onPhone("/storage/emulated/0/Pictures/one.png"), "png");
    m_model->setMessage(std::nullopt);
    m_model->prepareBackup();
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->scanningBackup(), kPatienceMs);
    QVERIFY(m_model->backupPlan());
    // With no model name the folder is named after the serial.
    QCOMPARE(m_model->backupPlan()->destination,
             m_home.path() + "/Pictures/Tessary Backup/" + m_slow);
    QFile::remove(onPhone("/storage/emulated/0/Pictures/one.png"));

    // Without a ready phone nothing is scanned.
    m_model->setBackupPlan(std::nullopt);
    // Clearing the selection leaves no ready device, so the request is refused with a message and
    // no scan starts.
    m_model->setSelectedSerial(std::nullopt);
    m_model->prepareBackup();
    QCOMPARE(m_model->message(), QStringLiteral("Connect and authorize an Android device first."));
    QVERIFY(!m_model->scanningBackup());
}

void ToolsTest::backupWithAFailedPull()
{
    // A plan built by hand skips the scan, so a file can be listed that the phone does not have.
    BackupPlan plan;
    plan.serial = m_serial;
    plan.destination = m_local->filePath("backup");
    plan.scanned = 5;
    for (int i = 0; i < 5; ++i) {
        const QString remote = QStringLiteral("%1/f%2.jpg").arg(m_phoneDir).arg(i);
        // The third file is not on the phone: its pull fails.
        if (i != 2)
            writeFile(onPhone(remote), QByteArray(10, 'f'));
        // mid(20) cuts off "/storage/emulated/0/", so a file such as
        // /storage/emulated/0/Tools3/f0.jpg is saved as Tools3/f0.jpg under the destination.
        plan.files.append(BackupFile{remote, remote.mid(20), 10});
    }
    m_model->setBackupPlan(plan);
    m_model->confirmBackup();
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    const TransferJob row = m_model->transfers().first();
    // One missing file fails the whole row with a count, but the other four are still pulled and
    // the bar still reaches 1.0.
    QCOMPARE(row.state, TransferJob::State::failed("1 file failed"));
    QCOMPARE(row.progress, 1.0);
    // The byte figure is the planned 5 × 10 = 50 bytes, including the file that failed.
    QCOMPARE(row.detail, QStringLiteral("5 of 5 \u00B7 1 failed \u00B7 50 bytes"));
    QVERIFY(QFile::exists(plan.destination + "/" + plan.files.at(4).relative));
    // A backup that ends failed reveals no folder, and its notice counts finished and failed files
    // apart.
    QVERIFY(m_browser->revealed.isEmpty());
    QCOMPARE(m_notifier->bodies(), QStringList{"4 finished, 1 failed."});
    QVERIFY(m_model->tokens().isEmpty());
}

void ToolsTest::backupCancelled()
{
    usePhone(m_slow);
    BackupPlan plan;
    plan.serial = m_serial;
    plan.destination = m_local->filePath("backup");
    // The third file takes twenty seconds over the phone's 2 MB/s link, the others a moment:
    // the backup shows "2 of 5" for that long, however fast or busy the machine is.
    for (int i = 0; i < 5; ++i) {
        const QString remote = QStringLiteral("%1/c%2.mp4").arg(m_phoneDir).arg(i);
        // 40,000,000 bytes over a 2 MB/s link take about twenty seconds, leaving time to cancel
        // during that pull.
        const int size = i == 2 ? 40'000'000 : 100'000;
        writeFile(onPhone(remote), QByteArray(size, 'c'));
        plan.files.append(BackupFile{remote, remote.mid(20), size});
    }
    plan.scanned = 5;
    m_model->setBackupPlan(plan);
    m_model->confirmBackup();
    const QUuid id = m_model->transfers().first().id;
    // "2 of 5" means two files are saved and the third, large one is being pulled.
    QTRY_VERIFY_WITH_TIMEOUT(m_model->transfers().first().detail.startsWith(QStringLiteral("2 of 5 \u00B7 ")), kPatienceMs);
    // The third pull is under way: cancel through the list, as its button does.
    m_model->cancelTransfer(id);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    const TransferJob row = m_model->transfers().first();
    QCOMPARE(row.state.value(), Case::cancelled);
    // The detail counts the cancelled file as the third: 100,000 + 100,000 + 40,000,000 =
    // 40,200,000 bytes, shown as "40.2 MB".
    QCOMPARE(row.detail, QStringLiteral("3 of 5 \u00B7 40.2 MB"));
    // The file whose pull was stopped is not there, not even in part, and neither is its
    // hidden copy.
    const QString folder = QFileInfo(plan.destination + "/" + plan.files.at(2).relative).path();
    // Listing hidden files as well shows that no partial or temporary copy of the cancelled file
    // is left; only the first two files remain.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QFileInfo(plan.files.at(0).relative).fileName(), QFileInfo(plan.files.at(1).relative).fileName()}));
    QVERIFY(!QFile::exists(plan.destination + "/" + plan.files.at(3).relative));
    QVERIFY(!QFile::exists(plan.destination + "/" + plan.files.at(4).relative));
    QVERIFY(m_model->tokens().isEmpty());
}

void ToolsTest::backupBarMovesByBytes()
{
    // A small photo, then a video of nearly all the bytes that takes seconds over the slow
    // phone's 2 MB/s link.
    usePhone(m_slow);
    BackupPlan plan;
    plan.serial = m_serial;
    plan.destination = m_local->filePath("bytes");
    plan.scanned = 2;
    // 1000 bytes and then 8,000,000 bytes; once the first is saved the bar should stand at 1000 /
    // 8,001,000, about 0.0001, rather than at half.
    const QList<int> sizes{1000, 8'000'000};
    for (int i = 0; i < sizes.size(); ++i) {
        const QString remote = QStringLiteral("%1/b%2.mp4").arg(m_phoneDir).arg(i);
        writeFile(onPhone(remote), QByteArray(sizes.at(i), 'b'));
        plan.files.append(BackupFile{remote, remote.mid(20), sizes.at(i)});
    }
    QList<QPair<QString, double>> shown;
    // The receiver object limits the connection to this case: it ends when listening goes out of
    // scope.
    const QObject listening;
    // Every change to the transfer list records the row's detail and progress while it runs, so
    // the values seen during the video can be checked afterwards.
    connect(m_model, &AppModel::transfersChanged, &listening, [&] {
        const TransferJob row = m_model->transfers().first();
        if (row.state.value() == Case::running)
            shown.append({row.detail, row.progress});
    });
    m_model->setBackupPlan(plan);
    m_model->confirmBackup();
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    QCOMPARE(m_model->transfers().first().state.value(), Case::done);
    // The total is 8,001,000 bytes, shown as "8 MB".
    QCOMPARE(m_model->transfers().first().detail, QStringLiteral("2 of 2 \u00B7 8 MB"));

    // Once the photo is saved the bar stands at its share of the bytes, not at half; then it
    // moves with the video's bytes.
    QList<double> whileVideo;
    for (const auto &[detail, progress] : std::as_const(shown)) {
        if (detail.startsWith(QStringLiteral("1 of 2 \u00B7 ")))
            whileVideo << progress;
    }
    QVERIFY(!whileVideo.isEmpty());
    // The first value seen during the video is below 0.01, so the bar did not jump to half when
    // the first of two files was done.
    QVERIFY2(whileVideo.first() < 0.01, qPrintable(QString::number(whileVideo.first())));
    // Later values rise above 0.1 and never go down, so the bar follows the video's bytes.
    QVERIFY2(whileVideo.last() > 0.1, qPrintable(QString::number(whileVideo.last())));
    QVERIFY(std::is_sorted(whileVideo.cbegin(), whileVideo.cend()));
}

void ToolsTest::backupKeepsTwoPhonesOfOneModelApart()
{
    // Both phones hold a different photo of the same name.
    const auto photoOf = [this](const QString &serial) {
        // The two texts are 17 and 15 bytes long, so a size check can't take one phone's photo for
        // the other's.
        return serial == m_phone ? QByteArray("the first phone's") : QByteArray("the other one's");
    };
    const QString photo = "/storage/emulated/0/DCIM/Twins/IMG_0001.jpg";
    QStringList destinations;
    const QString model = m_model->readyDevice()->model;
    for (const QString &serial : {m_phone, m_twin}) {
        usePhone(serial);
        // The twin reports the same model as the plain phone, so both would get the same folder
        // name without a way to tell them apart.
        QCOMPARE(m_model->readyDevice()->model, model);
        // Of different sizes, so neither looks backed up where the other one is.
        writeFile(onPhone(photo), photoOf(serial));
        // Clearing finished rows lets QVERIFY_TRANSFERS_FINISHED and first() refer to this phone's
        // backup only.
        m_model->clearFinishedTransfers();
        m_model->prepareBackup();
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->scanningBackup(), kPatienceMs);
        QVERIFY2(m_model->backupPlan(), qPrintable(m_model->message().value_or(QString())));
        destinations << m_model->backupPlan()->destination;
        m_model->confirmBackup();
        QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
        QCOMPARE(m_model->transfers().first().state.value(), Case::done);
    }
    // The phone that backed up there first keeps the model's folder; the other one has its own.
    QCOMPARE(destinations.first(), m_home.path() + "/Pictures/Tessary Backup/" + model);
    // The second phone of the model gets the model name followed by its serial in brackets.
    QCOMPARE(destinations.last(), m_home.path() + "/Pictures/Tessary Backup/" + model + " (" + m_twin + ")");
    for (qsizetype i = 0; i < 2; ++i) {
        QFile file(destinations.at(i) + "/DCIM/Twins/IMG_0001.jpg");
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each folder holds its own phone's photo, so neither backup overwrote the other.
        QCOMPARE(file.readAll(), photoOf(i == 0 ? m_phone : m_twin));
    }
    // Each phone finds its own backup complete.
    for (const QString &serial : {m_phone, m_twin}) {
        usePhone(serial);
        m_model->setMessage(std::nullopt);
        m_model->prepareBackup();
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->scanningBackup(), kPatienceMs);
        QVERIFY2(m_model->message().value_or(QString()).startsWith("Everything is already backed up"),
                 qPrintable(m_model->message().value_or(QString())));
        QFile::remove(onPhone(photo));
    }
}

void ToolsTest::backupOfAPhoneListingAClimbingNameStaysInItsFolder()
{
    // The phone lists, in its camera folder, a file whose name climbs out of it through a
    // folder both sides hold and lands, on the computer, in the home folder: five levels up
    // from <backup>/DCIM/Climb is the home folder and, on the phone, the root, where /sdcard
    // leads to a real file.
    const QString climbing = QStringLiteral("Climb/../../../../../sdcard/Download/victim.txt");
    const QString wrapper = m_local->filePath("hostile-adb");
    {
        QFile script(wrapper);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script passes every call to the fixture's adb; only for the listing of the DCIM
        // folder does it add one extra line naming the climbing file, and it keeps the real call's
        // exit status.
        script.write("#!/bin/sh\n"
                     "case \"$*\" in\n"
                     "*\"cd '/storage/emulated/0/DCIM/' && pwd -P && ls -lALb\"*)\n"
                     "  \"" + QFile::encodeName(m_fixture->adbPath()) + "\" \"$@\"; status=$?\n"
                     "  printf '%s\\n' '-rw-rw---- 1 u0_a123 media_rw 12 2026-01-01 10:00 " + climbing.toUtf8() + "'\n"
                     "  exit $status;;\n"
                     "esac\n"
                     "exec \"" + QFile::encodeName(m_fixture->adbPath()) + "\" \"$@\"\n");
    }
    // The script must be executable by its owner to be used as the adb program.
    QVERIFY(QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ADB::shared().setCandidatesForTesting({wrapper});
    // The guard puts the fixture's adb back even if a check ends the case early, so later cases
    // don't run through the script.
    const auto restore = qScopeGuard([this] { ADB::shared().setCandidatesForTesting({m_fixture->adbPath()}); });

    // A file exists on both sides at the path the name climbs to, so a pull that followed the name
    // would find something to copy and something to overwrite.
    writeFile(onPhone("/storage/emulated/0/Download/victim.txt"), "from a phone");
    writeFile(onPhone("/storage/emulated/0/DCIM/Climb/ok.jpg"), "ok");
    const QString victim = m_home.path() + "/sdcard/Download/victim.txt";
    writeFile(victim, "the user's");
    // The backup folder's DCIM/Climb is made beforehand so the climbing path can resolve on the
    // computer.
    QVERIFY(QDir().mkpath(backupFolder() + "/DCIM/Climb"));
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(onPhone("/storage/emulated/0/Download/victim.txt"));
        QDir(onPhone("/storage/emulated/0/DCIM/Climb")).removeRecursively();
        QDir(m_home.path() + "/sdcard").removeRecursively();
    });

    // The scan leaves the name out.
    m_model->prepareBackup();
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->scanningBackup(), kPatienceMs);
    QVERIFY2(m_model->backupPlan(), qPrintable(m_model->message().value_or(QString())));
    BackupPlan plan = *m_model->backupPlan();
    QStringList relatives;
    for (const BackupFile &file : plan.files)
        relatives << file.relative;
    // The scan keeps the ordinary file but drops the name with "..", checked by joining all
    // relative paths and searching for "..".
    QVERIFY2(relatives.contains("DCIM/Climb/ok.jpg") && !relatives.join('|').contains(".."),
             qPrintable(relatives.join('|')));

    // A plan that holds it all the same fails that file and writes nothing for it.
    plan.files.append(BackupFile{"/storage/emulated/0/DCIM/" + climbing, "DCIM/" + climbing, 12});
    m_model->setBackupPlan(plan);
    m_model->confirmBackup();
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    // Only the climbing file fails; the ordinary file is still saved.
    QCOMPARE(m_model->transfers().first().state, TransferJob::State::failed("1 file failed"));
    QVERIFY(QFile::exists(plan.destination + "/DCIM/Climb/ok.jpg"));
    QFile file(victim);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The user's file is unchanged and no other file, hidden or not, was written beside it.
    QCOMPARE(file.readAll(), QByteArray("the user's"));
    QCOMPARE(QDir(m_home.path() + "/sdcard/Download").entryList(QDir::Files | QDir::Hidden), QStringList{"victim.txt"});
}

void ToolsTest::dragPayloads()
{
    // The dragged row is not in the selection, so the payload carries that row alone.
    const FileEntry row = entryFor(m_phoneDir + "/d.txt", false);
    const QSet<QString> selection{m_phoneDir + "/a", m_phoneDir + "/b", m_phoneDir + "/c"};
    std::unique_ptr<QMimeData> alone(m_model->androidProvider(row, selection));
    QVERIFY(alone->hasFormat("com.quorvane.tessary.paths"));
    QVERIFY(alone->hasFormat("text/uri-list"));
    // The custom format carries the pane the drag began on and its paths, encoded as JSON.
    const auto payload = DroppedPaths::fromJson(alone->data("com.quorvane.tessary.paths"));
    QCOMPARE(payload, (DroppedPaths{DragSide::android, {row.path}}));
    // Asking for the paths pulls nothing.
    QVERIFY(m_model->transfers().isEmpty());

    const QString local = m_local->filePath("x.txt");
    writeFile(local, "x");
    // Here the dragged row is in the selection, so both selected paths go into the custom format,
    // while the URL list holds only the local file.
    std::unique_ptr<QMimeData> mac(m_model->macProvider(entryFor(local, false), {local, "/other"}));
    QCOMPARE(mac->urls(), QList<QUrl>{QUrl::fromLocalFile(local)});
    const auto macPayload = DroppedPaths::fromJson(mac->data("com.quorvane.tessary.paths"));
    QCOMPARE(macPayload->side, DragSide::mac);
    QCOMPARE(macPayload->paths.size(), 2);
}

void ToolsTest::dropsOnPanes()
{
    const QString file = m_local->filePath("finder.txt");
    writeFile(file, "from another application");
    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(file)});
    // Plain file URLs dropped on the computer pane are left to the drop target, so handleDrop
    // returns false and queues nothing.
    QVERIFY(!m_model->handleDrop(&other, DragSide::mac));
    QVERIFY(m_model->transfers().isEmpty());

    m_model->setAndroidPath(m_phoneDir);
    // The same URLs dropped on the phone pane are pushed into the phone pane's current folder.
    QVERIFY(m_model->handleDrop(&other, DragSide::android));
    QTRY_VERIFY_WITH_TIMEOUT(job("finder.txt"), kPatienceMs);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    QCOMPARE(job("finder.txt")->state.value(), Case::done);
    QVERIFY(QFile::exists(onPhone(m_phoneDir + "/finder.txt")));

    // A drop onto the pane it came from, and an undecodable payload, do nothing.
    m_model->clearFinishedTransfers();
    QMimeData own;
    own.setData("com.quorvane.tessary.paths", DroppedPaths{DragSide::android, {m_phoneDir + "/finder.txt"}}.toJson());
    // These drops return true, marking them as handled, though neither queues a transfer.
    QVERIFY(m_model->handleDrop(&own, DragSide::android));
    QMimeData broken;
    // The JSON is cut off before its closing brace, so it can't be decoded.
    broken.setData("com.quorvane.tessary.paths", "{\"side\":\"mac\"");
    QVERIFY(m_model->handleDrop(&broken, DragSide::android));
    QCOMPARE(m_model->transfers().size(), 0);

    // Phone rows dropped on the computer pane are pulled into its folder, duplicates once.
    QMimeData rows;
    rows.setData("com.quorvane.tessary.paths",
                 DroppedPaths{DragSide::android, {m_phoneDir + "/finder.txt", m_phoneDir + "/finder.txt"}}.toJson());
    const QString into = m_local->filePath("into");
    QVERIFY(QDir().mkpath(into));
    // The pull goes into the computer pane's folder at the time of the drop.
    m_model->setMacPath(into);
    QVERIFY(m_model->handleDrop(&rows, DragSide::mac));
    QTRY_VERIFY_WITH_TIMEOUT(job("finder.txt"), kPatienceMs);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    QCOMPARE(jobNames(), QStringList{"finder.txt"});
    QVERIFY(QFile::exists(into + "/finder.txt"));
}

void ToolsTest::dropsOnRows()
{
    // The upper-case extension still marks the file as a package to install.
    const QString apk = m_local->filePath("App.APK");
    const QString photo = m_local->filePath("photo.jpg");
    writeFile(apk, QByteArray("PK\x03\x04", 4) + QByteArray(10, 'a'));
    writeFile(photo, "jpeg");
    const QString folder = m_phoneDir + "/Album";
    QVERIFY(QDir().mkpath(onPhone(folder)));
    QMimeData fromMac;
    fromMac.setData("com.quorvane.tessary.paths", DroppedPaths{DragSide::mac, {apk, photo}}.toJson());
    // Dropped on a folder row, the package is installed and the photo is copied into that folder.
    m_model->handleRowDrop(&fromMac, entryFor(folder, true), DragSide::android);
    QTRY_VERIFY_WITH_TIMEOUT(job("photo.jpg"), kPatienceMs);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 2);
    QCOMPARE(job("Install App.APK")->state.value(), Case::done);
    QCOMPARE(job("photo.jpg")->state.value(), Case::done);
    QVERIFY(QFile::exists(onPhone(folder + "/photo.jpg")));
    // The installed package is not copied onto the phone as a file.
    QVERIFY(!QFile::exists(onPhone(folder + "/App.APK")));

    // Phone rows on a computer file row go to the pane's folder, not into the file.
    m_model->clearFinishedTransfers();
    const QString target = m_local->filePath("target.txt");
    writeFile(target, "t");
    writeFile(onPhone(folder + "/shot.jpg"), "shot");
    // Of the three items only the phone one is transferred; a computer path dropped on the
    // computer pane and one with no side queue nothing.
    const QList<DroppedPaths> items{DroppedPaths{DragSide::android, {folder + "/shot.jpg"}},
                                    DroppedPaths{DragSide::mac, {photo}}, DroppedPaths{std::nullopt, {photo}}};
    m_model->handleRowDrop(items, entryFor(target, false), DragSide::mac);
    QTRY_VERIFY_WITH_TIMEOUT(job("shot.jpg"), kPatienceMs);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    QCOMPARE(jobNames(), QStringList{"shot.jpg"});
    QVERIFY(QFile::exists(m_local->filePath("shot.jpg")));
    // A file row is not a folder, so the pull goes to the pane's folder and not into target.txt.
    QCOMPARE(m_model->transfers().first().spec->destDir, m_local->path());

    // An undecodable payload on a row is ignored.
    m_model->clearFinishedTransfers();
    QMimeData broken;
    // A JSON array is valid JSON but not the expected object, so the drop is ignored.
    broken.setData("com.quorvane.tessary.paths", "[]");
    m_model->handleRowDrop(&broken, entryFor(folder, true), DragSide::android);
    QVERIFY(m_model->transfers().isEmpty());
}

void ToolsTest::phoneRowPulledForOtherApplications()
{
    writeFile(onPhone(m_phoneDir + "/out.txt"), "for another application");
    std::unique_ptr<QMimeData> data(
        m_model->androidProvider(entryFor(m_phoneDir + "/out.txt", false), {}));
    // Asking for the URLs is what pulls the file, into the drag folder, and blocks until it is
    // there.
    const QList<QUrl> urls = data->urls();
    QCOMPARE(urls.size(), 1);
    const QString pulled = urls.first().toLocalFile();
    QVERIFY2(pulled.startsWith(DragFolder::path() + "/"), qPrintable(pulled));
    QVERIFY(pulled.endsWith("/out.txt"));
    QFile file(pulled);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("for another application"));
    QCOMPARE(job("out.txt")->state.value(), Case::done);
    // The row has no spec because it was made for a drag, not queued as an ordinary transfer.
    QVERIFY(!job("out.txt")->spec);
    // Asking again does not pull again.
    QCOMPARE(data->urls(), urls);
    QCOMPARE(m_model->transfers().size(), 1);

    // A missing file ends its row failed, and the receiver gets no file.
    std::unique_ptr<QMimeData> missing(
        m_model->androidProvider(entryFor(m_phoneDir + "/gone.txt", false), {}));
    // A missing phone file gives no URLs at all, rather than a path to an empty or partial file.
    QVERIFY(missing->urls().isEmpty());
    QCOMPARE(job("gone.txt")->state.value(), Case::failed);
}

void ToolsTest::draggedFolderWithAnUnreadableFolderFails()
{
    // The twin refuses reading Shared/Locked, so pulling the Shared folder can't be complete.
    usePhone(m_twin);
    const QString shared = "/storage/emulated/0/Shared";
    writeFile(onPhone(shared + "/a.txt"), "a");
    writeFile(onPhone(shared + "/Locked/secret.txt"), "secret");
    FileEntry entry = entryFor(shared, true);
    std::unique_ptr<QMimeData> data(m_model->androidProvider(entry, {}));
    // The other application gets no folder that lacks what could not be read.
    QVERIFY(data->urls().isEmpty());
    const std::optional<TransferJob> row = job("Shared");
    QVERIFY(row);
    // The row names the folder that couldn't be read, inside curly quotes.
    QCOMPARE(row->state, TransferJob::State::failed("Couldn't read the phone folder “" + shared + "/Locked”."));
    // Nothing is left in the drag folder under the folder's name.
    QDirIterator pulled(DragFolder::path(), {"Shared"}, QDir::AllEntries | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY(!pulled.hasNext());
    QDir(onPhone(shared)).removeRecursively();
}

void ToolsTest::dragFolderCleanUpNeverFollowsALink_data()
{
    QTest::addColumn<bool>("linkInsideTheFolder");
    QTest::newRow("a link in the folder's place") << false;
    QTest::newRow("a link inside the folder") << true;
}

// Someone else's files that a link leads to survive the start-up clean-up.
void ToolsTest::dragFolderCleanUpNeverFollowsALink()
{
    QFETCH(bool, linkInsideTheFolder);
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    // For this object's lifetime TMPDIR, and so the drag folder, lies inside the case's own
    // temporary folder.
    const TemporaryFolder scratch(temporary.path());
    const QString victim = m_home.path() + "/victim";
    writeFile(victim + "/kept.txt", "not Tessary's");
    const QString folder = DragFolder::path();
    QVERIFY(!folder.isEmpty());
    // This confirms DragFolder::path follows TMPDIR; without it the case could touch the real
    // temporary folder.
    QVERIFY(folder.startsWith(temporary.path() + "/"));
    if (linkInsideTheFolder) {
        QVERIFY(DragFolder::prepare().usable());
        writeFile(folder + "/old/pulled.txt", "an earlier drag");
        QVERIFY(QFile::link(victim, folder + "/old/link"));
    } else {
        // Here the drag folder's own path is a link to the folder that must survive.
        QVERIFY(QFile::link(victim, folder));
    }

    // Making a new model runs the start-up clean-up of the drag folder, which this case is about.
    delete m_model;
    m_model = new AppModel;
    QCOMPARE(QDir(victim).entryList(QDir::Files), QStringList{"kept.txt"});
    // Both checks are needed: exists follows links, so a link left in the folder's place is caught
    // only by isSymLink.
    QVERIFY(!QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink());
    // The new model has no phone selected, so usePhone is run again to leave it like every other
    // case's model.
    usePhone(m_phone);
}

void ToolsTest::dragFolderThatIsNotTheUsersAloneIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("a link") << "link" << "is a link";
    QTest::newRow("open to others") << "open" << "is open to other users";
    QTest::newRow("another user's") << "foreign" << "belongs to another user";
}

void ToolsTest::dragFolderThatIsNotTheUsersAloneIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    // Giving a folder to another user needs root, so that row is skipped otherwise.
    if (kind == "foreign" && geteuid() != 0)
        QSKIP("a folder of another user needs root");
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const TemporaryFolder scratch(temporary.path());
    const QString folder = DragFolder::path();
    const QString victim = m_home.path() + "/elsewhere";
    QVERIFY(QDir().mkpath(victim));
    if (kind == "link") {
        QVERIFY(QFile::link(victim, folder));
    } else {
        // The folder is made before the model uses it, with mode 0777 (open to everyone) or 0700
        // (owner only, then given to another owner).
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), kind == "open" ? 0777 : 0700) == 0);
        if (kind == "foreign")
            QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
    }

    writeFile(onPhone(m_phoneDir + "/wanted.txt"), "phone file");
    // QCoro::waitFor runs the event loop until the pull ends and gives back its error message, if
    // any.
    const std::optional<QString> failure = QCoro::waitFor(pullFailure(m_model, m_phoneDir + "/wanted.txt"));
    QVERIFY(failure);
    // The message names both the folder and the problem found with it.
    QVERIFY2(failure->contains(problem) && failure->contains(folder), qPrintable(*failure));
    QCOMPARE(job("wanted.txt")->state.value(), Case::failed);
    QCOMPARE(job("wanted.txt")->state.message(), *failure);
    // Neither the link's target nor the refused folder receives the pulled file.
    QVERIFY(QDir(victim).isEmpty());
    QVERIFY(QDir(folder).isEmpty());
}

void ToolsTest::previewToggles()
{
    // A stand-in preview program that stays open until it is told to go.
    const QString program = m_local->filePath("preview.sh");
    // The script stays running for a minute, long enough to check the preview's process state.
    writeFile(program, "#!/bin/sh\nexec sleep 60\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    m_model->setPreviewProgram(program);
    const QString a = m_local->filePath("a.txt");
    const QString b = m_local->filePath("b.txt");
    writeFile(a, "a");
    writeFile(b, "b");

    // A folder is ignored, so no process is started.
    m_model->quickLookMac(m_local->path()); // a folder: nothing
    QVERIFY(!m_model->quickLookProcess());

    m_model->quickLookMac(a);
    QTRY_COMPARE_WITH_TIMEOUT(m_model->quickLookProcess()->state(), QProcess::Running, kPatienceMs);
    // The model starts the program with "--preview" and the file path.
    QCOMPARE(m_model->quickLookProcess()->arguments(), (QStringList{"--preview", a}));
    // Asking to preview the file already open closes the preview.
    m_model->quickLookMac(a);
    QVERIFY(!m_model->quickLookProcess());

    m_model->quickLookMac(a);
    QTRY_COMPARE_WITH_TIMEOUT(m_model->quickLookProcess()->state(), QProcess::Running, kPatienceMs);
    // A different file replaces the open preview rather than closing it.
    m_model->quickLookMac(b);
    QCOMPARE(m_model->quickLookURL(), b);
    QTRY_COMPARE_WITH_TIMEOUT(m_model->quickLookProcess()->state(), QProcess::Running, kPatienceMs);

    // A phone file is pulled first; the key pressed again closes the preview.
    writeFile(onPhone(m_phoneDir + "/p.txt"), "phone");
    m_model->goAndroid(m_phoneDir);
    // The phone pane must list the file before it can be previewed.
    QTRY_VERIFY_WITH_TIMEOUT(std::ranges::any_of(m_model->androidItems(),
                                    [&](const FileEntry &entry) { return entry.path == m_phoneDir + "/p.txt"; }), kPatienceMs);
    m_model->quickLookMac(b); // close the open one
    QVERIFY(!m_model->quickLookProcess());
    // A phone file is first pulled to the computer, as a transfer row, and the local copy is
    // previewed.
    m_model->quickLookAndroid(m_phoneDir + "/p.txt");
    QTRY_VERIFY_WITH_TIMEOUT(m_model->quickLookProcess() && m_model->quickLookProcess()->state() == QProcess::Running, kPatienceMs);
    QVERIFY(m_model->quickLookURL()->endsWith("/p.txt"));
    QCOMPARE(job("p.txt")->state.value(), Case::done);
    // The second request for the same phone file closes the preview again, without pulling once
    // more.
    m_model->quickLookAndroid(m_phoneDir + "/p.txt");
    QVERIFY(!m_model->quickLookProcess());
}

void ToolsTest::screenshot()
{
    // Taken before the call, so every second in which the file could have been named lies between
    // this and now plus one second.
    const QDateTime before = QDateTime::currentDateTime();
    m_model->takeScreenshot();
    // The model selects the new file in the computer pane once it is saved, which signals the
    // screenshot is done.
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->macSelection().isEmpty(), kPatienceMs);
    QVERIFY(!m_model->message());
    const QString path = *m_model->macSelection().begin();
    QCOMPARE(QFileInfo(path).path(), m_local->path());
    const QString name = QFileInfo(path).fileName();
    bool named = false;
    // Tries each second from before to one second after now; for example, a run from 10:00:05 to
    // 10:00:06 tries 10:00:05, 10:00:06 and 10:00:07.
    for (QDateTime at = before; at <= QDateTime::currentDateTime().addSecs(1); at = at.addSecs(1))
        named = named || name == screenshotFileName(at);
    QVERIFY2(named, qPrintable(name));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(8).startsWith("\x89PNG"));
    bool listed = false;
    for (const FileEntry &entry : m_model->macItems())
        listed = listed || entry.path == path;
    QVERIFY(listed);

    // With no phone selected the screenshot is refused with a message.
    m_model->setSelectedSerial(std::nullopt);
    m_model->takeScreenshot();
    QCOMPARE(m_model->message(), QStringLiteral("Connect and authorize an Android device first."));
}

void ToolsTest::screenshotsOfOneSecondAreAllKept()
{
    // The folder already holds a file of every name the screenshots could take in the next
    // minute; none of them is replaced.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList existing;
    // Seconds −1 to 59 give 61 files, covering every name the two screenshots could take for the
    // next minute.
    for (int second = -1; second < 60; ++second) {
        existing << m_local->filePath(screenshotFileName(now.addSecs(second)));
        writeFile(existing.last(), "the user's");
    }
    m_model->takeScreenshot();
    m_model->takeScreenshot();
    // The two screenshots must add exactly two files, for 63 in all.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(m_local->path()).entryList(QDir::Files).size(), existing.size() + 2, kPatienceMs);
    QVERIFY(!m_model->message());
    for (const QString &path : std::as_const(existing)) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the user's"));
    }
    // Both new ones are images under numbered screenshot names ("… 3.png" when both came
    // in the same second).
    const QStringList added = QDir(m_local->path()).entryList(QDir::Files | QDir::Hidden);
    int images = 0;
    for (const QString &name : added) {
        if (existing.contains(m_local->filePath(name)))
            continue;
        // Each new name ends in " 2.png" or " 3.png", the numbered forms used when the plain name
        // is taken.
        QVERIFY2(QRegularExpression("^Android Screenshot .* [23]\\.png$").match(name).hasMatch(), qPrintable(name));
        QFile file(m_local->filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(8).startsWith("\x89PNG"));
        ++images;
    }
    QCOMPARE(images, 2);
}

void ToolsTest::connectRefused()
{
    // The phone information and storages are read fresh.
    m_model->setStorages({});
    QCoro::waitFor(m_model->loadPhoneInfo());
    QVERIFY(m_model->phoneInfo());
    QCOMPARE(m_model->phoneInfo()->serial, m_serial);
    QVERIFY(!m_model->storages().isEmpty());

    int refreshes = 0;
    connect(m_model, &AppModel::devicesChanged, this, [&] { ++refreshes; });
    // Setting the list empty may itself emit devicesChanged, so the counter is reset after it and
    // counts only refreshes caused by the connect.
    m_model->setDevices({});
    refreshes = 0;
    // Port 1 on the local machine refuses the connection, so adb reports an error.
    QCoro::waitFor(m_model->connectWireless(QStringLiteral("127.0.0.1:1")));
    QVERIFY(m_model->message());
    // adb's own words, such as "failed to connect to '127.0.0.1:1': Connection refused".
    QVERIFY2(m_model->message()->contains("127.0.0.1:1"), qPrintable(*m_model->message()));
    // The device list was read again right after the attempt.
    QVERIFY(refreshes > 0);
    // The refresh found the phones again, so the list emptied above is filled.
    QVERIFY(!m_model->devices().isEmpty());
}

QTEST_GUILESS_MAIN(ToolsTest)
#include "tst_tools.moc"
