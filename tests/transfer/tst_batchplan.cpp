// The pure rules of a batch: which queued jobs one adb run copies together, how the run's
// bytes split among them, and which of them an error line of adb names.
#include "bridge/SettleCommand.h"
#include "model/transfer/BatchPlan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(SettleVia)

namespace {

BatchCandidate push(const QString &source, const QString &destDir = QStringLiteral("/sdcard/DCIM"), qint64 size = 100)
{
    BatchCandidate candidate;
    candidate.spec.source = source;
    candidate.spec.destDir = destDir;
    candidate.spec.serial = QStringLiteral("phone");
    candidate.plainFile = true;
    candidate.size = size;
    return candidate;
}

// Runs `command` in the phone's userland: mksh with toybox's applets, `input` on its
// standard input.
QString runPhoneShell(const QString &command, const QByteArray &input = {})
{
    QTemporaryDir bin;
    for (const char *applet : {"mv", "rmdir", "mkdir"})
        QFile::link(QStringLiteral("/usr/bin/toybox"), bin.filePath(QString::fromLatin1(applet)));
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin.path() + QStringLiteral(":/usr/bin:/bin"));
    shell.setProcessEnvironment(env);
    shell.start(QStringLiteral("/usr/bin/mksh"), {QStringLiteral("-c"), command});
    shell.write(input);
    shell.closeWriteChannel();
    shell.waitForFinished(30000);
    return QString::fromUtf8(shell.readAllStandardOutput());
}

void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class BatchPlanTest : public QObject
{
    Q_OBJECT

private slots:
    void batchLength_data();
    void batchLength();
    void bytesOfEachItem();
    void errorsNameTheirItem();
    void aBatchSettlesInFewShellRuns_data();
    void aBatchSettlesInFewShellRuns();
};

void BatchPlanTest::batchLength_data()
{
    QTest::addColumn<QList<BatchCandidate>>("queue");
    QTest::addColumn<int>("length");

    const BatchCandidate a = push("/home/u/a.jpg");
    const BatchCandidate b = push("/home/u/b.jpg");
    const BatchCandidate c = push("/home/u/c.jpg");
    BatchCandidate folder = push("/home/u/folder");
    folder.plainFile = false;
    BatchCandidate pull = push("/sdcard/x.jpg", "/home/u");
    pull.spec.kind = TransferJob::Kind::toMac;
    BatchCandidate otherPhone = c;
    otherPhone.spec.serial = QStringLiteral("other");
    BatchCandidate large = c;
    large.size = 1 << 20;

    QTest::newRow("three files") << QList{a, b, c} << 3;
    QTest::newRow("one file alone") << QList{a} << 0;
    QTest::newRow("up to a folder") << QList{a, b, folder, c} << 2;
    QTest::newRow("a folder first") << QList{folder, a, b} << 0;
    QTest::newRow("another destination") << QList{a, push("/home/u/b.jpg", "/sdcard/Download"), c} << 0;
    QTest::newRow("another phone") << QList{a, b, otherPhone} << 2;
    BatchCandidate pull2 = pull;
    pull2.spec.source = QStringLiteral("/sdcard/y.jpg");
    BatchCandidate pulledFolder = pull2;
    pulledFolder.plainFile = false;
    BatchCandidate movedFromPhone = pull2;
    movedFromPhone.spec.deleteSource = true;
    QTest::newRow("pulls") << QList{pull, pull2} << 2;
    QTest::newRow("a pull after pushes") << QList{a, b, pull} << 2;
    QTest::newRow("up to a pulled folder") << QList{pull, pulledFolder} << 0;
    QTest::newRow("a move from the phone runs alone") << QList{pull, movedFromPhone} << 0;
    QTest::newRow("the same name from two folders") << QList{a, b, push("/home/v/a.jpg")} << 2;
    QTest::newRow("names that differ in case") << QList{a, push("/home/u/A.JPG"), c} << 0;
    QTest::newRow("a name the phone refuses") << QList{a, push("/home/u/why?.jpg"), c} << 0;
    QTest::newRow("up to a large file") << QList{a, b, large} << 2;
    QTest::newRow("a large file first runs alone") << QList{large, a} << 0;
}

void BatchPlanTest::batchLength()
{
    QFETCH(QList<BatchCandidate>, queue);
    QFETCH(int, length);
    QCOMPARE(::batchLength(queue), length);

    // A run takes no more files, and no more bytes, than its limits.
    QList<BatchCandidate> many;
    for (int i = 0; i < 300; ++i)
        many << push(QStringLiteral("/home/u/%1.jpg").arg(i), QStringLiteral("/sdcard/DCIM"), 1000);
    BatchLimits limits;
    limits.files = 40;
    QCOMPARE(::batchLength(many, limits), 40);
    limits.bytes = 25'500;
    QCOMPARE(::batchLength(many, limits), 25);
}

void BatchPlanTest::bytesOfEachItem()
{
    const QList<qint64> sizes{100, 0, 50, 200};
    QCOMPARE(bytesPerItem(sizes, 0), (QList<qint64>{0, 0, 0, 0}));
    QCOMPARE(bytesPerItem(sizes, 120), (QList<qint64>{100, 0, 20, 0}));
    QCOMPARE(bytesPerItem(sizes, 10'000), (QList<qint64>{100, 0, 50, 200}));
    QCOMPARE(currentItem(sizes, 0), 0);
    QCOMPARE(currentItem(sizes, 100), 2);
    QCOMPARE(currentItem(sizes, 151), 3);
    QCOMPARE(currentItem(sizes, 10'000), 3);
}

void BatchPlanTest::errorsNameTheirItem()
{
    // What adb 29 and adb 34 print when a source of several is gone or cannot be read: each
    // skipped, the rest pushed.
    const QStringList sources{"/home/u/b", "/home/u/b c.jpg", "/home/u/it's.jpg", "/home/u/d.jpg"};
    const QString output = QStringLiteral(
        "/home/u/b: 1 file pushed, 0 skipped. 2.4 MB/s (20000 bytes in 0.008s)\n"
        "adb: error: cannot stat '/home/u/b c.jpg': No such file or directory\n"
        "adb: error: failed to read all of '/home/u/it's.jpg': Permission denied\n"
        "/home/u/it's.jpg: 0 files pushed, 0 skipped.\n"
        "/home/u/d.jpg: 1 file pushed, 0 skipped. 1.6 MB/s (20000 bytes in 0.012s)\n");
    const QHash<qsizetype, QString> errors = itemErrors(output, sources);
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.value(1), QStringLiteral("adb: error: cannot stat '/home/u/b c.jpg': No such file or directory"));
    QCOMPARE(errors.value(2), QStringLiteral("adb: error: failed to read all of '/home/u/it's.jpg': Permission denied"));
}

void BatchPlanTest::aBatchSettlesInFewShellRuns_data()
{
    QTest::addColumn<SettleVia>("via");
    QTest::addColumn<int>("mostRuns");
    QTest::newRow("command line") << SettleVia::commandLine << 3;
    QTest::newRow("standard input") << SettleVia::input << 1;
}

// The items of a batch leave their staging folder under their own names: each name is
// written once, so 300 photos settle in a few shell runs, each within what adb of any phone
// takes on its command line, or in one run whose script arrives on standard input; a name
// taken meanwhile is reported and its copy stays in the staging folder, and names with a
// line break or a quote settle like any other.
void BatchPlanTest::aBatchSettlesInFewShellRuns()
{
    QFETCH(SettleVia, via);
    QFETCH(int, mostRuns);
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/mksh")) || !QFileInfo::exists(QStringLiteral("/usr/bin/toybox")))
        QSKIP("the phone's shell (mksh) and toybox are not installed");
    QTemporaryDir dir;
    const QString staging = dir.filePath(batchStagingName(QStringLiteral("0badcafe")));
    QVERIFY(QDir().mkpath(staging));
    // On standard input the run also removes the staging folders it was given that are empty.
    const QString emptied = dir.filePath(batchStagingName(QStringLiteral("0e0e0e0e")));
    QVERIFY(QDir().mkpath(emptied));
    QList<SettleStep> steps;
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        writeText(staging + "/" + name, name.toUtf8());
        steps << SettleStep{staging + "/" + name, dir.filePath(name), false, false};
    }
    for (const QString &name : {QStringLiteral("two\nlines.jpg"), QStringLiteral("it's \"here\".jpg")}) {
        writeText(staging + "/" + name, name.toUtf8());
        steps.insert(200, SettleStep{staging + "/" + name, dir.filePath(name), false, false});
    }
    writeText(dir.filePath("IMG_0007.jpg"), "old");
    // A step of another form in the middle ends one group and a new one follows it.
    writeText(staging + "/odd.bin", "odd");
    steps.insert(100, SettleStep{staging + "/odd.bin", dir.filePath("odd 2.bin"), false, false});

    QList<SettleOutcome> outcomes;
    int runs = 0;
    for (QList<SettleStep> left = steps; !left.isEmpty(); ++runs) {
        const QList<SettleStep> run = left.first(settleStepsPerRun(left, via));
        left.remove(0, run.size());
        const QString marker = newSettleMarker();
        if (via == SettleVia::input) {
            const QString script = settleCommand(run, marker, {staging, emptied});
            outcomes << settleOutcomes(runPhoneShell(settleInputCommand(), script.toUtf8()), run.size(), marker);
            continue;
        }
        const QString script = settleCommand(run, marker);
        QVERIFY2(script.toUtf8().size() <= 4000, qPrintable(QString::number(script.toUtf8().size())));
        outcomes << settleOutcomes(runPhoneShell(script), run.size(), marker);
    }
    QVERIFY2(runs <= mostRuns, qPrintable(QString::number(runs)));
    QList<SettleOutcome> expected(steps.size(), SettleOutcome::settled());
    expected[7] = SettleOutcome::nameTaken();
    QCOMPARE(outcomes, expected);
    QCOMPARE(readText(dir.filePath("IMG_0007.jpg")), QByteArray("old"));
    QCOMPARE(readText(dir.filePath("IMG_0299.jpg")), QByteArray("IMG_0299.jpg"));
    QCOMPARE(readText(dir.filePath("odd 2.bin")), QByteArray("odd"));
    QCOMPARE(readText(dir.filePath("two\nlines.jpg")), QByteArray("two\nlines.jpg"));
    QCOMPARE(QDir(staging).entryList(QDir::Files), QStringList{"IMG_0007.jpg"});
    QCOMPARE(QFileInfo::exists(emptied), via == SettleVia::commandLine);
}

QTEST_GUILESS_MAIN(BatchPlanTest)
#include "tst_batchplan.moc"
