/*
 * Runs Qt tests of how AppModel publishes the scanned drive list, turns eject failures into
 * messages, words the "connected" notice and follows mounts and unmounts. RecordingPlatform
 * supplies an ejector and a notifier that record what the model asks of them, and the tests
 * inspect those records. initTestCase points adb at a missing path and replaces HOME with a
 * temporary folder holding Downloads, which cleanupTestCase undoes; the pane is expected to return
 * to that Downloads when its drive leaves. driveNamed builds DriveInfo values by hand for tests
 * that need no real mount, and only the last test mounts a scratch volume, which needs root.
 */
#include "ModelTests.h"
#include "Patience.h"
#include "RecordingPlatform.h"
#include "ScratchMount.h"

#include "bridge/ADB.h"
#include "drives/Drives.h"
#include "model/AppModel.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <unistd.h>

#include <QCoro/QCoroTask>

namespace {

// fsType is the lowercased format, so NTFS gives ntfs; the URL is /media/ plus the name, so Backup
// gives /media/Backup, the path the eject test expects; total and free default to 0.
DriveInfo driveNamed(const QString &name, const QString &format, bool readOnly, qint64 total = 0,
                     qint64 free = 0)
{
    DriveInfo drive;
    drive.url = QUrl::fromLocalFile("/media/" + name);
    drive.name = name;
    drive.fsType = format.toLower();
    drive.format = format;
    drive.isReadOnly = readOnly;
    drive.total = total;
    drive.free = free;
    return drive;
}

QString downloads()
{
    // The tests compare the pane's path against this location once HOME has been replaced.
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

} // namespace

// The model's side of external drives: the published list, eject, the "connected"
// notice, and following mounts and unmounts.
class DrivesModelTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void refreshPublishesScanAndCallsBack();
    void ejectFailureBecomesMessage();
    void notificationText_data();
    void notificationText();
    void noNotificationWithoutDesktopService();
    void vanishedDriveSendsPaneHome();
    void newMountIsOpenedOnceAndUnmountLeavesIt();
    void cleanupTestCase();

private:
    QTemporaryDir m_home;
    QByteArray m_savedHome;
};

void DrivesModelTest::initTestCase()
{
    ADB::shared().setCandidatesForTesting({QStringLiteral("/nonexistent/tessary-test/adb")});
    // A home with a download folder, where the pane goes when a drive leaves.
    QVERIFY(m_home.isValid());
    QVERIFY(QDir(m_home.path()).mkpath("Downloads"));
    // Saved so cleanupTestCase can restore HOME for the test classes run after this one in the
    // same process.
    m_savedHome = qgetenv("HOME");
    // encodeName turns the path into the local 8-bit encoding the environment holds.
    qputenv("HOME", QFile::encodeName(m_home.path()));
}

void DrivesModelTest::cleanupTestCase()
{
    qputenv("HOME", m_savedHome);
}

void DrivesModelTest::refreshPublishesScanAndCallsBack()
{
    AppModel model;
    std::optional<QList<DriveInfo>> handed;
    // waitFor blocks until the refresh coroutine finishes, so the callback has set handed before
    // the checks run.
    QCoro::waitFor(model.refreshDrives([&](const QList<DriveInfo> &drives) { handed = drives; }));
    QVERIFY(handed);
    QCOMPARE(*handed, model.drives());
    // A second scan matches the published list as long as no drive changes between the two calls.
    QCOMPARE(model.drives(), Drives::scan());
}

void DrivesModelTest::ejectFailureBecomesMessage()
{
    RecordingPlatform platform;
    RecordingEjector *ejector = platform.ejector;
    AppModel model;
    const DriveInfo drive = driveNamed("Backup", "exFAT", false);

    model.eject(drive);
    // Ejecting is asynchronous: the recorder logs the mount path once the request reaches it, and
    // a success leaves no message.
    QTRY_COMPARE_WITH_TIMEOUT(ejector->mountPaths, QStringList{"/media/Backup"}, kPatienceMs);
    QCOMPARE(model.message(), std::nullopt);

    // From here the recorder fails for this path with the given reason, which the model quotes
    // after the drive's name.
    ejector->failures.insert(QStringLiteral("/media/Backup"), QStringLiteral("target is busy"));
    model.eject(drive);
    QTRY_COMPARE_WITH_TIMEOUT(model.message(), QStringLiteral("Couldn't eject \u201CBackup\u201D: target is busy"), kPatienceMs);
}

void DrivesModelTest::notificationText_data()
{
    QTest::addColumn<DriveInfo>("drive");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    // Three wordings: NTFS gets its own read-only sentence, another read-only format a short note,
    // and a writable drive its format and capacity.
    QTest::newRow("NTFS") << driveNamed("Win", "NTFS", true) << "Win connected"
                          << "NTFS drive, mounted read-only: you can copy files from it, but not onto it.";
    QTest::newRow("read-only") << driveNamed("Card", "exFAT", true) << "Card connected"
                               << "exFAT drive (read-only).";
    const DriveInfo writable = driveNamed("Stick", "FAT", false, 64'000'000'000, 12'300'000'000);
    // The body is built from the same value's capacityText, so the expectation does not depend on
    // how sizes are printed.
    QTest::newRow("writable") << writable << "Stick connected"
                              << "FAT drive \u00B7 " + writable.capacityText();
}

void DrivesModelTest::notificationText()
{
    QFETCH(DriveInfo, drive);
    QFETCH(QString, title);
    QFETCH(QString, body);
    RecordingPlatform platform;
    RecordingNotifier *notifier = platform.notifier;
    AppModel model;
    // The notice is posted before notifyDrive returns: the count is checked without waiting.
    model.notifyDrive(drive);
    QCOMPARE(notifier->posted.size(), 1);
    QCOMPARE(notifier->posted.first().title, title);
    QCOMPARE(notifier->posted.first().body, body);
}

void DrivesModelTest::noNotificationWithoutDesktopService()
{
    RecordingPlatform platform;
    RecordingNotifier *notifier = platform.notifier;
    // With the notifier reporting no desktop service, the model must post nothing.
    notifier->available = false;
    AppModel model;
    model.notifyDrive(driveNamed("Stick", "FAT", false));
    QVERIFY(notifier->posted.isEmpty());
}

void DrivesModelTest::vanishedDriveSendsPaneHome()
{
    AppModel model;
    // A fresh UUID makes sure no real mount exists at this path.
    const QString gone = "/media/tessary-gone-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    model.setMacPath(gone + "/Movies");
    // false reports the path as unmounted while the pane shows a folder inside it.
    model.volumesChanged(false, gone);
    QTRY_COMPARE_WITH_TIMEOUT(model.macPath(), downloads(), kPatienceMs);
}

void DrivesModelTest::newMountIsOpenedOnceAndUnmountLeavesIt()
{
    if (::geteuid() != 0)
        QSKIP("mounting a test volume under /media needs root");
    ScratchMount drive;
    // Name and mount point are read before mounting and reused for all the checks.
    const QString name = drive.name();
    const QString mountPath = drive.mountPoint();

    RecordingPlatform platform;
    RecordingNotifier *notifier = platform.notifier;
    AppModel model;
    // The drives known before the mount must not already hold it.
    QCoro::waitFor(model.refreshDrives());

    QVERIFY2(drive.mountExfatImage(false), qPrintable(drive.error()));

    // The mount watcher reports the new drive: the pane opens it and the user is told.
    QTRY_COMPARE_WITH_TIMEOUT(model.macPath(), mountPath, kPatienceMs);
    QVERIFY(Drives::drive(mountPath, model.drives()));
    QCOMPARE(notifier->posted.size(), 1);
    QCOMPARE(notifier->posted.first().title, name + " connected");

    // A mount event for a drive already listed neither moves the pane nor notifies.
    QVERIFY(QDir().mkdir(mountPath + "/Inside"));
    model.setMacPath(downloads());
    // Repeats the mount event for the listed drive; the refresh that follows lets any reaction
    // finish before the pane and notices are checked.
    model.volumesChanged(true, mountPath);
    QCoro::waitFor(model.refreshDrives());
    QCOMPARE(model.macPath(), downloads());
    QCOMPARE(notifier->posted.size(), 1);

    // Unmounting while the pane shows a folder on the drive sends the pane home.
    model.openMac(mountPath + "/Inside");
    QCOMPARE(model.macPath(), mountPath + "/Inside");
    QVERIFY2(drive.unmount(), qPrintable(drive.error()));
    QTRY_COMPARE_WITH_TIMEOUT(model.macPath(), downloads(), kPatienceMs);
    // Waited for on its own, since the list may update at a different moment than the pane moves.
    QTRY_VERIFY_WITH_TIMEOUT(!Drives::drive(mountPath, model.drives()), kPatienceMs);
}

int runDrivesModelTests(int argc, char **argv)
{
    DrivesModelTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DrivesModelTest.moc"
