// Retry continues a broken copy, against the real adb and emulated phones: what a cancelled
// copy of one file wrote stays hidden while its row is listed, a retry sends only the rest and
// checks the whole, a source that changed or a partial whose start differs (also one changed
// after its digests were taken) starts over, Clear
// Finished removes the partial, and the phone's shell takes a file on its standard input
// (the emulated phone and, where it can run, the real adbd).
#include "Patience.h"
#include "PhoneFixture.h"
#include "RecordingPlatform.h"
#include "TransferWaits.h"

#include "bridge/ADB.h"
#include "model/AppModel.h"
#include "model/transfer/TemporaryName.h"
#include "platform/Platform.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Case = TransferJob::State::Case;

namespace {

// 1990-01-01: a date no copy could get by accident.
const QDateTime sourceDate = QDateTime::fromSecsSinceEpoch(631152000);

// A file of `size` random bytes (so a shifted or repeated block changes its checksum).
void writeRandom(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 left = size; left > 0; left -= block.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        QVERIFY(file.write(block.constData(), std::min<qint64>(left, block.size())) > 0);
    }
    QVERIFY(file.setFileTime(sourceDate, QFileDevice::FileModificationTime));
}

// The MD5 of a file's bytes from `from` on.
QByteArray md5Of(const QString &path, qint64 from = 0)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return hash.result().toHex();
}

// The hidden copies in a folder.
QStringList temporariesIn(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (isTemporaryName(name))
            found << name;
    return found;
}

} // namespace

class TransferResumeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void retryContinuesABrokenCopy_data();
    void retryContinuesABrokenCopy();
    void clearFinishedRemovesThePartial_data();
    void clearFinishedRemovesThePartial();
    void shellTakesAFileOnItsInput_data();
    void shellTakesAFileOnItsInput();

private:
    QString onPhone(const QString &phonePath) const { return m_fixture->hostPath(m_serial, phonePath); }
    std::optional<TransferJob> job(const QString &name) const;
    // Copies `name` (from the computer's "from" folder to the phone's "to" folder, or the
    // other way round) and cancels it once its bar has passed a third.
    void copyAndCancel(bool toPhone, const QString &name);
    QString sourceHost(bool toPhone, const QString &name) const;
    QString destHost(bool toPhone) const;

    std::unique_ptr<PhoneFixture> m_fixture;
    QTemporaryDir m_home;
    QString m_serial;
    QString m_phoneDir;
    std::unique_ptr<QTemporaryDir> m_local;
    AppModel *m_model = nullptr;
    int m_folderCount = 0;
};

void TransferResumeTest::initTestCase()
{
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
    QDir(m_home.path()).mkpath(QStringLiteral("Downloads"));
    QDir(m_home.path()).mkpath(QStringLiteral(".local/share"));

    m_fixture = std::make_unique<PhoneFixture>();
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->errorString()));
    // 10 MB/s: a copy of 50 MB lasts seconds, long enough to cancel it mid-way.
    PhoneOptions slow;
    slow.model = QStringLiteral("SlowPhone");
    slow.throttleMBps = 10;
    m_serial = m_fixture->addPhone(slow);
    QVERIFY2(!m_serial.isEmpty(), qPrintable(m_fixture->errorString()));
    ADB::shared().setCandidatesForTesting({m_fixture->adbPath()});

    Platform::instance().setNotifier(std::make_unique<RecordingNotifier>());
    Platform::instance().setAttention(std::make_unique<RecordingAttention>());
}

void TransferResumeTest::init()
{
    m_model = new AppModel;
    QTRY_VERIFY_WITH_TIMEOUT(m_model->selectedSerial().has_value(), kPatienceMs);
    m_model->setSelectedSerial(m_serial);
    QTRY_VERIFY_WITH_TIMEOUT(m_model->readyDevice() && m_model->readyDevice()->serial == m_serial, kPatienceMs);
    m_phoneDir = QStringLiteral("/storage/emulated/0/Resume%1").arg(++m_folderCount);
    QVERIFY(QDir().mkpath(onPhone(m_phoneDir + "/from")));
    QVERIFY(QDir().mkpath(onPhone(m_phoneDir + "/to")));
    m_local = std::make_unique<QTemporaryDir>(m_home.path() + "/local-XXXXXX");
    QVERIFY(m_local->isValid());
    QVERIFY(QDir().mkpath(m_local->filePath("from")));
    QVERIFY(QDir().mkpath(m_local->filePath("to")));
}

void TransferResumeTest::cleanup()
{
    if (m_model) {
        m_model->cancelAllTransfers();
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->workerRunning(), 120000);
        delete m_model;
        m_model = nullptr;
    }
}

void TransferResumeTest::cleanupTestCase()
{
    Platform::instance().restoreDefaults();
    m_fixture.reset();
}

std::optional<TransferJob> TransferResumeTest::job(const QString &name) const
{
    for (const TransferJob &row : m_model->transfers()) {
        if (row.name == name)
            return row;
    }
    return std::nullopt;
}

QString TransferResumeTest::sourceHost(bool toPhone, const QString &name) const
{
    return toPhone ? m_local->filePath("from/" + name) : onPhone(m_phoneDir + "/from/" + name);
}

QString TransferResumeTest::destHost(bool toPhone) const
{
    return toPhone ? onPhone(m_phoneDir + "/to") : m_local->filePath("to");
}

void TransferResumeTest::copyAndCancel(bool toPhone, const QString &name)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_model, &AppModel::transfersChanged, this, [this, name, connection] {
        const auto row = job(name);
        if (!row || row->state.value() != Case::running || row->progress < 0.34)
            return;
        disconnect(*connection);
        m_model->cancelTransfer(row->id);
    });
    const QString source = toPhone ? m_local->filePath("from/" + name) : m_phoneDir + "/from/" + name;
    const QString destDir = toPhone ? m_phoneDir + "/to" : m_local->filePath("to");
    m_model->enqueue({source}, toPhone ? TransferJob::Kind::toAndroid : TransferJob::Kind::toMac, destDir, false);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    QCOMPARE(job(name)->state.value(), Case::cancelled);
}

void TransferResumeTest::retryContinuesABrokenCopy_data()
{
    QTest::addColumn<bool>("toPhone");
    QTest::addColumn<QString>("change"); // what happens between the cancel and the retry
    QTest::addColumn<bool>("resumes");
    for (const bool toPhone : {true, false}) {
        const char *const way = toPhone ? "push" : "pull";
        QTest::addRow("%s: nothing changed", way) << toPhone << QString() << true;
        QTest::addRow("%s: the source changed", way) << toPhone << QStringLiteral("source") << false;
        QTest::addRow("%s: the partial's start differs", way) << toPhone << QStringLiteral("partial") << false;
        // Its digests, taken in the background once it was kept, no longer stand for it.
        QTest::addRow("%s: the partial changed after its digests", way)
            << toPhone << QStringLiteral("partial after digests") << false;
    }
}

void TransferResumeTest::retryContinuesABrokenCopy()
{
    QFETCH(bool, toPhone);
    QFETCH(QString, change);
    QFETCH(bool, resumes);
    const QString name = QStringLiteral("video.bin");
    writeRandom(sourceHost(toPhone, name), 50'000'000);
    copyAndCancel(toPhone, name);
    if (QTest::currentTestFailed())
        return;

    // The cancelled copy stays, hidden, beside its destination.
    const QStringList partials = temporariesIn(destHost(toPhone));
    QCOMPARE(partials.size(), 1);
    const QString partial = destHost(toPhone) + QLatin1Char('/') + partials.first();
    const qint64 kept = QFileInfo(partial).size();
    QVERIFY2(kept > 0 && kept < 50'000'000, qPrintable(QString::number(kept)));
    QVERIFY(!QFileInfo::exists(destHost(toPhone) + "/" + name));

    if (change == QLatin1String("source")) {
        // Same size, other bytes and another date: only the recorded state tells.
        writeRandom(sourceHost(toPhone, name), 50'000'000);
        QFile source(sourceHost(toPhone, name));
        QVERIFY(source.open(QIODevice::ReadWrite));
        QVERIFY(source.setFileTime(sourceDate.addDays(1), QFileDevice::FileModificationTime));
    } else if (change.startsWith(QLatin1String("partial"))) {
        if (change == QLatin1String("partial after digests"))
            QTRY_VERIFY_WITH_TIMEOUT(job(name)->partial && job(name)->partial->prefix, kPatienceMs);
        QFile file(partial);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.write(QByteArray(4096, '\0')) == 4096);
    }
    const QDateTime expectedDate = QFileInfo(sourceHost(toPhone, name)).lastModified();

    // The bar's first reading of the retry: at the bytes already there when it continues.
    double firstProgress = -1;
    const auto watcher = connect(m_model, &AppModel::transfersChanged, this, [this, name, &firstProgress] {
        const auto row = job(name);
        if (row && firstProgress < 0 && row->state.value() == Case::running && row->progress > 0)
            firstProgress = row->progress;
    });
    m_model->retryTransfer(job(name)->id);
    QVERIFY_TRANSFERS_FINISHED(*m_model, 1);
    disconnect(watcher);

    const TransferJob row = *job(name);
    QCOMPARE(row.state.value(), Case::done);
    const QString copy = destHost(toPhone) + "/" + name;
    QCOMPARE(md5Of(copy), md5Of(sourceHost(toPhone, name)));
    QCOMPARE(QFileInfo(copy).lastModified().toSecsSinceEpoch(), expectedDate.toSecsSinceEpoch());
    QCOMPARE(temporariesIn(destHost(toPhone)), QStringList());
    if (resumes) {
        QVERIFY2(row.detail.startsWith(QStringLiteral("Resumed at ")), qPrintable(row.detail));
        QVERIFY2(firstProgress >= 0.3, qPrintable(QString::number(firstProgress)));
    } else {
        QVERIFY2(!row.detail.contains(QStringLiteral("Resumed")), qPrintable(row.detail));
    }
}

void TransferResumeTest::clearFinishedRemovesThePartial_data()
{
    QTest::addColumn<bool>("toPhone");
    QTest::newRow("push") << true;
    QTest::newRow("pull") << false;
}

void TransferResumeTest::clearFinishedRemovesThePartial()
{
    QFETCH(bool, toPhone);
    const QString name = QStringLiteral("clip.bin");
    writeRandom(sourceHost(toPhone, name), 50'000'000);
    copyAndCancel(toPhone, name);
    if (QTest::currentTestFailed())
        return;
    const QStringList partial = temporariesIn(destHost(toPhone));
    QCOMPARE(partial.size(), 1);
    // Listing the folder sweeps what a crash left, never the partial a row holds.
    const QString crashed = destHost(toPhone) + "/.old.bin.tessary-0badc0de";
    QFile leftover(crashed);
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    m_model->setShowHidden(true);
    if (toPhone)
        m_model->goAndroid(m_phoneDir + "/to");
    else
        m_model->openMac(m_local->filePath("to"));
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(crashed), kPatienceMs);
    QCOMPARE(temporariesIn(destHost(toPhone)), partial);

    m_model->clearFinishedTransfers();
    QTRY_COMPARE_WITH_TIMEOUT(temporariesIn(destHost(toPhone)), QStringList(), kPatienceMs);
    QCOMPARE(QDir(destHost(toPhone)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TransferResumeTest::shellTakesAFileOnItsInput_data()
{
    QTest::addColumn<bool>("realDaemon");
    QTest::addColumn<bool>("withoutDd");
    QTest::newRow("emulated phone") << false << false;
    QTest::newRow("emulated phone without dd: cat") << false << true;
    QTest::newRow("real adbd") << true << false;
}

void TransferResumeTest::shellTakesAFileOnItsInput()
{
    QFETCH(bool, realDaemon);
    QFETCH(bool, withoutDd);
    QString serial = m_serial;
    if (withoutDd) {
        PhoneOptions options;
        options.model = QStringLiteral("NoDdPhone");
        options.missingCommands = {QStringLiteral("dd")};
        serial = m_fixture->addPhone(options);
        QVERIFY2(!serial.isEmpty(), qPrintable(m_fixture->errorString()));
        QCOMPARE(m_fixture->adb({"-s", serial, "shell", "command -v dd || echo none"}, 30000).output.trimmed(),
                 QStringLiteral("none"));
    }
    if (realDaemon) {
        QString reason;
        if (!PhoneFixture::hasRealDaemon(&reason))
            QSKIP(qPrintable(reason));
        PhoneOptions options;
        options.realDaemon = true;
        serial = m_fixture->addPhone(options);
        QVERIFY2(!serial.isEmpty(), qPrintable(m_fixture->errorString()));
    }
    const QString local = m_local->filePath("input.bin");
    writeRandom(local, 3'000'000);
    const QString partial = QStringLiteral("/storage/emulated/0/Download/.input.bin.tessary-0123abcd");
    QFile start(m_fixture->hostPath(serial, partial));
    QVERIFY(start.open(QIODevice::WriteOnly));
    QFile head(local);
    QVERIFY(head.open(QIODevice::ReadOnly));
    start.write(head.read(1'000'000));
    start.close();

    // The rest from byte 1,000,000 on: the phone gets it whole, the input ends, the command's
    // output and status come back apart from its errors.
    ChildStreams rest;
    rest.inputFile = local;
    rest.inputOffset = 1'000'000;
    const QStringList args = ADB::appendArguments(serial, partial, sourceDate.toSecsSinceEpoch(), 1'000'000);
    const ProcessResult appended = QCoro::waitFor(ADB::shared().run(args, {}, {}, RunMode::Pipes, {}, rest));
    QCOMPARE(appended.status, 0);
    // What it prints: the whole's size and the MD5 of the rest, read back from the phone's disk.
    const std::optional<AppendedCheck> check = ADB::appendedCheck(appended);
    QVERIFY2(check, qPrintable(appended.output));
    QCOMPARE(check->size, qint64(3'000'000));
    QCOMPARE(check->restMd5, md5Of(local, 1'000'000));
    QCOMPARE(md5Of(m_fixture->hostPath(serial, partial)), md5Of(local));
    QCOMPARE(QFileInfo(m_fixture->hostPath(serial, partial)).lastModified(), sourceDate);

    // A command that fails: its status and its error line, none of it on standard output.
    const QStringList failing = ADB::appendArguments(serial, QStringLiteral("/storage/emulated/0/Missing/x"), 0, 0);
    const AdbRun failed = m_fixture->adb(failing, 30000, QByteArray("some input"));
    QVERIFY2(failed.status != 0, qPrintable(failed.output));
    QCOMPARE(failed.output, QString());
    QVERIFY2(!failed.error.isEmpty(), qPrintable(failed.error));
    if (realDaemon || withoutDd)
        m_fixture->stopPhone(serial);
}

QTEST_GUILESS_MAIN(TransferResumeTest)
#include "tst_transferresume.moc"
