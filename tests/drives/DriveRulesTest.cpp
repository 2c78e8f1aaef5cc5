/*
 * Checks the drive rules as plain functions of their input, with no real mounts read. Each _data
 * slot builds a table whose rows QtTest feeds to the slot of the same name, and that slot compares
 * what Drives or DriveRules return with the expected column. Drives come from makeDrive, and
 * lambdas stand in for file-system probes and existence checks, so each rule sees only the data
 * given here. The suite runs through runDriveRulesTests, which hands argc and argv to
 * QTest::qExec.
 */
#include "DriveTests.h"

#include "drives/DriveRules.h"
#include "drives/Drives.h"

#include <QSet>
#include <QtTest>

namespace {

// Builds a DriveInfo as the rows need it. With no name given, the last path segment is used, so
// "/media/alex/Backup" becomes "Backup". The format is derived from fsType through
// Drives::friendlyFormat, so within a made drive the two agree.
DriveInfo makeDrive(const QString &path, const QString &name = {}, const QString &fsType = {},
                    bool readOnly = false, qint64 total = 0, qint64 free = 0)
{
    DriveInfo drive;
    drive.url = QUrl::fromLocalFile(path);
    drive.name = name.isEmpty() ? path.section(QLatin1Char('/'), -1) : name;
    drive.fsType = fsType;
    drive.format = Drives::friendlyFormat(fsType);
    drive.isReadOnly = readOnly;
    drive.total = total;
    drive.free = free;
    return drive;
}

// The expected sentences for the two read-only drives. explanation_data expects them from
// DriveRules::explanationText, and driveExplanationNamesTheDrive expects the same text from
// DriveInfo::readOnlyExplanation, so both routes must give identical wording.
const QString ntfsDriveText = QStringLiteral(
    "\u201CBackup\u201D is an NTFS drive mounted read-only, so you can copy files from this drive, but "
    "not onto it. Linux mounts NTFS read-only when Windows left the drive hibernated or not shut down "
    "cleanly, as its Fast Startup does: in Windows, turn off Fast Startup and shut down fully, then plug "
    "the drive in again.");
const QString exfatDriveText = QStringLiteral(
    "\u201CStick\u201D (exFAT) is read-only, so you can copy files from it but not onto it. Check the "
    "drive for a small write-protect switch. If there isn't one, check its file system with your "
    "desktop's disk tool or fsck: Linux mounts a drive read-only when it finds errors, often after it "
    "was unplugged without ejecting.");

} // namespace

// The two slots without a _data partner, driveExplanationNamesTheDrive and
// equalityCoversEveryField, run once. All the others run once for each row of their table.
class DriveRulesTest : public QObject
{
    Q_OBJECT
private slots:
    void friendlyFormat_data();
    void friendlyFormat();
    void containingDrive_data();
    void containingDrive();
    void externalMountPaths_data();
    void externalMountPaths();
    void writeGuardWalk_data();
    void writeGuardWalk();
    void explanation_data();
    void explanation();
    void driveExplanationNamesTheDrive();
    void capacityText_data();
    void capacityText();
    void fuseRealType_data();
    void fuseRealType();
    void networkFileSystems_data();
    void networkFileSystems();
    void driveMounts_data();
    void driveMounts();
    void equalityCoversEveryField();
};

void DriveRulesTest::friendlyFormat_data()
{
    QTest::addColumn<QString>("fsType");
    QTest::addColumn<QString>("format");
    // Case and vendor prefixes fold into one name: ufsd_NTFS, tuxera_ntfs, ntfs3 and NTFS all give
    // NTFS. A type with no entry of its own shows in upper case, so zzfs gives ZZFS and ext4 gives
    // EXT4, while the empty type gives Unknown.
    const QList<std::pair<const char *, const char *>> rows{
        {"ntfs", "NTFS"},         {"ufsd_NTFS", "NTFS"},  {"tuxera_ntfs", "NTFS"},
        {"ntfs3", "NTFS"},        {"NTFS", "NTFS"},       {"exfat", "exFAT"},
        {"EXFAT", "exFAT"},       {"msdos", "FAT"},       {"vfat", "FAT"},
        {"apfs", "APFS"},         {"hfs", "Mac OS Extended"}, {"hfsplus", "Mac OS Extended"},
        {"udf", "UDF"},           {"cd9660", "CD/DVD"},   {"iso9660", "CD/DVD"},
        {"fusefs", "FUSE"},       {"macfuse", "FUSE"},    {"osxfuse", "FUSE"},
        {"fuse", "FUSE"},         {"fuseblk", "FUSE"},    {"", "Unknown"},
        {"zzfs", "ZZFS"},         {"ext4", "EXT4"},       {"tmpfs", "TMPFS"},
    };
    // The empty type's row is tagged "empty" so that its row has a readable name.
    for (const auto &[fsType, format] : rows)
        QTest::newRow(*fsType ? fsType : "empty") << QString::fromLatin1(fsType) << QString::fromLatin1(format);
}

void DriveRulesTest::friendlyFormat()
{
    QFETCH(QString, fsType);
    QFETCH(QString, format);
    QCOMPARE(Drives::friendlyFormat(fsType), format);
}

void DriveRulesTest::containingDrive_data()
{
    QTest::addColumn<QList<DriveInfo>>("drives");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // the winning drive's name, empty for none

    // Matching goes by whole path segments. "/media/alex/BackupOther" starts with the text
    // "/media/alex/Backup" but is not inside that drive, and the parent of a mount path is on no
    // drive.
    const QList<DriveInfo> one{makeDrive(QStringLiteral("/media/alex/Backup"))};
    QTest::newRow("file on the drive") << one << "/media/alex/Backup/Movies/a.mkv" << "Backup";
    QTest::newRow("the mount path itself") << one << "/media/alex/Backup" << "Backup";
    QTest::newRow("sibling with the same prefix") << one << "/media/alex/BackupOther/x" << "";
    QTest::newRow("parent of the mount") << one << "/media/alex" << "";
    QTest::newRow("no drives") << QList<DriveInfo>{} << "/media/alex/Backup/x" << "";

    // The nested drives are listed out of depth order, so the deepest mount must win by path
    // length and not by position. "/mnt/disk/inner/a/b" lies under all three drives and gives
    // inner.
    const QList<DriveInfo> nested{makeDrive(QStringLiteral("/mnt"), QStringLiteral("outer")),
                                  makeDrive(QStringLiteral("/mnt/disk/inner"), QStringLiteral("inner")),
                                  makeDrive(QStringLiteral("/mnt/disk"), QStringLiteral("middle"))};
    QTest::newRow("nested: deepest wins") << nested << "/mnt/disk/inner/a/b" << "inner";
    QTest::newRow("nested: middle") << nested << "/mnt/disk/other" << "middle";
    QTest::newRow("nested: outer") << nested << "/mnt/elsewhere" << "outer";

    // Two drives with the same mount path tie on length, and the earlier one in the list is
    // expected.
    const QList<DriveInfo> twins{makeDrive(QStringLiteral("/media/a/X"), QStringLiteral("first")),
                                 makeDrive(QStringLiteral("/media/a/X"), QStringLiteral("second"))};
    QTest::newRow("equal length: earliest wins") << twins << "/media/a/X/file" << "first";
}

void DriveRulesTest::containingDrive()
{
    QFETCH(QList<DriveInfo>, drives);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // When no drive contains the path, there is no value, and it is compared as the empty name.
    const std::optional<DriveInfo> found = Drives::drive(path, drives);
    QCOMPARE(found ? found->name : QString(), expected);
}

void DriveRulesTest::externalMountPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("external");
    // The rows accept /mnt itself and paths under /mnt, /media or /run/media. "/mediacenter" and
    // "/run/user/1000" are refused, which shows that the match goes by segment and not by text
    // prefix.
    QTest::newRow("udisks per user") << "/media/alex/Stick" << true;
    QTest::newRow("media root") << "/media/Stick" << true;
    QTest::newRow("run media") << "/run/media/alex/Stick" << true;
    QTest::newRow("mnt itself") << "/mnt" << true;
    QTest::newRow("below mnt") << "/mnt/usb" << true;
    QTest::newRow("root") << "/" << false;
    QTest::newRow("home") << "/home" << false;
    QTest::newRow("prefix lookalike") << "/mediacenter" << false;
    QTest::newRow("run but not media") << "/run/user/1000" << false;
    QTest::newRow("boot") << "/boot/efi" << false;
}

void DriveRulesTest::externalMountPaths()
{
    QFETCH(QString, path);
    QFETCH(bool, external);
    QCOMPARE(Drives::isExternalMountPath(path), external);
}

void DriveRulesTest::writeGuardWalk_data()
{
    // nearest is the first path that the existence callback accepts while walking up from path.
    // "/media/d/new/folder" has no existing folder below "/media/d", so "/media/d" is returned.
    // The ".." row expects "/media/d" and not the existing "/media/d/x" written in it.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("nearest");
    QTest::newRow("existing folder") << "/media/d/x" << "/media/d/x";
    QTest::newRow("folder about to be made") << "/media/d/new/folder" << "/media/d";
    QTest::newRow("trailing slash") << "/media/d/new/" << "/media/d";
    QTest::newRow("dot-dot is resolved by name") << "/media/d/x/../y" << "/media/d";
    QTest::newRow("nothing exists but the root") << "/nothing/here" << "/";
    QTest::newRow("root") << "/" << "/";
    // A relative path has no root to fall back on: "relative/new" ends empty, while "rel" exists
    // and comes back unchanged. The empty path also gives the empty string.
    QTest::newRow("relative path ends empty") << "relative/new" << "";
    QTest::newRow("existing relative path") << "rel" << "rel";
    QTest::newRow("empty") << "" << "";
}

void DriveRulesTest::writeGuardWalk()
{
    QFETCH(QString, path);
    QFETCH(QString, nearest);
    // The callback stands in for the file system, where only these five paths exist, and it
    // records each candidate it is asked about.
    const QSet<QString> existing{QStringLiteral("/"), QStringLiteral("/media"), QStringLiteral("/media/d"),
                                 QStringLiteral("/media/d/x"), QStringLiteral("rel")};
    QStringList asked;
    const QString result = DriveRules::nearestExistingPath(path, [&](const QString &candidate) {
        asked.append(candidate);
        return existing.contains(candidate);
    });
    QCOMPARE(result, nearest);
    // Limits existence checks to one per slash plus one. For example, "/media/d/new/folder" has
    // four slashes, so the walk may ask at most five times, and the empty path may ask once.
    QVERIFY2(asked.size() <= path.count(QLatin1Char('/')) + 1, qPrintable(asked.join(u' ')));
}

void DriveRulesTest::explanation_data()
{
    QTest::addColumn<QList<DriveInfo>>("drives");
    QTest::addColumn<QString>("path");
    // A false value stands for a failed mount query, and explanation then passes no MountState at
    // all.
    QTest::addColumn<bool>("queried");
    QTest::addColumn<QString>("mountType");
    QTest::addColumn<QString>("text");

    // Both drives are read-only, and the path decides whose sentence is expected. For a path on a
    // known drive, the drive's text is given even when the mount query failed and the mount type
    // is empty.
    const QList<DriveInfo> drives{makeDrive(QStringLiteral("/media/alex/Backup"), {}, QStringLiteral("ntfs3"), true),
                                  makeDrive(QStringLiteral("/media/alex/Stick"), {}, QStringLiteral("exfat"), true)};
    QTest::newRow("NTFS drive") << drives << "/media/alex/Backup/Films" << true << "ntfs3" << ntfsDriveText;
    QTest::newRow("other drive, even when the query failed")
        << drives << "/media/alex/Stick/new" << false << "" << exfatDriveText;
    // With no matching drive and no mount state, only the short general sentence is left.
    QTest::newRow("no drive, query failed")
        << drives << "/media/alex/Gone/x" << false << "" << "This location is read-only.";
    // Without a drive, the mount type picks the sentence. NTFS gets its own wording, other types
    // name their friendly format ("vfat" shows as FAT), and an empty type shows as Unknown.
    QTest::newRow("no drive, NTFS mount")
        << QList<DriveInfo>{} << "/srv/win" << true << "ntfs3"
        << "This location is on an NTFS volume that is mounted read-only, so you can copy files from it, "
           "but not onto it. NTFS is mounted read-only when Windows left it hibernated or not shut down "
           "cleanly.";
    QTest::newRow("no drive, FAT mount")
        << QList<DriveInfo>{} << "/boot/efi" << true << "vfat"
        << "This location (FAT) is read-only, so you can copy files from it but not onto it.";
    QTest::newRow("no drive, unknown type")
        << QList<DriveInfo>{} << "/x" << true << ""
        << "This location (Unknown) is read-only, so you can copy files from it but not onto it.";
}

void DriveRulesTest::explanation()
{
    QFETCH(QList<DriveInfo>, drives);
    QFETCH(QString, path);
    QFETCH(bool, queried);
    QFETCH(QString, mountType);
    QFETCH(QString, text);
    std::optional<DriveRules::MountState> mount;
    if (queried)
        mount = DriveRules::MountState{mountType, true};
    QCOMPARE(DriveRules::explanationText(path, drives, mount), text);
}

void DriveRulesTest::driveExplanationNamesTheDrive()
{
    const DriveInfo ntfs = makeDrive(QStringLiteral("/media/Backup"), QStringLiteral("Backup"),
                                     QStringLiteral("ntfs"), true);
    // The drive's name in curly quotes and the phrase are checked on their own before the full
    // comparison, so a failing check shows which part of the sentence is missing.
    QVERIFY(ntfs.readOnlyExplanation().contains(QStringLiteral("\u201CBackup\u201D")));
    QVERIFY(ntfs.readOnlyExplanation().contains(QStringLiteral("mounted read-only")));
    QCOMPARE(ntfs.readOnlyExplanation(), ntfsDriveText);

    const DriveInfo exfat = makeDrive(QStringLiteral("/media/Stick"), QStringLiteral("Stick"),
                                      QStringLiteral("exfat"), true);
    QVERIFY(exfat.readOnlyExplanation().contains(QStringLiteral("exFAT")));
    QVERIFY(exfat.readOnlyExplanation().contains(QStringLiteral("write-protect switch")));
    QCOMPARE(exfat.readOnlyExplanation(), exfatDriveText);
}

void DriveRulesTest::capacityText_data()
{
    // A total of zero or below means the size is unknown and gives no text. Sizes use steps of
    // 1000: 12,345,678,901 bytes show as "12.3 GB", 64,000,000,000 as "64 GB" and 1000 as "1 kB",
    // while zero free shows as "0 bytes".
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown total") << qint64(0) << qint64(5000) << "";
    QTest::newRow("negative total") << qint64(-1) << qint64(0) << "";
    QTest::newRow("card") << qint64(64'000'000'000) << qint64(12'345'678'901) << "12.3 GB free of 64 GB";
    QTest::newRow("full") << qint64(1000) << qint64(0) << "0 bytes free of 1 kB";
}

void DriveRulesTest::capacityText()
{
    QFETCH(qint64, total);
    QFETCH(qint64, free);
    QFETCH(QString, text);
    QCOMPARE(makeDrive(QStringLiteral("/media/x"), {}, {}, false, total, free).capacityText(), text);
}

void DriveRulesTest::fuseRealType_data()
{
    // The probed column says whether the probe callback must run; among these rows only plain fuse
    // and fuseblk are probed. A probe answer is trimmed, so "ntfs\n" gives ntfs, and an empty
    // answer keeps the mount type. "fuse.sshfs" takes its subtype without probing, and kernel
    // types such as exfat and ntfs3 pass through unchanged.
    QTest::addColumn<QString>("mountType");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("real");
    QTest::addColumn<bool>("probed");
    QTest::newRow("exfat-fuse") << "fuseblk" << "exfat" << "exfat" << true;
    QTest::newRow("ntfs-3g") << "fuseblk" << "ntfs\n" << "ntfs" << true;
    QTest::newRow("plain fuse") << "fuse" << "ntfs" << "ntfs" << true;
    QTest::newRow("probe failed") << "fuseblk" << "" << "fuseblk" << true;
    QTest::newRow("subtype") << "fuse.sshfs" << "" << "sshfs" << false;
    QTest::newRow("kernel driver") << "exfat" << "" << "exfat" << false;
    QTest::newRow("kernel ntfs3") << "ntfs3" << "" << "ntfs3" << false;
}

void DriveRulesTest::fuseRealType()
{
    QFETCH(QString, mountType);
    QFETCH(QString, probe);
    QFETCH(QString, real);
    QFETCH(bool, probed);
    bool called = false;
    // The lambda records whether it ran, so each row checks both the result and that no probe is
    // made when the mount type already names the file system.
    QCOMPARE(DriveRules::realFileSystemType(mountType, [&] { called = true; return probe; }), real);
    QCOMPARE(called, probed);
}

void DriveRulesTest::networkFileSystems_data()
{
    // fuseblk is not counted as a network type before probing, and the empty type counts as local.
    QTest::addColumn<QString>("fsType");
    QTest::addColumn<bool>("network");
    QTest::newRow("nfs4") << "nfs4" << true;
    QTest::newRow("cifs") << "cifs" << true;
    QTest::newRow("sshfs") << "sshfs" << true;
    QTest::newRow("exfat") << "exfat" << false;
    QTest::newRow("unprobed fuse") << "fuseblk" << false;
    QTest::newRow("unknown") << "" << false;
}

void DriveRulesTest::networkFileSystems()
{
    QFETCH(QString, fsType);
    QFETCH(bool, network);
    QCOMPARE(DriveRules::isNetworkFileSystem(fsType), network);
}

void DriveRulesTest::driveMounts_data()
{
    // The blockSource column tells whether the mount source names a block device. tmpfs stays out
    // even over a disk, yet fuse, also in the nodev set, counts as a drive once given a disk and
    // not over nothing. fuseblk.ntfs over a disk is a drive, fuse.sshfs over nothing is not, and
    // an ext4 image on a loop device counts.
    QTest::addColumn<QString>("mountType");
    QTest::addColumn<bool>("blockSource");
    QTest::addColumn<bool>("drive");
    QTest::newRow("exFAT on a card") << "exfat" << true << true;
    QTest::newRow("FAT stick") << "vfat" << true << true;
    QTest::newRow("kernel NTFS") << "ntfs3" << true << true;
    QTest::newRow("disk image on a loop device") << "ext4" << true << true;
    QTest::newRow("exfat-fuse, ntfs-3g") << "fuseblk" << true << true;
    QTest::newRow("FUSE driver given the disk") << "fuse" << true << true;
    QTest::newRow("FUSE with a subtype over a disk") << "fuseblk.ntfs" << true << true;
    QTest::newRow("tmpfs") << "tmpfs" << false << false;
    QTest::newRow("tmpfs whose source names a disk") << "tmpfs" << true << false;
    QTest::newRow("ramfs") << "ramfs" << false << false;
    QTest::newRow("overlay") << "overlay" << false << false;
    QTest::newRow("proc") << "proc" << false << false;
    QTest::newRow("NFS share") << "nfs4" << false << false;
    QTest::newRow("SMB share") << "cifs" << false << false;
    QTest::newRow("sshfs") << "fuse.sshfs" << false << false;
    QTest::newRow("FUSE over nothing") << "fuse" << false << false;
}

void DriveRulesTest::driveMounts()
{
    QFETCH(QString, mountType);
    QFETCH(bool, blockSource);
    QFETCH(bool, drive);
    // What /proc/filesystems marks "nodev" on a usual kernel.
    const QSet<QString> withoutDevice{"tmpfs", "ramfs", "overlay", "proc", "sysfs", "nfs", "nfs4",
                                      "cifs", "fuse", "fusectl", "devtmpfs"};
    // The nodev set is passed in rather than read from /proc/filesystems, so the result does not
    // depend on the machine running the test.
    QCOMPARE(DriveRules::isDriveMount(mountType, blockSource, withoutDevice), drive);
}

void DriveRulesTest::equalityCoversEveryField()
{
    // Each change alters one field that makeDrive sets, and the copy must then compare unequal to
    // base. If operator== skipped that field, the copy would stay equal and the check would fail.
    const DriveInfo base = makeDrive(QStringLiteral("/media/a"), QStringLiteral("A"), QStringLiteral("exfat"),
                                     false, 100, 50);
    // Comparing base with itself first shows that equal fields compare equal, so the failures
    // below come from the single field each change alters.
    QCOMPARE(base, base);
    const QList<std::function<void(DriveInfo &)>> changes{
        [](DriveInfo &d) { d.url = QUrl::fromLocalFile(QStringLiteral("/media/b")); },
        [](DriveInfo &d) { d.name = QStringLiteral("B"); },
        [](DriveInfo &d) { d.fsType = QStringLiteral("vfat"); },
        [](DriveInfo &d) { d.format = QStringLiteral("FAT"); },
        [](DriveInfo &d) { d.isReadOnly = true; },
        [](DriveInfo &d) { d.total = 101; },
        [](DriveInfo &d) { d.free = 51; },
    };
    for (const auto &change : changes) {
        // Each change starts from a fresh copy of base, so only one field differs at a time.
        DriveInfo other = base;
        change(other);
        QVERIFY(!(other == base));
    }
}

// The file has no main of its own. The suite is run through this function, which returns
// QTest::qExec's result, zero when every test passed.
int runDriveRulesTests(int argc, char **argv)
{
    DriveRulesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DriveRulesTest.moc"
