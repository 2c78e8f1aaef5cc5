// Folders copied as one tar stream, against the real adb with the emulated phone and Debian's
// real adbd: a pulled copy is whole with its dates, modes, empty folders and links followed as
// adb pull follows them; adb 29 pushes a folder the same way; a phone without tar gets a plain
// pull; a stream cut off by a dropped link fails its row and leaves nothing; a pull of what the
// phone pane lists does not ask the phone whether it is a folder.
#include "Patience.h"
#include "PhoneFixture.h"
#include "RecordingPlatform.h"
#include "TransferWaits.h"

#include "bridge/ADB.h"
#include "bridge/AdbVersion.h"
#include "model/AppModel.h"
#include "platform/Platform.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

using Case = TransferJob::State::Case;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates any missing parent folders, writes `bytes`, then sets the exact mode and both access and
// modification times to `modified` seconds since the epoch.
void writeFile(const QString &path, const QByteArray &bytes, int mode = 0644, qint64 modified = 1500000000)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // The mode is set after the file is written, so the result is exactly `mode` (0600 stays 0600)
    // rather than whatever the process umask left at creation.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    // The times are set last, after close, because the write itself would otherwise stamp the file
    // with the current time.
    const timespec times[2] = {{time_t(modified), 0}, {time_t(modified), 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

// Used on folders only after everything inside them exists, since adding an entry to a folder
// resets its modification time.
void setDate(const QString &path, qint64 modified)
{
    const timespec times[2] = {{time_t(modified), 0}, {time_t(modified), 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

// Each entry below `root`: its name, kind, bytes (files), mode and, where `dates`,
// modification time; sorted.
QStringList detailsOf(const QString &root, bool dates)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // lstat rather than stat, so a link is reported as a link with its own mode instead of as
        // what it points at.
        struct stat status {};
        // An entry that disappears between the listing and lstat is left out rather than failing
        // the comparison.
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        // A file's kind carries its contents in hex, so two trees with equal names but different
        // bytes compare unequal; for example "a.txt" holding "alpha" gives "a.txt file 616c706861
        // 644 1500000000" with dates.
        const QString kind = S_ISDIR(status.st_mode) ? QStringLiteral("folder")
            : S_ISLNK(status.st_mode)               ? QStringLiteral("link")
                                                     : QStringLiteral("file ") + QString::fromLatin1(contentsOf(path).toHex());
        // The path is made relative to `root` by dropping its length plus the slash, and only the
        // permission bits are printed, in octal: mode 0100640 becomes "640".
        QString entry = QStringLiteral("%1 %2 %3").arg(path.mid(root.size() + 1), kind).arg(status.st_mode & 0777, 0, 8);
        if (dates)
            entry += QLatin1Char(' ') + QString::number(qint64(status.st_mtime));
        entries << entry;
    }
    // Sorting makes the comparison independent of the order the iterator visits entries in.
    entries.sort();
    return entries;
}

} // namespace

// Each row runs against one phone added in initTestCase; usePhone builds a fresh model and local
// folder, and cleanup cancels and deletes that model before the next row.
class FolderStreamTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void streamedFolderIsIdentical_data();
    void streamedFolderIsIdentical();
    void folderPushWithAdb29IsIdentical_data();
    void folderPushWithAdb29IsIdentical();
    void phoneWithoutTarGetsAPlainPull();
    void droppedLinkFailsTheRowAndLeavesNothing();
    void listedPullAsksNotItsKind_data();
    void listedPullAsksNotItsKind();

private:
    // A new model with `serial` selected and ready, and a fresh local folder.
    void usePhone(const QString &serial);
    // Returns the first transfer row with this name, or nothing; callers dereference it, so a
    // missing row ends the test there.
    std::optional<TransferJob> job(const QString &name) const;

    // Serials of the added phones; m_real stays empty when no real adbd is available, and
    // m_realMissing then holds the reason passed to QSKIP.
    std::unique_ptr<PhoneFixture> m_fixture;
    QTemporaryDir m_home;
    QString m_emulated;
    QString m_real;
    QString m_realMissing;
    QString m_withoutTar;
    QString m_flaky;
    std::unique_ptr<QTemporaryDir> m_local;
    AppModel *m_model = nullptr;
    QString m_runLog;
};

void FolderStreamTest::initTestCase()
{
    // HOME and XDG_DATA_HOME point into the temporary folder before any model exists, so nothing
    // the tests write lands in the user's real folders.
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
    QDir(m_home.path()).mkpath(QStringLiteral("Downloads"));
    QDir(m_home.path()).mkpath(QStringLiteral(".local/share"));

    m_fixture = std::make_unique<PhoneFixture>();
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->errorString()));
    // Names with quotes are a case-sensitive storage's to hold; a phone's shared storage
    // refuses them.
    PhoneOptions emulated;
    emulated.caseSensitive = true;
    m_emulated = m_fixture->addPhone(emulated);
    QVERIFY2(!m_emulated.isEmpty(), qPrintable(m_fixture->errorString()));
    PhoneOptions withoutTar;
    withoutTar.model = QStringLiteral("NoTarPhone");
    withoutTar.missingCommands = {QStringLiteral("tar")};
    m_withoutTar = m_fixture->addPhone(withoutTar);
    QVERIFY2(!m_withoutTar.isEmpty(), qPrintable(m_fixture->errorString()));
    PhoneOptions flaky;
    flaky.model = QStringLiteral("FlakyPhone");
    // The flaky phone's link drops after 3,000,000 bytes, which the ten 1,000,000-byte clips of
    // droppedLinkFailsTheRowAndLeavesNothing are sure to exceed.
    flaky.dropAfterBytes = 3'000'000;
    m_flaky = m_fixture->addPhone(flaky);
    QVERIFY2(!m_flaky.isEmpty(), qPrintable(m_fixture->errorString()));
    // The real-daemon phone is added only when the fixture reports one; otherwise its rows skip.
    if (PhoneFixture::hasRealDaemon(&m_realMissing)) {
        PhoneOptions real;
        real.realDaemon = true;
        m_real = m_fixture->addPhone(real);
        QVERIFY2(!m_real.isEmpty(), qPrintable(m_fixture->errorString()));
    }
    // adb behind a script that logs its arguments, one line per run.
    m_runLog = m_home.filePath(QStringLiteral("adb-runs.log"));
    const QString logging = m_home.filePath(QStringLiteral("adb"));
    QFile script(logging);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The wrapper appends all its arguments, joined by spaces, as one line to m_runLog and then
    // replaces itself with the real adb, passing the arguments on unchanged.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\nexec '%2' \"$@\"\n")
                     .arg(m_runLog, m_fixture->adbPath())
                     .toUtf8());
    script.close();
    // Owner execute permission is needed for the script to be run as adb.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ADB::shared().setCandidatesForTesting({logging});
    Platform::instance().setNotifier(std::make_unique<RecordingNotifier>());
    Platform::instance().setAttention(std::make_unique<RecordingAttention>());
}

void FolderStreamTest::cleanup()
{
    if (m_model) {
        m_model->cancelAllTransfers();
        // Waits up to 120 seconds for the transfer worker to stop before the model is deleted, so
        // no worker outlives the model it reports to.
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->workerRunning(), 120000);
        delete m_model;
        m_model = nullptr;
    }
}

void FolderStreamTest::cleanupTestCase()
{
    Platform::instance().restoreDefaults();
    m_fixture.reset();
}

void FolderStreamTest::usePhone(const QString &serial)
{
    m_model = new AppModel;
    // The new model first picks a device on its own; only then is the wanted serial selected, and
    // the test waits until that phone is ready.
    QTRY_VERIFY_WITH_TIMEOUT(m_model->selectedSerial().has_value(), kPatienceMs);
    m_model->setSelectedSerial(serial);
    QTRY_VERIFY_WITH_TIMEOUT(m_model->readyDevice() && m_model->readyDevice()->serial == serial, kPatienceMs);
    // A new local folder under the temporary HOME for each row, so rows never see each other's
    // copies.
    m_local = std::make_unique<QTemporaryDir>(m_home.path() + "/local-XXXXXX");
    QVERIFY(m_local->isValid());
}

std::optional<TransferJob> FolderStreamTest::job(const QString &name) const
{
    for (const TransferJob &row : m_model->transfers()) {
        if (row.name == name)
            return row;
    }
    return std::nullopt;
}

void FolderStreamTest::streamedFolderIsIdentical_data()
{
    QTest::addColumn<bool>("real");
    QTest::newRow("emulated phone") << false;
    QTest::newRow("real adbd") << true;
}

void FolderStreamTest::streamedFolderIsIdentical()
{
    QFETCH(bool, real);
    if (real && m_real.isEmpty())
        QSKIP(qPrintable(m_realMissing));
    const QString serial = real ? m_real : m_emulated;
    usePhone(serial);
    const QString phoneFolder = QStringLiteral("/storage/emulated/0/Download/Album");
    const QString source = m_fixture->hostPath(serial, phoneFolder);
    writeFile(source + "/a.txt", "alpha", 0644, 1500000000);
    writeFile(source + "/private.txt", "mine", 0600, 1500000050);
    writeFile(source + "/with space 'single' \"double\" (1).txt", "q", 0644, 1500000100);
    writeFile(source + "/sub/" + QString(150, QLatin1Char('n')) + ".bin", QByteArray(300000, 'z'), 0640, 1500000200);
    writeFile(source + "/sub/deeper/empty file", {}, 0644, 1500000300);
    QVERIFY(QDir().mkpath(source + "/empty"));
    // Relative link targets, so the links still resolve inside the phone's folder and in the copy
    // cp makes.
    QVERIFY(QFile::link(QStringLiteral("a.txt"), source + "/link to a file"));
    QVERIFY(QFile::link(QStringLiteral("sub/deeper"), source + "/link to a folder"));
    // Folder dates are set after their contents are written, otherwise the writes would overwrite
    // them.
    setDate(source + "/empty", 1400000000);
    setDate(source + "/sub/deeper", 1400000100);
    setDate(source + "/sub", 1400000200);
    // What adb pull makes of the links: what they point at, followed.
    const QString expected = m_local->filePath(QStringLiteral(".expected"));
    QProcess copy;
    // cp -a keeps modes and dates and -L replaces each link with a copy of its target, giving the
    // tree the pulled folder must match; it lands as the hidden `.expected` beside where Album
    // will be pulled.
    copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral("-L"), source, expected});
    QVERIFY(copy.waitForFinished(30000));
    QCOMPARE(copy.exitCode(), 0);

    m_model->enqueue({phoneFolder}, TransferJob::Kind::toMac, m_local->path(), false);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    QCOMPARE(job(QStringLiteral("Album"))->state.value(), Case::done);
    // Folders keep their dates too, which a plain adb pull does not give them.
    QCOMPARE(detailsOf(m_local->filePath(QStringLiteral("Album")), true), detailsOf(expected, true));
}

void FolderStreamTest::folderPushWithAdb29IsIdentical_data()
{
    // The push runs the same two rows: emulated phone and real adbd.
    streamedFolderIsIdentical_data();
}

void FolderStreamTest::folderPushWithAdb29IsIdentical()
{
    QFETCH(bool, real);
    if (real && m_real.isEmpty())
        QSKIP(qPrintable(m_realMissing));
    // The major release is the text before the first dot: "29.0.6" gives 29 and runs, "34.0.5"
    // gives 34 and skips.
    const QString release = adbVersion(m_fixture->adb({QStringLiteral("version")}).output);
    if (release.section(QLatin1Char('.'), 0, 0).toInt() >= 30)
        QSKIP("adb 30 and later push a folder's files without waiting for each: adb push runs");
    const QString serial = real ? m_real : m_emulated;
    usePhone(serial);
    // The source lives in the local folder and is pushed into Download, so it arrives as
    // Download/Trip on the phone.
    const QString source = m_local->filePath(QStringLiteral("Trip"));
    writeFile(source + "/a.txt", "alpha", 0644, 1500000000);
    writeFile(source + "/with space 'single' \"double\" (1).txt", "q", 0600, 1500000100);
    writeFile(source + "/sub/" + QString(150, QLatin1Char('n')) + ".bin", QByteArray(300000, 'z'), 0640, 1500000200);
    writeFile(source + "/sub/deeper/empty file", {}, 0644, 1500000300);
    QVERIFY(QDir().mkpath(source + "/empty"));
    setDate(source + "/empty", 1400000000);
    setDate(source + "/sub/deeper", 1400000100);
    setDate(source + "/sub", 1400000200);

    const QString phoneFolder = QStringLiteral("/storage/emulated/0/Download");
    m_model->enqueue({source}, TransferJob::Kind::toAndroid, phoneFolder, false);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    QCOMPARE(job(QStringLiteral("Trip"))->state.value(), Case::done);
    // Folders keep their dates too, which adb push does not give them.
    QCOMPARE(detailsOf(m_fixture->hostPath(serial, phoneFolder + "/Trip"), true), detailsOf(source, true));
}

void FolderStreamTest::phoneWithoutTarGetsAPlainPull()
{
    usePhone(m_withoutTar);
    const QString phoneFolder = QStringLiteral("/storage/emulated/0/Download/Notes");
    const QString source = m_fixture->hostPath(m_withoutTar, phoneFolder);
    writeFile(source + "/one.txt", "one", 0644, 1500000000);
    writeFile(source + "/sub/two.txt", "two", 0644, 1500000100);
    QVERIFY(QDir().mkpath(source + "/empty"));

    m_model->enqueue({phoneFolder}, TransferJob::Kind::toMac, m_local->path(), false);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    QCOMPARE(job(QStringLiteral("Notes"))->state.value(), Case::done);
    // Dates are left out of this comparison; names, kinds, contents, modes and the empty folder
    // must still match.
    QCOMPARE(detailsOf(m_local->filePath(QStringLiteral("Notes")), false), detailsOf(source, false));
}

void FolderStreamTest::droppedLinkFailsTheRowAndLeavesNothing()
{
    usePhone(m_flaky);
    const QString phoneFolder = QStringLiteral("/storage/emulated/0/Download/Videos");
    const QString source = m_fixture->hostPath(m_flaky, phoneFolder);
    // Ten clips of 1,000,000 bytes each, filled with 'a' through 'j', make a 10 MB folder.
    for (int i = 0; i < 10; ++i)
        writeFile(source + QStringLiteral("/clip%1.mp4").arg(i), QByteArray(1'000'000, char('a' + i)));

    m_model->enqueue({phoneFolder}, TransferJob::Kind::toMac, m_local->path(), false);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    const TransferJob row = *job(QStringLiteral("Videos"));
    QCOMPARE(row.state.value(), Case::failed);
    QCOMPARE(row.state.message(), QStringLiteral("The phone disconnected during the copy."));
    // Nothing under the folder's name, and what the stream wrote is removed.
    QVERIFY(!QFileInfo::exists(m_local->filePath(QStringLiteral("Videos"))));
    // Retried because removing what the stream wrote may finish after the row fails; hidden
    // entries count, so a leftover partial copy fails the check.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(m_local->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                              QStringList(), kPatienceMs);
}

void FolderStreamTest::listedPullAsksNotItsKind_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("folder") << true;
    QTest::newRow("file") << false;
}

void FolderStreamTest::listedPullAsksNotItsKind()
{
    QFETCH(bool, folder);
    usePhone(m_emulated);
    // Each row lists its own folder, so the pane holds exactly the one item being pulled.
    const QString phoneDir = QStringLiteral("/storage/emulated/0/Download/Pane %1").arg(folder ? 1 : 2);
    const QString name = folder ? QStringLiteral("Listed") : QStringLiteral("listed.bin");
    const QString source = m_fixture->hostPath(m_emulated, phoneDir + "/" + name);
    if (folder)
        writeFile(source + "/inner.txt", "inner");
    else
        writeFile(source, QByteArray(200000, 'b'));
    // Listing the folder first gives the pane a row for the item, which the pull then relies on
    // for its kind.
    m_model->goAndroid(phoneDir);
    QTRY_COMPARE_WITH_TIMEOUT(m_model->androidItems().size(), 1, kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->androidLoading(), kPatienceMs);
    // The log is cleared after the listing, so only the runs made for the pull are checked.
    QFile::remove(m_runLog);

    m_model->enqueue({phoneDir + "/" + name}, TransferJob::Kind::toMac, m_local->path(), false);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    QCOMPARE(job(name)->state.value(), Case::done);
    if (folder)
        QCOMPARE(contentsOf(m_local->filePath(name + "/inner.txt")), QByteArray("inner"));
    else
        QCOMPARE(contentsOf(m_local->filePath(name)), QByteArray(200000, 'b'));
    // The pane's row said what the source is: no run asks the phone, and only a folder streams.
    const QString runs = QString::fromUtf8(contentsOf(m_runLog));
    // No logged run may contain the text of a shell test for a folder, and the tar stream command
    // appears only when the source is a folder.
    QVERIFY2(!runs.contains(QLatin1String("] && echo DIR")), qPrintable(runs));
    QCOMPARE(runs.contains(QLatin1String(" && tar -chf - .")), folder);
}

QTEST_MAIN(FolderStreamTest)
#include "tst_folderstream.moc"
