// Several plain files for one phone folder go by one adb push into a hidden staging folder
// and each then takes its own name; every row still ends on its own. Through the real adb,
// behind a small script that logs each adb run, against the emulated phone and once against
// Debian's real adbd.
#include "PhoneFixture.h"
#include "Patience.h"
#include "RecordingPlatform.h"
#include "TransferWaits.h"

#include "bridge/ADB.h"
#include "model/AppModel.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Case = TransferJob::State::Case;

namespace {

// Writes in blocks of up to 1 MiB, trimming the last block, so 2.5 MiB goes out as 1 MiB, 1 MiB
// and 0.5 MiB, and 20,000 bytes as one short write. A size of zero leaves an empty file. A failing
// QVERIFY here returns only from this helper, but the test is still marked failed.
void writeFile(const QString &path, qint64 size, char fill)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray block(1 << 20, fill);
    for (qint64 left = size; left > 0; left -= block.size())
        QVERIFY(file.write(block.constData(), std::min<qint64>(left, block.size())) > 0);
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to an
// empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TransferBatchTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls init before and cleanup after every test function, so each test starts on a new
    // AppModel with the fast phone selected.
    void init();
    void cleanup();
    void cleanupTestCase();

    void oneRunEachRowOnItsOwn_data();
    void oneRunEachRowOnItsOwn();
    void pullsInOneRun();
    void rowsFollowTheRunsBytes();
    void cancelOneRowOfABatch();
    void clashAnswersInOneBatch();
    void realDaemonBatch();

private:
    void usePhone(const QString &serial);
    // Phone files are read and written directly through the host folder the fixture gives for that
    // phone, with no adb run.
    QString onPhone(const QString &phonePath) const { return m_fixture->hostPath(m_serial, phonePath); }
    // The phone folder's entries, hidden ones included.
    QStringList phoneEntries() const;
    // How many adb runs since the test began pushed something.
    int pushRuns() const;
    // Returns the first row with that name. Rows carry their final names, so a renamed copy is
    // found as, for example, "DSC_2 2.jpg".
    std::optional<TransferJob> job(const QString &name) const;
    Case stateOf(const QString &name) const;
    // Writes the files `names` (each `size` bytes, each of its own fill) in the local folder.
    QStringList writeSources(const QStringList &names, qint64 size);

    // Both phones live for the whole run: the fast one and the slow one, throttled to 4 MB/s,
    // which makes a batch last long enough to watch it mid-run.
    std::unique_ptr<PhoneFixture> m_fixture;
    QTemporaryDir m_home;
    // The wrapper script appends to this file. It is removed in usePhone, so each test counts only
    // its own runs.
    QString m_runLog;
    QString m_fast;
    QString m_slow;
    QString m_serial;
    QString m_phoneDir;
    // Replaced in each usePhone call, and the previous temporary folder goes with the old pointer.
    std::unique_ptr<QTemporaryDir> m_local;
    AppModel *m_model = nullptr;
    // Numbers the phone folders Batch1, Batch2 and so on, so no test sees files left by an earlier
    // one.
    int m_folderCount = 0;
};

void TransferBatchTest::initTestCase()
{
    // Set before any AppModel exists, so everything the model stores under the home lands in the
    // temporary folder.
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
    QDir(m_home.path()).mkpath(QStringLiteral(".local/share"));
    m_fixture = std::make_unique<PhoneFixture>();
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->errorString()));
    m_fast = m_fixture->addPhone();
    QVERIFY2(!m_fast.isEmpty(), qPrintable(m_fixture->errorString()));
    PhoneOptions slow;
    slow.model = QStringLiteral("SlowPhone");
    // At 4 MB/s, eight files of 1,000,000 bytes take about two seconds, long enough to see rows
    // change while the push is still going.
    slow.throttleMBps = 4;
    m_slow = m_fixture->addPhone(slow);
    QVERIFY2(!m_slow.isEmpty(), qPrintable(m_fixture->errorString()));

    // adb behind a script that logs its arguments, one line per run.
    m_runLog = m_home.filePath(QStringLiteral("adb-runs.log"));
    const QString logging = m_home.filePath(QStringLiteral("adb"));
    QFile script(logging);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script logs all its arguments as one line, then execs adb with the same arguments. The
    // app therefore sees adb's own output and exit status, and pushRuns can count lines.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\nexec '%2' \"$@\"\n")
                     .arg(m_runLog, m_fixture->adbPath())
                     .toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The wrapper is the only adb candidate, so every adb run the model makes goes through the
    // log.
    ADB::shared().setCandidatesForTesting({logging});
    Platform::instance().setNotifier(std::make_unique<RecordingNotifier>());
    Platform::instance().setAttention(std::make_unique<RecordingAttention>());
}

void TransferBatchTest::init()
{
    m_model = new AppModel;
    usePhone(m_fast);
}

void TransferBatchTest::cleanup()
{
    m_model->cancelAllTransfers();
    // The model is deleted only after its worker has stopped, so nothing from one test keeps
    // running into the next.
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->workerRunning(), 60000);
    delete m_model;
    m_model = nullptr;
}

void TransferBatchTest::cleanupTestCase()
{
    Platform::instance().restoreDefaults();
    m_fixture.reset();
}

void TransferBatchTest::usePhone(const QString &serial)
{
    m_serial = serial;
    // Waits until the model has picked some device on its own before the choice is overridden,
    // then waits until the ready device is exactly the requested one.
    QTRY_VERIFY_WITH_TIMEOUT(m_model->selectedSerial().has_value(), kPatienceMs);
    m_model->setSelectedSerial(serial);
    QTRY_VERIFY_WITH_TIMEOUT(m_model->readyDevice() && m_model->readyDevice()->serial == serial, kPatienceMs);
    m_phoneDir = QStringLiteral("/storage/emulated/0/Batch%1").arg(++m_folderCount);
    QVERIFY(QDir().mkpath(onPhone(m_phoneDir)));
    m_local = std::make_unique<QTemporaryDir>(m_home.path() + "/local-XXXXXX");
    QVERIFY(m_local->isValid());
    // Removed after the phone is ready, so the runs made while selecting it are not counted.
    QFile::remove(m_runLog);
}

QStringList TransferBatchTest::phoneEntries() const
{
    // Hidden entries are listed so a leftover staging folder would show. Sorting by name makes the
    // list comparable to a fixed QStringList.
    return QDir(onPhone(m_phoneDir)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

int TransferBatchTest::pushRuns() const
{
    const QStringList runs = QString::fromUtf8(readFile(m_runLog)).split(QLatin1Char('\n'));
    // A run counts when its logged line contains " push " with spaces on both sides. The empty
    // piece after the final newline never matches.
    return int(std::count_if(runs.cbegin(), runs.cend(), [](const QString &run) { return run.contains(QLatin1String(" push ")); }));
}

std::optional<TransferJob> TransferBatchTest::job(const QString &name) const
{
    for (const TransferJob &row : m_model->transfers()) {
        if (row.name == name)
            return row;
    }
    return std::nullopt;
}

Case TransferBatchTest::stateOf(const QString &name) const
{
    const auto row = job(name);
    // A name with no row yet reads as queued, so a QTRY wait for running simply keeps polling.
    return row ? row->state.value() : Case::queued;
}

QStringList TransferBatchTest::writeSources(const QStringList &names, qint64 size)
{
    QStringList paths;
    for (qsizetype i = 0; i < names.size(); ++i) {
        paths << m_local->filePath(names.at(i));
        // Each file gets its own fill, 'a' plus its index, so the third file is all 'c' and a
        // mix-up between files shows in the contents.
        writeFile(paths.last(), size, char('a' + i));
    }
    return paths;
}

void TransferBatchTest::oneRunEachRowOnItsOwn_data()
{
    QTest::addColumn<bool>("move");
    QTest::newRow("copy") << false;
    QTest::newRow("move") << true;
}

void TransferBatchTest::oneRunEachRowOnItsOwn()
{
    QFETCH(bool, move);
    // The third file is written and then removed, so the batch includes a path that no longer
    // exists. Its entry in contents is empty.
    const QStringList names{"IMG_0001.jpg", "IMG_0002.jpg", "gone.jpg", "IMG_0003.jpg", "IMG_0004.jpg"};
    QStringList sources = writeSources(names, 20'000);
    QVERIFY(QFile::remove(sources.at(2)));
    QList<QByteArray> contents;
    for (const QString &source : std::as_const(sources))
        contents << readFile(source);

    m_model->enqueue(sources, TransferJob::Kind::toAndroid, m_phoneDir, move);
    QVERIFY_TRANSFERS_FINISHED(*m_model, names.size());

    // The four files that exist and the missing one all go through a single push run.
    QCOMPARE(pushRuns(), 1);
    QCOMPARE(stateOf("gone.jpg"), Case::failed);
    QVERIFY2(job("gone.jpg")->state.message().contains("No such file or directory"), qPrintable(job("gone.jpg")->state.message()));
    QStringList landed;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i == 2)
            continue;
        landed << names.at(i);
        QCOMPARE(stateOf(names.at(i)), Case::done);
        QCOMPARE(job(names.at(i))->progress, 1.0);
        QCOMPARE(readFile(onPhone(m_phoneDir + "/" + names.at(i))), contents.at(i));
        // After a move the source is gone; after a copy it stays.
        QCOMPARE(QFileInfo::exists(sources.at(i)), !move);
    }
    // Nothing else on the phone: no staging folder, no copy of the missing file.
    QCOMPARE(phoneEntries(), landed);
    QVERIFY(m_model->tokens().isEmpty());
}

void TransferBatchTest::pullsInOneRun()
{
    // Files the phone pane lists; one is gone from the phone by the time they are pulled.
    const QStringList names{"DSC_1.jpg", "DSC_2.jpg", "gone.jpg", "DSC_3.jpg"};
    for (qsizetype i = 0; i < names.size(); ++i) {
        QFile file(onPhone(m_phoneDir + "/" + names.at(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sizes 30,000 plus the index, with fills 'k' plus the index: DSC_1 is 30,000 'k', DSC_2
        // is 30,001 'l', DSC_3 is 30,003 'n'.
        file.write(QByteArray(30'000 + int(i), char('k' + i)));
    }
    m_model->goAndroid(m_phoneDir);
    // The listing must show all four names and finish loading before gone.jpg is deleted, so the
    // pane still lists a file the pull will not find.
    QTRY_COMPARE_WITH_TIMEOUT(m_model->androidItems().size(), names.size(), kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->androidLoading(), kPatienceMs);
    QVERIFY(QFile::remove(onPhone(m_phoneDir + "/gone.jpg")));
    // One name is taken here already: that copy takes a free numbered name.
    QFile taken(m_local->filePath("DSC_2.jpg"));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("mine");
    taken.close();
    // Cleared after the listing, so only the pull batch's own runs are counted below.
    QFile::remove(m_runLog);

    QStringList sources;
    for (const QString &name : names)
        sources << m_phoneDir + "/" + name;
    m_model->enqueue(sources, TransferJob::Kind::toMac, m_local->path(), false);
    QTRY_VERIFY_WITH_TIMEOUT(m_model->conflict().has_value(), kPatienceMs);
    // Keep Both sends the copy to the next free name, "DSC_2 2.jpg", and leaves the local "mine"
    // file untouched.
    m_model->answerConflict(ConflictResolution::keepBoth);
    QVERIFY_TRANSFERS_FINISHED(*m_model, names.size());

    const QStringList runs = QString::fromUtf8(readFile(m_runLog)).split(QLatin1Char('\n'));
    QCOMPARE(int(std::count_if(runs.cbegin(), runs.cend(), [](const QString &run) { return run.contains(QLatin1String(" pull ")); })), 1);
    QCOMPARE(stateOf("gone.jpg"), Case::failed);
    QVERIFY2(job("gone.jpg")->state.message().contains("No such file or directory"), qPrintable(job("gone.jpg")->state.message()));
    QCOMPARE(stateOf("DSC_1.jpg"), Case::done);
    QCOMPARE(stateOf("DSC_2 2.jpg"), Case::done);
    QCOMPARE(stateOf("DSC_3.jpg"), Case::done);
    QCOMPARE(readFile(m_local->filePath("DSC_1.jpg")), QByteArray(30'000, 'k'));
    QCOMPARE(readFile(m_local->filePath("DSC_2 2.jpg")), QByteArray(30'001, 'l'));
    QCOMPARE(readFile(m_local->filePath("DSC_2.jpg")), QByteArray("mine"));
    QCOMPARE(readFile(m_local->filePath("DSC_3.jpg")), QByteArray(30'003, 'n'));
    // Exactly these four entries means the failed file left nothing behind, and no hidden folder
    // remains.
    QCOMPARE(QDir(m_local->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{"DSC_1.jpg", "DSC_2 2.jpg", "DSC_2.jpg", "DSC_3.jpg"}));
}

void TransferBatchTest::rowsFollowTheRunsBytes()
{
    // One run carries eight files through a slow link: as its bytes reach each file, that
    // row shows running with its own bytes, and keeps its full bar until the batch settles, so
    // the rows (and the batch's line summed over them) tell how far the run is.
    usePhone(m_slow);
    const QStringList names{"a.bin", "b.bin", "c.bin", "d.bin", "e.bin", "f.bin", "g.bin", "h.bin"};
    constexpr qint64 size = 1'000'000;
    const QStringList sources = writeSources(names, size);
    // Names seen running with all of their own bytes, and names that reached done without ever
    // being seen that way.
    QSet<QString> shownWhole;
    QSet<QString> doneBeforeShownWhole;
    // A later row had bytes while the last had not all of its own: the run was still going.
    bool followedMidRun = false;
    connect(m_model, &AppModel::transfersChanged, this, [&] {
        const std::optional<TransferJob> last = job(names.last());
        for (const TransferJob &row : m_model->transfers()) {
            // A row still running with every byte moved shows that rows stay full while the batch
            // has not settled.
            if (row.state.value() == Case::running && row.moved == size)
                shownWhole.insert(row.name);
            if (row.state.value() == Case::done && !shownWhole.contains(row.name))
                doneBeforeShownWhole.insert(row.name);
            // The first and last rows are left out. A middle row with bytes while the last is
            // incomplete proves rows update during the one run.
            if (row.name != names.first() && row.name != names.last() && row.moved > 0 && last && last->moved < size)
                followedMidRun = true;
        }
    });
    m_model->enqueue(sources, TransferJob::Kind::toAndroid, m_phoneDir, false);
    QVERIFY_TRANSFERS_FINISHED(*m_model, names.size());
    // The lambda holds references to locals of this function. Disconnecting here keeps later
    // signals, such as the cancel in cleanup, from reaching them after they are gone.
    disconnect(m_model, &AppModel::transfersChanged, this, nullptr);

    QCOMPARE(pushRuns(), 1);
    QVERIFY(followedMidRun);
    for (const QString &name : names) {
        QVERIFY2(shownWhole.contains(name), qPrintable(name));
        QVERIFY2(!doneBeforeShownWhole.contains(name), qPrintable(name));
    }
}

void TransferBatchTest::cancelOneRowOfABatch()
{
    usePhone(m_slow);
    const QStringList names{"a.bin", "b.bin", "c.bin", "d.bin", "e.bin", "f.bin", "g.bin", "h.bin"};
    // About 7.2 MB at 4 MB/s gives roughly two seconds in which h.bin is still waiting.
    const QStringList sources = writeSources(names, 900'000);
    m_model->enqueue(sources, TransferJob::Kind::toAndroid, m_phoneDir, false);
    QTRY_COMPARE_WITH_TIMEOUT(stateOf("a.bin"), Case::running, kPatienceMs);
    // The last row, still waiting for its bytes, is cancelled: the others go on.
    m_model->cancelTransfer(job("h.bin")->id);
    QVERIFY_TRANSFERS_FINISHED(*m_model, names.size());

    QCOMPARE(stateOf("h.bin"), Case::cancelled);
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        QCOMPARE(stateOf(names.at(i)), Case::done);
        QCOMPARE(readFile(onPhone(m_phoneDir + "/" + names.at(i))), readFile(sources.at(i)));
    }
    // The first seven names, a.bin to g.bin: no h.bin and no staging folder.
    QCOMPARE(phoneEntries(), names.first(names.size() - 1));
    QVERIFY(m_model->tokens().isEmpty());
}

void TransferBatchTest::clashAnswersInOneBatch()
{
    // A large push into another folder keeps the worker busy while two batches, one answered
    // Replace and one Keep Both, wait behind it; the two then go by one run together.
    usePhone(m_slow);
    const QString busy = m_local->filePath("busy.bin");
    // 16 MB at 4 MB/s keeps the worker busy for about four seconds while the two clash questions
    // are answered.
    writeFile(busy, 16'000'000, 'z');
    QVERIFY(QDir().mkpath(onPhone(m_phoneDir + "/elsewhere")));
    m_model->enqueue({busy}, TransferJob::Kind::toAndroid, m_phoneDir + "/elsewhere", false);
    QTRY_COMPARE_WITH_TIMEOUT(stateOf("busy.bin"), Case::running, kPatienceMs);

    const QStringList sources = writeSources({"replaced.txt", "kept.txt"}, 1000);
    // An existing "old" file under each name makes each of the two batches ask its own question.
    for (const char *name : {"replaced.txt", "kept.txt"}) {
        QFile existing(onPhone(m_phoneDir + "/" + name));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("old");
    }
    m_model->enqueue({sources.at(0)}, TransferJob::Kind::toAndroid, m_phoneDir, false);
    QTRY_VERIFY_WITH_TIMEOUT(m_model->conflict().has_value(), kPatienceMs);
    m_model->answerConflict(ConflictResolution::replace);
    m_model->enqueue({sources.at(1)}, TransferJob::Kind::toAndroid, m_phoneDir, false);
    QTRY_VERIFY_WITH_TIMEOUT(m_model->conflict().has_value(), kPatienceMs);
    m_model->answerConflict(ConflictResolution::keepBoth);
    // Both answered items must be waiting in the queue together before the busy push ends, so they
    // can share one run.
    QTRY_COMPARE_WITH_TIMEOUT(m_model->queue().size(), qsizetype(2), kPatienceMs);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 3);

    // One run for busy.bin and one for both answered files.
    QCOMPARE(pushRuns(), 2);
    QCOMPARE(stateOf("replaced.txt"), Case::done);
    QCOMPARE(stateOf("kept 2.txt"), Case::done);
    QCOMPARE(readFile(onPhone(m_phoneDir + "/replaced.txt")), readFile(sources.at(0)));
    QCOMPARE(readFile(onPhone(m_phoneDir + "/kept.txt")), QByteArray("old"));
    QCOMPARE(readFile(onPhone(m_phoneDir + "/kept 2.txt")), readFile(sources.at(1)));
    // Only the two targets, the kept original and the busy folder remain, with nothing hidden left
    // behind.
    QCOMPARE(phoneEntries(), (QStringList{"elsewhere", "kept 2.txt", "kept.txt", "replaced.txt"}));
}

void TransferBatchTest::realDaemonBatch()
{
    QString reason;
    // The test is skipped, with the fixture's reason, when no real daemon is available.
    if (!PhoneFixture::hasRealDaemon(&reason))
        QSKIP(qPrintable(reason));
    PhoneOptions real;
    real.realDaemon = true;
    const QString serial = m_fixture->addPhone(real);
    QVERIFY2(!serial.isEmpty(), qPrintable(m_fixture->errorString()));
    usePhone(serial);
    const QStringList names{"p1.jpg", "p2.jpg", "missing.jpg", "p3.jpg"};
    const QStringList sources = writeSources(names, 50'000);
    QVERIFY(QFile::remove(sources.at(2)));
    m_model->enqueue(sources, TransferJob::Kind::toAndroid, m_phoneDir, false);
    QVERIFY_TRANSFERS_FINISHED(*m_model, names.size());

    QCOMPARE(pushRuns(), 1);
    QCOMPARE(stateOf("missing.jpg"), Case::failed);
    for (const char *name : {"p1.jpg", "p2.jpg", "p3.jpg"}) {
        QCOMPARE(stateOf(name), Case::done);
        QCOMPARE(readFile(onPhone(m_phoneDir + "/" + name)), readFile(m_local->filePath(name)));
    }
    QCOMPARE(phoneEntries(), (QStringList{"p1.jpg", "p2.jpg", "p3.jpg"}));
    // Stopped here because this phone was added only for this test.
    m_fixture->stopPhone(serial);
}

// Runs the tests without a GUI. The QTRY macros process events while they wait, so signals from
// the model still arrive.
QTEST_GUILESS_MAIN(TransferBatchTest)
#include "tst_transferbatch.moc"
