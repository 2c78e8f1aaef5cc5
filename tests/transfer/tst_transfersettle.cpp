// How a copy takes its name, against the real adb and emulated phones: only a Replace answer
// replaces; a second batch onto a name that a queued or running job will take is asked about,
// and Keep Both never hands out one numbered name twice; a name taken meanwhile makes the
// copy take a free numbered name and its row says so; names compare as the destination
// compares them; a destination whose names cannot be read refuses the batch; a move from the
// phone leaves what appeared in its source meanwhile.
#include "Patience.h"
#include "PhoneFixture.h"
#include "RecordingPlatform.h"
#include "ScratchMount.h"
#include "TransferWaits.h"

#include "bridge/ADB.h"
#include "model/AppModel.h"
#include "platform/Platform.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

using Case = TransferJob::State::Case;

namespace {

void writeFile(const QString &path, qint64 size, char fill)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray block(1 << 20, fill);
    for (qint64 left = size; left > 0; left -= block.size())
        QVERIFY(file.write(block.constData(), std::min<qint64>(left, block.size())) > 0);
}

void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// What a file holds: its first byte and its size ("a×6000000"), or its text when short.
QString contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(missing)");
    if (file.size() <= 64)
        return QString::fromUtf8(file.readAll());
    return QString::fromLatin1(file.read(1)) + QStringLiteral("×") + QString::number(file.size());
}

// Everything below a folder, hidden entries included: "a/" for a folder, "a/b=SIZE" for a file.
QStringList treeOf(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(root.size() + 1);
        entries << (it.fileInfo().isDir() ? relative + QLatin1Char('/')
                                          : relative + QLatin1Char('=') + QString::number(it.fileInfo().size()));
    }
    entries.sort();
    return entries;
}

} // namespace

class TransferSettleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void secondBatchOntoOneNameIsAsked_data();
    void secondBatchOntoOneNameIsAsked();
    void nameTakenMeanwhileKeepsBoth_data();
    void nameTakenMeanwhileKeepsBoth();
    void namesCompareWithoutCaseOnThePhone();
    void namesCompareWithoutCaseOnAFatDrive();
    void unreadableDestinationRefusesTheBatch_data();
    void unreadableDestinationRefusesTheBatch();
    void moveFromThePhoneLeavesWhatAppearedMeanwhile();

private:
    void usePhone(const QString &serial);
    QString onPhone(const QString &phonePath) const { return m_fixture->hostPath(m_serial, phonePath); }
    std::optional<TransferJob> job(const QString &name) const;
    // Answers the question that must come, after checking the names it asks about.
    void answer(const QStringList &names, ConflictResolution resolution);

    std::unique_ptr<PhoneFixture> m_fixture;
    QTemporaryDir m_home;
    QString m_slow;
    QString m_serial;
    QString m_phoneDir;
    std::unique_ptr<QTemporaryDir> m_local;
    AppModel *m_model = nullptr;
    int m_folderCount = 0;
};

void TransferSettleTest::initTestCase()
{
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
    QDir(m_home.path()).mkpath(QStringLiteral("Downloads"));
    QDir(m_home.path()).mkpath(QStringLiteral(".local/share"));

    m_fixture = std::make_unique<PhoneFixture>();
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->errorString()));
    // 2 MB/s: a copy of a few megabytes lasts seconds, long enough to act on it mid-way.
    PhoneOptions slow;
    slow.model = QStringLiteral("SlowPhone");
    slow.throttleMBps = 2;
    slow.denyPaths = {QStringLiteral("/storage/emulated/0/Private")};
    m_slow = m_fixture->addPhone(slow);
    QVERIFY2(!m_slow.isEmpty(), qPrintable(m_fixture->errorString()));
    ADB::shared().setCandidatesForTesting({m_fixture->adbPath()});

    Platform::instance().setNotifier(std::make_unique<RecordingNotifier>());
    Platform::instance().setAttention(std::make_unique<RecordingAttention>());
}

void TransferSettleTest::init()
{
    m_model = new AppModel;
    usePhone(m_slow);
}

void TransferSettleTest::cleanup()
{
    if (m_model) {
        m_model->cancelAllTransfers();
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->workerRunning(), 120000);
        delete m_model;
        m_model = nullptr;
    }
}

void TransferSettleTest::cleanupTestCase()
{
    Platform::instance().restoreDefaults();
    m_fixture.reset();
}

void TransferSettleTest::usePhone(const QString &serial)
{
    m_serial = serial;
    QTRY_VERIFY_WITH_TIMEOUT(m_model->selectedSerial().has_value(), kPatienceMs);
    m_model->setSelectedSerial(serial);
    QTRY_VERIFY_WITH_TIMEOUT(m_model->readyDevice() && m_model->readyDevice()->serial == serial, kPatienceMs);
    m_phoneDir = QStringLiteral("/storage/emulated/0/Settle%1").arg(++m_folderCount);
    QVERIFY(QDir().mkpath(onPhone(m_phoneDir)));
    m_local = std::make_unique<QTemporaryDir>(m_home.path() + "/local-XXXXXX");
    QVERIFY(m_local->isValid());
}

std::optional<TransferJob> TransferSettleTest::job(const QString &name) const
{
    for (const TransferJob &row : m_model->transfers()) {
        if (row.name == name)
            return row;
    }
    return std::nullopt;
}

void TransferSettleTest::answer(const QStringList &names, ConflictResolution resolution)
{
    QTRY_VERIFY_WITH_TIMEOUT(m_model->conflict().has_value(), kPatienceMs);
    QCOMPARE(m_model->conflict()->names, names);
    m_model->answerConflict(resolution);
}

void TransferSettleTest::secondBatchOntoOneNameIsAsked_data()
{
    QTest::addColumn<bool>("toPhone");
    QTest::addColumn<bool>("existing"); // the destination holds clip.bin before both batches
    QTest::newRow("to the phone") << true << false;
    QTest::newRow("to the computer") << false << false;
    QTest::newRow("to the phone, both kept beside an existing one") << true << true;
    QTest::newRow("to the computer, both kept beside an existing one") << false << true;
}

// A second batch onto the name a queued or running job will take is asked about like any
// clash, and Keep Both numbers it past every name already promised.
void TransferSettleTest::secondBatchOntoOneNameIsAsked()
{
    QFETCH(bool, toPhone);
    QFETCH(bool, existing);
    const TransferJob::Kind kind = toPhone ? TransferJob::Kind::toAndroid : TransferJob::Kind::toMac;
    // Two sources named alike, in two folders, with other contents.
    const QString first = toPhone ? m_local->filePath("one/clip.bin") : m_phoneDir + "/one/clip.bin";
    const QString second = toPhone ? m_local->filePath("two/clip.bin") : m_phoneDir + "/two/clip.bin";
    writeFile(toPhone ? first : onPhone(first), 6'000'000, 'a');
    writeFile(toPhone ? second : onPhone(second), 3'000'000, 'b');
    const QString destDir = toPhone ? m_phoneDir + "/to" : m_local->filePath("to");
    const QString destHost = toPhone ? onPhone(destDir) : destDir;
    QVERIFY(QDir().mkpath(destHost));
    if (existing)
        writeText(destHost + "/clip.bin", "theirs");

    m_model->enqueue({first}, kind, destDir, false);
    if (existing)
        answer({"clip.bin"}, ConflictResolution::keepBoth);
    // The first batch's row is in the list: its copy has not taken its name yet.
    QTRY_COMPARE_WITH_TIMEOUT(m_model->transfers().size(), 1, kPatienceMs);
    m_model->enqueue({second}, kind, destDir, false);
    answer({"clip.bin"}, ConflictResolution::keepBoth);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 2);

    const QString firstName = existing ? "clip 2.bin" : "clip.bin";
    const QString secondName = existing ? "clip 3.bin" : "clip 2.bin";
    QCOMPARE(job(firstName)->state.value(), Case::done);
    QCOMPARE(job(secondName)->state.value(), Case::done);
    QCOMPARE(contentOf(destHost + "/" + firstName), QStringLiteral("a×6000000"));
    QCOMPARE(contentOf(destHost + "/" + secondName), QStringLiteral("b×3000000"));
    if (existing)
        QCOMPARE(contentOf(destHost + "/clip.bin"), QStringLiteral("theirs"));
    QCOMPARE(treeOf(destHost).size(), existing ? 3 : 2);
}

void TransferSettleTest::nameTakenMeanwhileKeepsBoth_data()
{
    QTest::addColumn<bool>("toPhone");
    QTest::newRow("to the phone") << true;
    QTest::newRow("to the computer") << false;
}

// Something takes the copy's name while it runs: the copy takes the next free numbered name,
// the other item stays as it is, and the row says where the copy went.
void TransferSettleTest::nameTakenMeanwhileKeepsBoth()
{
    QFETCH(bool, toPhone);
    const QString source = toPhone ? m_local->filePath("clip.bin") : m_phoneDir + "/from/clip.bin";
    writeFile(toPhone ? source : onPhone(source), 6'000'000, 'a');
    const QString destDir = toPhone ? m_phoneDir + "/to" : m_local->filePath("to");
    const QString destHost = toPhone ? onPhone(destDir) : destDir;
    QVERIFY(QDir().mkpath(destHost));
    writeText(destHost + "/clip 2.bin", "older");

    m_model->enqueue({source}, toPhone ? TransferJob::Kind::toAndroid : TransferJob::Kind::toMac, destDir, false);
    // The row exists once the folder's names were read; a three-second copy is still running.
    QTRY_COMPARE_WITH_TIMEOUT(m_model->transfers().size(), 1, kPatienceMs);
    writeText(destHost + "/clip.bin", "theirs");
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);

    const std::optional<TransferJob> row = job("clip.bin");
    QCOMPARE(row->state.value(), Case::done);
    QCOMPARE(row->detail, QStringLiteral("Saved as “clip 3.bin”"));
    QCOMPARE(contentOf(destHost + "/clip.bin"), QStringLiteral("theirs"));
    QCOMPARE(contentOf(destHost + "/clip 2.bin"), QStringLiteral("older"));
    QCOMPARE(contentOf(destHost + "/clip 3.bin"), QStringLiteral("a×6000000"));
    QCOMPARE(treeOf(destHost).size(), 3);
}

// The phone's shared storage compares names without case: the question names the item
// that is there as it is spelled there.
void TransferSettleTest::namesCompareWithoutCaseOnThePhone()
{
    const QString destHost = onPhone(m_phoneDir);
    writeText(destHost + "/Notes.txt", "theirs");
    writeText(m_local->filePath("notes.txt"), "mine");

    m_model->enqueue({m_local->filePath("notes.txt")}, TransferJob::Kind::toAndroid, m_phoneDir, false);
    answer({"Notes.txt"}, ConflictResolution::skip);
    // Nothing is queued for a skipped item; the phone's file is as it was.
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->conflict().has_value(), kPatienceMs);
    QCOMPARE(m_model->transfers().size(), 0);
    QCOMPARE(contentOf(destHost + "/Notes.txt"), QStringLiteral("theirs"));
}

// An exFAT drive compares names without case: a pull of notes.txt asks about its Notes.txt,
// and Keep Both keeps both.
void TransferSettleTest::namesCompareWithoutCaseOnAFatDrive()
{
    if (geteuid() != 0)
        QSKIP("mounting a disk image needs root");
    ScratchMount drive;
    QVERIFY2(drive.mountExfatImage(false), qPrintable(drive.error()));
    writeText(drive.mountPoint() + "/Notes.txt", "theirs");
    writeText(onPhone(m_phoneDir + "/notes.txt"), "mine");

    m_model->enqueue({m_phoneDir + "/notes.txt"}, TransferJob::Kind::toMac, drive.mountPoint(), false);
    answer({"Notes.txt"}, ConflictResolution::keepBoth);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    QCOMPARE(job("notes 2.txt")->state.value(), Case::done);
    QCOMPARE(contentOf(drive.mountPoint() + "/Notes.txt"), QStringLiteral("theirs"));
    QCOMPARE(contentOf(drive.mountPoint() + "/notes 2.txt"), QStringLiteral("mine"));
    delete m_model;
    m_model = nullptr;
    QVERIFY2(drive.unmount(), qPrintable(drive.error()));
}

void TransferSettleTest::unreadableDestinationRefusesTheBatch_data()
{
    QTest::addColumn<bool>("toPhone");
    QTest::addColumn<QString>("destDir");
    QTest::addColumn<QString>("message");
    QTest::newRow("a phone folder that cannot be read")
        << true << "/storage/emulated/0/Private" << "Couldn't read the names in “Private”: Permission denied.";
    QTest::newRow("a computer folder that has gone")
        << false << "gone" << "Couldn't read the names in “gone”: No such file or directory.";
}

// A destination whose names cannot be read refuses the batch with the reason; it is never
// taken for an empty folder (which would let a copy replace what the folder holds).
void TransferSettleTest::unreadableDestinationRefusesTheBatch()
{
    QFETCH(bool, toPhone);
    QFETCH(QString, destDir);
    QFETCH(QString, message);
    QVERIFY(QDir().mkpath(onPhone("/storage/emulated/0/Private")));
    const QString source = toPhone ? m_local->filePath("a.txt") : m_phoneDir + "/a.txt";
    writeText(toPhone ? source : onPhone(source), "a");
    const QString destination = toPhone ? destDir : m_local->filePath(destDir);

    m_model->enqueue({source}, toPhone ? TransferJob::Kind::toAndroid : TransferJob::Kind::toMac, destination, false);
    QTRY_VERIFY_WITH_TIMEOUT(m_model->message().has_value(), kPatienceMs);
    QCOMPARE(*m_model->message(), message);
    QCOMPARE(m_model->transfers().size(), 0);
    QVERIFY(!m_model->conflict().has_value());
}

// A move from the phone removes the files it inventoried and copied, then the folders left
// empty; a photo the camera writes into the folder meanwhile stays, and the row says so.
void TransferSettleTest::moveFromThePhoneLeavesWhatAppearedMeanwhile()
{
    const QString source = m_phoneDir + "/Camera";
    const QString sourceHost = onPhone(source);
    writeFile(sourceHost + "/big.jpg", 6'000'000, 'a');
    writeText(sourceHost + "/sub/small.jpg", "small");

    // Once the pull is under way, the camera writes a new photo into the folder.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_model, &AppModel::transfersChanged, this, [this, sourceHost, connection] {
        const std::optional<TransferJob> row = job("Camera");
        if (!row || row->state.value() != Case::running || row->progress <= 0)
            return;
        disconnect(*connection);
        writeText(sourceHost + "/sub/new.jpg", "new photo");
    });
    m_model->enqueue({source}, TransferJob::Kind::toMac, m_local->path(), true);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);

    const std::optional<TransferJob> row = job("Camera");
    QCOMPARE(row->state.value(), Case::done);
    QCOMPARE(row->detail, QStringLiteral("Moved · 1 new item left on the phone"));
    QCOMPARE(treeOf(sourceHost), (QStringList{"sub/", "sub/new.jpg=9"}));
    // A folder streamed as one tar may already hold the new photo (whole), a plain pull not:
    // either way it stays on the phone too.
    QStringList copied = treeOf(m_local->filePath("Camera"));
    copied.removeOne(QStringLiteral("sub/new.jpg=9"));
    QCOMPARE(copied, (QStringList{"big.jpg=6000000", "sub/", "sub/small.jpg=5"}));
}

QTEST_GUILESS_MAIN(TransferSettleTest)
#include "tst_transfersettle.moc"
