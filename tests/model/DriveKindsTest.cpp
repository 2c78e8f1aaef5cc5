/*
 * Runs Qt tests of which mounted file systems the model lists as drives, and of how a move off a
 * FUSE-mounted drive behaves, using real scratch mounts that need root. Each test gets a fresh
 * ProbeLog from init, which installs a FUSE type probe that counts its calls and flags any call
 * made on the application's main thread; cleanup removes that probe again. The tmpfs test points
 * adb at a path that does not exist, so no phone is found, while the move test starts a phone
 * fixture instead. runDriveKindsTests runs the whole class under QTest.
 */
#include "ModelTests.h"
#include "Patience.h"

#include "PhoneFixture.h"
#include "RecordingPlatform.h"
#include "ScratchMount.h"

#include "bridge/ADB.h"
#include "drives/Drives.h"
#include "drives/FuseTypes.h"
#include "drives/MountQuery.h"
#include "model/AppModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QTest>
#include <QThread>

#include <QCoro/QCoroTask>

#include <unistd.h>

namespace {

// Whether a device probe ran on the main thread.
struct ProbeLog
{
    // Guards both fields, since the probe can run on worker threads while the test thread reads
    // the results.
    QMutex lock;
    int probes = 0;
    // Set once and never cleared, so a single main-thread probe among many fails the test.
    bool onMainThread = false;
};

// True only when the file opened and every byte was written; a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that can't be opened yields a marker text, so a comparison against expected content
    // fails with a readable value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

bool isFuse(const ScratchMount &mount)
{
    // Takes the uppermost mount at the scratch mount point, so an entry stacked over an earlier
    // one decides; any type beginning with "fuse", such as fuseblk, counts as FUSE.
    const std::optional<MountEntry> entry = MountTable::topmost(MountQuery::mountTable(), mount.mountPoint());
    return entry && entry->fsType.startsWith(QLatin1String("fuse"));
}

} // namespace

// The drive chips the model offers, and the write guard before moves off a drive.
class DriveKindsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void memoryFileSystemsAreNoDrives();
    void movingOffAFuseDriveNeverProbesOnTheMainThread_data();
    void movingOffAFuseDriveNeverProbesOnTheMainThread();

private:
    std::shared_ptr<ProbeLog> m_log;
};

void DriveKindsTest::initTestCase()
{
    // Skips every test in the class for a non-root user, since each one mounts scratch volumes.
    if (::geteuid() != 0)
        QSKIP("mounting a test volume under /media needs root");
}

void DriveKindsTest::init()
{
    m_log = std::make_shared<ProbeLog>();
    // The lambda captures the shared_ptr by value, so the log stays alive for any probe still
    // running after cleanup resets m_log.
    FuseTypes::setProbeForTesting([log = m_log](const QString &) {
        QMutexLocker locker(&log->lock);
        ++log->probes;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            log->onMainThread = true;
        // Every probe answers exfat whatever the path, which the move test expects to see as the
        // format exFAT.
        return QStringLiteral("exfat");
    });
}

void DriveKindsTest::cleanup()
{
    // An empty function clears the installed probe before the log is dropped.
    FuseTypes::setProbeForTesting({});
    m_log.reset();
}

void DriveKindsTest::memoryFileSystemsAreNoDrives()
{
    // A nonexistent adb path keeps phones out of this test, so only drives change the model.
    ADB::shared().setCandidatesForTesting({QStringLiteral("/nonexistent/tessary-test/adb")});
    RecordingPlatform platform;
    AppModel model;
    // Waiting for the first scan lets the mounts below arrive as new drives rather than as part of
    // the start-up list.
    QCoro::waitFor(model.refreshDrives());

    // A tmpfs under /media first, then a disk: only the disk is a drive, opened and announced.
    ScratchMount memory;
    QVERIFY2(memory.mountTmpfs(true), qPrintable(memory.error()));
    ScratchMount disk;
    QVERIFY2(disk.mountExfatImage(false), qPrintable(disk.error()));
    QTRY_COMPARE_WITH_TIMEOUT(model.macPath(), disk.mountPoint(), kPatienceMs);
    QVERIFY(Drives::drive(disk.mountPoint(), model.drives()));
    QVERIFY(!Drives::drive(memory.mountPoint(), model.drives()));
    // Exactly one notice, for the disk: the tmpfs produced none.
    QCOMPARE(platform.notifier->posted.size(), 1);
    QCOMPARE(platform.notifier->posted.first().title, disk.name() + " connected");
}

void DriveKindsTest::movingOffAFuseDriveNeverProbesOnTheMainThread_data()
{
    QTest::addColumn<bool>("readOnly");
    // The bool is the read-only flag passed to mountExfatImage.
    QTest::newRow("writable drive: the file moves") << false;
    QTest::newRow("read-only drive: the move is refused") << true;
}

void DriveKindsTest::movingOffAFuseDriveNeverProbesOnTheMainThread()
{
    QFETCH(bool, readOnly);
    PhoneFixture fixture;
    QVERIFY2(fixture.start(), qPrintable(fixture.errorString()));
    const QString serial = fixture.addPhone();
    QVERIFY2(!serial.isEmpty(), qPrintable(fixture.errorString()));
    ADB::shared().setCandidatesForTesting({fixture.adbPath()});

    ScratchMount drive;
    QVERIFY2(drive.mountExfatImage(readOnly), qPrintable(drive.error()));
    if (!isFuse(drive))
        QSKIP("the kernel's own exFAT driver mounted the image: there is no FUSE type to probe");
    // A file on the writable drive; the read-only drive is moved off as a whole.
    const QString photo = drive.mountPoint() + QStringLiteral("/photo.jpg");
    if (!readOnly)
        QVERIFY(writeFile(photo, "jpeg bytes"));

    RecordingPlatform platform;
    AppModel model;
    // Waits for a ready phone, the target of the move.
    QTRY_COMPARE_WITH_TIMEOUT(model.readyDevice().has_value(), true, kPatienceMs);
    // The start-up scan learned the drive's type, off the main thread.
    QTRY_VERIFY_WITH_TIMEOUT(Drives::drive(drive.mountPoint(), model.drives()), kPatienceMs);
    // The probe's lowercase answer exfat is published as exFAT.
    QCOMPARE(Drives::drive(drive.mountPoint(), model.drives())->format, QStringLiteral("exFAT"));

    // The read-only case passes the drive's mount point, the writable case the single file.
    model.requestMove(true, QStringList{readOnly ? drive.mountPoint() : photo});
    if (readOnly) {
        QCOMPARE(model.message(),
                 QStringLiteral("Files on a read-only drive can't be moved, because the "
                                "originals can't be removed. Use Copy instead."));
        // No pending request is left for confirmMove to act on.
        QVERIFY(!model.moveRequest());
    } else {
        QVERIFY(model.moveRequest());
        model.confirmMove();
        // hostPath maps the phone's storage root to the fixture's folder on the computer, where
        // the moved file must appear.
        const QString onPhone = fixture.hostPath(serial, QStringLiteral("/storage/emulated/0/photo.jpg"));
        QTRY_COMPARE_WITH_TIMEOUT(readFile(onPhone), QByteArray("jpeg bytes"), kPatienceMs);
        // The moved original goes to the (recording) trash.
        QTRY_COMPARE_WITH_TIMEOUT(platform.trash->paths, QStringList{photo}, kPatienceMs);
    }
    // Checked after both branches; the lock keeps the read from racing a probe still running on a
    // worker thread.
    QMutexLocker locker(&m_log->lock);
    QVERIFY(m_log->probes > 0);
    QVERIFY(!m_log->onMainThread);
}

int runDriveKindsTests(int argc, char **argv)
{
    DriveKindsTest test;
    // Returns QTest's exit status for the whole class.
    return QTest::qExec(&test, argc, argv);
}

#include "DriveKindsTest.moc"
