// The Update answer against the real adb and emulated phones (and once Debian's real adbd):
// a clashing file is copied only when the destination holds it older or of another size; a
// folder is merged, and after a cancelled Update a second one copies only the rest; a move
// with Update removes only what is now the same at the destination; and every copied file and
// folder keeps its source's time, both ways, for a plain copy, Replace and Update alike.
#include "Patience.h"
#include "PhoneFixture.h"
#include "RecordingPlatform.h"
#include "TransferWaits.h"

#include "bridge/ADB.h"
#include "model/AppModel.h"
#include "model/PhoneMerge.h"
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

constexpr qint64 t0 = 1'577'934'245; // 2020-01-02 03:04:05 UTC

void writeFile(const QString &path, const QByteArray &content, qint64 time)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();
    const struct timespec times[2] = {{time, 0}, {time, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

void setTime(const QString &path, qint64 time)
{
    const struct timespec times[2] = {{time, 0}, {time, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

qint64 timeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_mtim.tv_sec) : -1;
}

QString contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(missing)");
    return QString::fromUtf8(file.readAll());
}

// Everything below a folder, hidden entries included: "a/" for a folder, "a/b=SIZE" for a
// file, each with "@time" when `times`.
QStringList treeOf(const QString &root, bool times = false)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString entry = path.mid(root.size() + 1);
        entry += it.fileInfo().isDir() ? QStringLiteral("/") : QLatin1Char('=') + QString::number(it.fileInfo().size());
        if (times)
            entry += QLatin1Char('@') + QString::number(timeOf(path));
        entries << entry;
    }
    entries.sort();
    return entries;
}

// A folder of three levels with files and an empty folder, every entry with its own time
// years back; the folders' times are set last, as files written into them change them.
void makeDatedTree(const QString &root)
{
    writeFile(root + "/top.txt", "top", t0 - 86400 * 400);
    writeFile(root + "/a/one.txt", "one", t0 - 86400 * 300);
    writeFile(root + "/a/b/two.bin", QByteArray(70000, 'x'), t0 - 86400 * 200);
    QVERIFY(QDir().mkpath(root + "/a/empty"));
    setTime(root + "/a/empty", t0 - 86400 * 150);
    setTime(root + "/a/b", t0 - 86400 * 100);
    setTime(root + "/a", t0 - 86400 * 50);
    setTime(root, t0);
}

} // namespace

class TransferUpdateTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void updateFile_data();
    void updateFile();
    void updateAfterCancelCopiesTheRest_data();
    void updateAfterCancelCopiesTheRest();
    void moveWithUpdate_data();
    void moveWithUpdate();
    void datesKept_data();
    void datesKept();
    void brokenMergeLeavesTheDestinationAsItWas();
    void mergeKeepsWhatChangedMeanwhile_data();
    void mergeKeepsWhatChangedMeanwhile();
    void updatePullWhereTarReadsNoNames();
    void updateThroughTheRealDaemon();

private:
    void usePhone(const QString &serial);
    QString onPhone(const QString &phonePath) const { return m_fixture->hostPath(m_serial, phonePath); }
    std::optional<TransferJob> job(const QString &name) const;
    void answer(const QStringList &names, ConflictResolution resolution);
    // Copies `name` (in `from`) to `to` with the given answer to the question, when one comes.
    void copy(bool toPhone, const QString &from, const QString &to, const QString &name,
              std::optional<ConflictResolution> resolution, bool move, qsizetype rows);

    std::unique_ptr<PhoneFixture> m_fixture;
    QTemporaryDir m_home;
    QString m_fast;
    QString m_slow;
    QString m_noTar;
    QString m_noListTar;
    QString m_serial;
    QString m_phoneDir;
    std::unique_ptr<QTemporaryDir> m_local;
    AppModel *m_model = nullptr;
    std::unique_ptr<RecordingPlatform> m_platform;
    int m_folderCount = 0;
};

void TransferUpdateTest::initTestCase()
{
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
    QDir(m_home.path()).mkpath(QStringLiteral("Downloads"));
    QDir(m_home.path()).mkpath(QStringLiteral(".local/share"));

    m_fixture = std::make_unique<PhoneFixture>();
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->errorString()));
    m_fast = m_fixture->addPhone();
    QVERIFY2(!m_fast.isEmpty(), qPrintable(m_fixture->errorString()));
    // 2 MB/s: a folder of a few megabytes takes seconds, long enough to cancel it mid-way.
    PhoneOptions slow;
    slow.model = QStringLiteral("SlowPhone");
    slow.throttleMBps = 2;
    m_slow = m_fixture->addPhone(slow);
    QVERIFY2(!m_slow.isEmpty(), qPrintable(m_fixture->errorString()));
    PhoneOptions noTar;
    noTar.model = QStringLiteral("NoTarPhone");
    noTar.missingCommands = QStringList{QStringLiteral("tar")};
    m_noTar = m_fixture->addPhone(noTar);
    QVERIFY2(!m_noTar.isEmpty(), qPrintable(m_fixture->errorString()));
    // A phone whose tar writes and reads streams but takes no list of names (-T).
    PhoneOptions noListTar;
    noListTar.model = QStringLiteral("NoListTarPhone");
    m_noListTar = m_fixture->addPhone(noListTar);
    QVERIFY2(!m_noListTar.isEmpty(), qPrintable(m_fixture->errorString()));
    // Its tar is replaced, through its own shell, by one that refuses -T.
    QProcess shell;
    shell.start(m_fixture->adbPath(),
                {"-s", m_noListTar, "shell",
                 "cd /system/bin && rm tar && echo '#!/system/bin/sh' > tar && "
                 "echo 'for a in \"$@\"; do if [ \"$a\" = -T ]; then echo \"tar: Unknown option T\" >&2; exit 1; fi; done' >> tar && "
                 "echo 'exec /system/bin/toybox tar \"$@\"' >> tar && chmod 755 tar && tar -T - -cf - </dev/null; echo \"refused $?\""});
    QVERIFY(shell.waitForFinished(kPatienceMs));
    const QByteArray said = shell.readAllStandardOutput() + shell.readAllStandardError();
    QVERIFY2(said.contains("Unknown option T") && said.contains("refused 1"), said.constData());
    ADB::shared().setCandidatesForTesting({m_fixture->adbPath()});
}

void TransferUpdateTest::init()
{
    m_platform = std::make_unique<RecordingPlatform>();
    m_model = new AppModel;
    usePhone(m_fast);
}

void TransferUpdateTest::cleanup()
{
    setBeforeMergeMovesForTesting({});
    if (m_model) {
        m_model->cancelAllTransfers();
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->workerRunning(), 120000);
        delete m_model;
        m_model = nullptr;
    }
    m_platform.reset();
}

void TransferUpdateTest::cleanupTestCase()
{
    m_fixture.reset();
}

void TransferUpdateTest::usePhone(const QString &serial)
{
    m_serial = serial;
    QTRY_VERIFY_WITH_TIMEOUT(m_model->selectedSerial().has_value(), kPatienceMs);
    m_model->setSelectedSerial(serial);
    QTRY_VERIFY_WITH_TIMEOUT(m_model->readyDevice() && m_model->readyDevice()->serial == serial, kPatienceMs);
    m_phoneDir = QStringLiteral("/storage/emulated/0/Update%1").arg(++m_folderCount);
    QVERIFY(QDir().mkpath(onPhone(m_phoneDir)));
    m_local = std::make_unique<QTemporaryDir>(m_home.path() + "/local-XXXXXX");
    QVERIFY(m_local->isValid());
}

std::optional<TransferJob> TransferUpdateTest::job(const QString &name) const
{
    for (const TransferJob &row : m_model->transfers()) {
        if (row.name == name)
            return row;
    }
    return std::nullopt;
}

void TransferUpdateTest::answer(const QStringList &names, ConflictResolution resolution)
{
    QTRY_VERIFY_WITH_TIMEOUT(m_model->conflict().has_value(), kPatienceMs);
    QCOMPARE(m_model->conflict()->names, names);
    m_model->answerConflict(resolution);
}

void TransferUpdateTest::copy(bool toPhone, const QString &from, const QString &to, const QString &name,
                              std::optional<ConflictResolution> resolution, bool move, qsizetype rows)
{
    m_model->enqueue({from + "/" + name}, toPhone ? TransferJob::Kind::toAndroid : TransferJob::Kind::toMac, to, move);
    if (resolution)
        answer({name}, *resolution);
    QVERIFY_TRANSFERS_FINISHED(*m_model, rows);
}

void TransferUpdateTest::updateFile_data()
{
    QTest::addColumn<bool>("toPhone");
    QTest::addColumn<QByteArray>("mine");
    QTest::addColumn<qint64>("myTime");
    QTest::addColumn<QByteArray>("theirs");
    QTest::addColumn<qint64>("theirTime");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QString>("detail");
    for (const bool toPhone : {true, false}) {
        const QByteArray way = toPhone ? "to the phone: " : "to the computer: ";
        QTest::newRow(way + "the same, a second apart") << toPhone << QByteArray("same") << t0 << QByteArray("same")
                                                       << t0 + 1 << false << "Already there";
        QTest::newRow(way + "older there") << toPhone << QByteArray("new") << t0 + 100 << QByteArray("old") << t0
                                           << true << "";
        QTest::newRow(way + "newer there") << toPhone << QByteArray("mine") << t0 << QByteArray("fresher")
                                           << t0 + 100 << false << "Kept the newer copy";
        QTest::newRow(way + "as old, another size") << toPhone << QByteArray("longer") << t0 << QByteArray("short")
                                                    << t0 << true << "";
    }
}

// Update on a clashing file copies it only over an older copy or one of another size; the
// same file and a newer one stay, and the row says which.
void TransferUpdateTest::updateFile()
{
    QFETCH(bool, toPhone);
    QFETCH(QByteArray, mine);
    QFETCH(qint64, myTime);
    QFETCH(QByteArray, theirs);
    QFETCH(qint64, theirTime);
    QFETCH(bool, copied);
    QFETCH(QString, detail);
    const QString from = toPhone ? m_local->filePath("from") : m_phoneDir + "/from";
    const QString to = toPhone ? m_phoneDir + "/to" : m_local->filePath("to");
    const QString fromHost = toPhone ? from : onPhone(from);
    const QString toHost = toPhone ? onPhone(to) : to;
    writeFile(fromHost + "/notes.txt", mine, myTime);
    writeFile(toHost + "/notes.txt", theirs, theirTime);

    copy(toPhone, from, to, "notes.txt", ConflictResolution::update, false, 1);
    const std::optional<TransferJob> row = job("notes.txt");
    QCOMPARE(row->state.value(), Case::done);
    QCOMPARE(row->detail, detail);
    QCOMPARE(contentOf(toHost + "/notes.txt").toUtf8(), copied ? mine : theirs);
    QCOMPARE(timeOf(toHost + "/notes.txt"), copied ? myTime : theirTime);
    QCOMPARE(treeOf(toHost), QStringList{"notes.txt=" + QString::number(copied ? mine.size() : theirs.size())});
}

void TransferUpdateTest::updateAfterCancelCopiesTheRest_data()
{
    QTest::addColumn<bool>("toPhone");
    QTest::newRow("to the phone") << true;
    QTest::newRow("to the computer") << false;
}

// An Update of a folder cancelled half-way keeps the whole files it had copied and nothing
// half-copied; the next Update copies only the rest, and its row counts both.
void TransferUpdateTest::updateAfterCancelCopiesTheRest()
{
    QFETCH(bool, toPhone);
    usePhone(m_slow);
    const QString from = toPhone ? m_local->filePath("from") : m_phoneDir + "/from";
    const QString to = toPhone ? m_phoneDir + "/to" : m_local->filePath("to");
    const QString fromHost = toPhone ? from : onPhone(from);
    const QString toHost = toPhone ? onPhone(to) : to;
    // Four folders of two 1 MB files; the first file is at the destination already.
    for (const char *folder : {"s1", "s2", "s3", "s4"}) {
        for (const char *file : {"a", "b"})
            writeFile(fromHost + QStringLiteral("/tree/%1/%2").arg(folder, file), QByteArray(1'000'000, *folder), t0);
    }
    writeFile(toHost + "/tree/s1/a", QByteArray(1'000'000, 's'), t0);

    m_model->enqueue({from + "/tree"}, toPhone ? TransferJob::Kind::toAndroid : TransferJob::Kind::toMac, to, false);
    answer({"tree"}, ConflictResolution::update);
    // The first folder's missing file is in its place: the Update is under way.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(toHost + "/tree/s1/b").size() == 1'000'000, kPatienceMs);
    m_model->cancelTransfer(m_model->transfers().first().id);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    QCOMPARE(m_model->transfers().first().state.value(), Case::cancelled);

    // Whole files only, nothing hidden left behind.
    const QStringList kept = treeOf(toHost + "/tree");
    qsizetype files = 0;
    for (const QString &entry : kept) {
        QVERIFY2(!entry.startsWith(QLatin1Char('.')) && !entry.contains(QStringLiteral("/.")), qPrintable(entry));
        if (!entry.endsWith(QLatin1Char('/'))) {
            QVERIFY2(entry.endsWith(QStringLiteral("=1000000")), qPrintable(entry));
            ++files;
        }
    }
    QVERIFY2(files >= 2 && files < 8, qPrintable(kept.join(QLatin1Char(' '))));

    m_model->enqueue({from + "/tree"}, toPhone ? TransferJob::Kind::toAndroid : TransferJob::Kind::toMac, to, false);
    answer({"tree"}, ConflictResolution::update);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 2);
    const TransferJob row = m_model->transfers().first();
    QVERIFY2(row.state.value() == Case::done, qPrintable(describeTransfers(*m_model)));
    QCOMPARE(row.detail, QStringLiteral("%1 already there \u00B7 %2 copied").arg(files).arg(8 - files));
    QCOMPARE(treeOf(toHost + "/tree", true), treeOf(fromHost + "/tree", true));
}

void TransferUpdateTest::moveWithUpdate_data()
{
    QTest::addColumn<bool>("toPhone");
    QTest::newRow("to the phone") << true;
    QTest::newRow("to the computer") << false;
}

// A move with Update removes from the source what is now the same at the destination (what
// was there already and what it copied) and keeps what the destination holds newer.
void TransferUpdateTest::moveWithUpdate()
{
    QFETCH(bool, toPhone);
    const QString from = toPhone ? m_local->filePath("from") : m_phoneDir + "/from";
    const QString to = toPhone ? m_phoneDir + "/to" : m_local->filePath("to");
    const QString fromHost = toPhone ? from : onPhone(from);
    const QString toHost = toPhone ? onPhone(to) : to;
    writeFile(fromHost + "/m/same.txt", "same", t0);
    writeFile(fromHost + "/m/newer there.txt", "mine", t0);
    writeFile(fromHost + "/m/sub/missing.txt", "missing", t0);
    writeFile(toHost + "/m/same.txt", "same", t0);
    writeFile(toHost + "/m/newer there.txt", "theirs", t0 + 100);

    copy(toPhone, from, to, "m", ConflictResolution::update, true, 1);
    const TransferJob row = m_model->transfers().first();
    QCOMPARE(row.state.value(), Case::done);
    QVERIFY2(row.detail.startsWith(QStringLiteral("1 already there \u00B7 1 copied \u00B7 1 newer copy kept")),
             qPrintable(row.detail));
    QCOMPARE(contentOf(toHost + "/m/same.txt"), QStringLiteral("same"));
    QCOMPARE(contentOf(toHost + "/m/newer there.txt"), QStringLiteral("theirs"));
    QCOMPARE(contentOf(toHost + "/m/sub/missing.txt"), QStringLiteral("missing"));
    if (toPhone) {
        // The computer's files go to the trash one by one, the kept one's original stays.
        QCOMPARE(m_platform->trash->paths, (QStringList{fromHost + "/m/same.txt", fromHost + "/m/sub/missing.txt"}));
    } else {
        QCOMPARE(treeOf(fromHost), (QStringList{"m/", "m/newer there.txt=4"}));
    }
}

void TransferUpdateTest::datesKept_data()
{
    QTest::addColumn<bool>("toPhone");
    QTest::addColumn<bool>("existing"); // a folder of the name with one older file is there
    QTest::addColumn<int>("resolution");
    for (const bool toPhone : {true, false}) {
        const QByteArray way = toPhone ? "push" : "pull";
        QTest::newRow(way + ", a copy") << toPhone << false << -1;
        QTest::newRow(way + ", replace") << toPhone << true << int(ConflictResolution::replace);
        QTest::newRow(way + ", update") << toPhone << true << int(ConflictResolution::update);
    }
}

// Every copied file and folder has its source's time, whichever way and answer.
void TransferUpdateTest::datesKept()
{
    QFETCH(bool, toPhone);
    QFETCH(bool, existing);
    QFETCH(int, resolution);
    const QString from = toPhone ? m_local->filePath("from") : m_phoneDir + "/from";
    const QString to = toPhone ? m_phoneDir + "/to" : m_local->filePath("to");
    const QString fromHost = toPhone ? from : onPhone(from);
    const QString toHost = toPhone ? onPhone(to) : to;
    makeDatedTree(fromHost + "/dated");
    if (existing)
        writeFile(toHost + "/dated/a/one.txt", "0", t0 - 86400 * 900);
    QVERIFY(QDir().mkpath(toHost));

    std::optional<ConflictResolution> answer;
    if (resolution >= 0)
        answer = ConflictResolution(resolution);
    copy(toPhone, from, to, "dated", answer, false, 1);
    QCOMPARE(m_model->transfers().first().state.value(), Case::done);
    QCOMPARE(treeOf(toHost + "/dated", true), treeOf(fromHost + "/dated", true));
    QCOMPARE(timeOf(toHost + "/dated"), t0);
}

// A merge onto the phone whose copy breaks (its storage fills up) fails its row, and nothing
// it wrote takes a name: not the files of one folder that came whole before the break, not a
// hidden leftover.
void TransferUpdateTest::brokenMergeLeavesTheDestinationAsItWas()
{
    PhoneOptions small;
    small.model = QStringLiteral("SmallPhone");
    small.storageMb = 2;
    const QString serial = m_fixture->addPhone(small);
    QVERIFY2(!serial.isEmpty(), qPrintable(m_fixture->errorString()));
    usePhone(serial);
    writeFile(m_local->filePath("from/tree/same.txt"), "same", t0);
    writeFile(m_local->filePath("from/tree/first.bin"), QByteArray(1'200'000, 'f'), t0);
    writeFile(m_local->filePath("from/tree/sub/second.bin"), QByteArray(1'200'000, 's'), t0);
    writeFile(onPhone(m_phoneDir + "/tree/same.txt"), "same", t0);
    const QStringList before = treeOf(onPhone(m_phoneDir), true);

    copy(true, m_local->filePath("from"), m_phoneDir, "tree", ConflictResolution::update, false, 1);
    const TransferJob row = m_model->transfers().first();
    QCOMPARE(row.state.value(), Case::failed);
    QVERIFY2(row.state.message().contains(QStringLiteral("No space left on device")), qPrintable(row.state.message()));
    QCOMPARE(treeOf(onPhone(m_phoneDir), true), before);
}

void TransferUpdateTest::mergeKeepsWhatChangedMeanwhile_data()
{
    QTest::addColumn<bool>("toPhone");
    QTest::addColumn<int>("phone"); // 0 tar streams, 1 no tar, 2 a tar that reads no names
    QTest::newRow("to the phone") << true << 0;
    QTest::newRow("to the computer") << false << 0;
    QTest::newRow("to the phone without tar") << true << 1;
    QTest::newRow("to the computer without tar") << false << 1;
    QTest::newRow("to the computer, a tar that reads no names") << false << 2;
}

// A move with Update after which, before the merge's move, a file appears at the destination
// where the walk found none and an older one there is rewritten: both stay as they are now,
// their originals stay at the source, the rest is merged, and the row says what was left.
void TransferUpdateTest::mergeKeepsWhatChangedMeanwhile()
{
    QFETCH(bool, toPhone);
    QFETCH(int, phone);
    usePhone(phone == 0 ? m_fast : phone == 1 ? m_noTar : m_noListTar);
    const QString from = toPhone ? m_local->filePath("from") : m_phoneDir + "/from";
    const QString to = toPhone ? m_phoneDir + "/to" : m_local->filePath("to");
    const QString fromHost = toPhone ? from : onPhone(from);
    const QString toHost = toPhone ? onPhone(to) : to;
    writeFile(fromHost + "/m/appears.txt", "mine", t0);
    writeFile(fromHost + "/m/rewritten.txt", "mine, newer", t0 + 100);
    writeFile(fromHost + "/m/older.txt", "mine, newer", t0 + 100);
    writeFile(fromHost + "/m/sub/missing.txt", "missing", t0);
    writeFile(toHost + "/m/rewritten.txt", "old", t0);
    writeFile(toHost + "/m/older.txt", "old", t0);
    const auto done = std::make_shared<bool>(false);
    setBeforeMergeMovesForTesting([=] {
        if (std::exchange(*done, true))
            return;
        writeFile(toHost + "/m/appears.txt", "theirs", t0 + 500);
        writeFile(toHost + "/m/rewritten.txt", "rewritten", t0 + 600);
    });

    copy(toPhone, from, to, "m", ConflictResolution::update, true, 1);
    const TransferJob row = m_model->transfers().first();
    QVERIFY2(row.state.value() == Case::done, qPrintable(describeTransfers(*m_model)));
    QCOMPARE(row.detail,
             QStringLiteral("0 already there \u00B7 2 copied \u00B7 2 not copied (changed at the destination meanwhile)")
                 + (toPhone ? QString() : QStringLiteral(" \u00B7 2 items left on the phone")));
    QCOMPARE(treeOf(toHost), (QStringList{"m/", "m/appears.txt=6", "m/older.txt=11", "m/rewritten.txt=9", "m/sub/",
                                          "m/sub/missing.txt=7"}));
    QCOMPARE(contentOf(toHost + "/m/appears.txt"), QStringLiteral("theirs"));
    QCOMPARE(contentOf(toHost + "/m/rewritten.txt"), QStringLiteral("rewritten"));
    QCOMPARE(timeOf(toHost + "/m/older.txt"), t0 + 100);
    if (toPhone) {
        QCOMPARE(m_platform->trash->paths, (QStringList{fromHost + "/m/older.txt", fromHost + "/m/sub/missing.txt"}));
    } else {
        QCOMPARE(treeOf(fromHost), (QStringList{"m/", "m/appears.txt=4", "m/rewritten.txt=11"}));
    }
}

// A phone whose tar cannot read the names to write: an Update pull copies the files the plain
// way, with their times.
void TransferUpdateTest::updatePullWhereTarReadsNoNames()
{
    usePhone(m_noListTar);
    makeDatedTree(onPhone(m_phoneDir + "/dated"));
    writeFile(m_local->filePath("to/dated/top.txt"), "top", t0 - 86400 * 400);
    copy(false, m_phoneDir, m_local->filePath("to"), "dated", ConflictResolution::update, false, 1);
    const TransferJob row = m_model->transfers().first();
    QVERIFY2(row.state.value() == Case::done, qPrintable(describeTransfers(*m_model)));
    QCOMPARE(row.detail, QStringLiteral("1 already there \u00B7 2 copied"));
    QCOMPARE(treeOf(m_local->filePath("to/dated"), true), treeOf(onPhone(m_phoneDir + "/dated"), true));
}

// Debian's real adbd serves the folder: an Update merges a folder both ways with the times
// kept and the counts right.
void TransferUpdateTest::updateThroughTheRealDaemon()
{
    QString reason;
    if (!PhoneFixture::hasRealDaemon(&reason))
        QSKIP(qPrintable(reason));
    PhoneOptions real;
    real.realDaemon = true;
    const QString serial = m_fixture->addPhone(real);
    QVERIFY2(!serial.isEmpty(), qPrintable(m_fixture->errorString()));
    usePhone(serial);

    makeDatedTree(m_local->filePath("from/dated"));
    writeFile(onPhone(m_phoneDir + "/dated/top.txt"), "top", t0 - 86400 * 400);
    writeFile(onPhone(m_phoneDir + "/dated/a/one.txt"), "older", t0 - 86400 * 900);
    copy(true, m_local->filePath("from"), m_phoneDir, "dated", ConflictResolution::update, false, 1);
    QCOMPARE(m_model->transfers().first().detail, QStringLiteral("1 already there \u00B7 2 copied"));
    QCOMPARE(treeOf(onPhone(m_phoneDir + "/dated"), true), treeOf(m_local->filePath("from/dated"), true));

    // And back onto a copy that lacks one file.
    QVERIFY(QDir().mkpath(m_local->filePath("back")));
    QVERIFY(QDir(m_local->filePath("from/dated")).rename("a/b/two.bin", "../../two.bin"));
    QVERIFY(QDir().rename(m_local->filePath("from/dated"), m_local->filePath("back/dated")));
    copy(false, m_phoneDir, m_local->filePath("back"), "dated", ConflictResolution::update, false, 2);
    QCOMPARE(m_model->transfers().first().detail, QStringLiteral("2 already there \u00B7 1 copied"));
    QCOMPARE(treeOf(m_local->filePath("back/dated"), true), treeOf(onPhone(m_phoneDir + "/dated"), true));
}

QTEST_GUILESS_MAIN(TransferUpdateTest)
#include "tst_transferupdate.moc"
