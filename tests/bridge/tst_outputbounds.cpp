// What one adb run may hold of its output: a phone that prints without end fails the
// operation with a sentence, and the process's memory stays bounded meanwhile.
#include "Await.h"
#include "StandIn.h"

#include "bridge/ADB.h"
#include "bridge/ListingReader.h"
#include "bridge/OutputCap.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// AddressSanitizer keeps freed memory aside (256 MB by default) before reusing it, which
// would count as resident here; a small quarantine keeps the figure the program's own.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=8";
}

namespace {

const QString serial = QStringLiteral("SERIAL1");

// A line of /proc/self/status, in KiB.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(field)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// Starts counting the peak resident size (VmHWM) from the present size.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// `count` lines of a long listing, files named by their number.
QString listingLines(int from, int count)
{
    QString lines;
    for (int n = from; n < from + count; ++n)
        lines += QStringLiteral("-rw-rw---- 1 u0_a1 media_rw 4096 2024-05-01 12:00 IMG_%1.jpg\n").arg(n, 8, 10, QLatin1Char('0'));
    return lines;
}

} // namespace

class OutputBoundsTest : public QObject
{
    Q_OBJECT

private slots:
    void endlessListingStaysInBoundedMemory();
    void overlongAnswerFails_data();
    void overlongAnswerFails();
    void streamedOutputKeepsItsLastLines();
};

void OutputBoundsTest::endlessListingStaysInBoundedMemory()
{
    // 1 GB of listing lines, 1,000 names repeated: far more entries than a folder may show.
    StandIn standIn;
    const QString block = listingLines(0, 1000);
    const qint64 repeats = (1024LL * 1024 * 1024) / block.size() + 1;
    standIn.script({StandIn::rule(QStringLiteral("ls -lALb"),
                                  {QJsonObject{{QStringLiteral("out"), block}, {QStringLiteral("repeat"), repeats}}})});
    QVERIFY(resetPeak());
    const qint64 before = statusKiB("VmRSS");
    QVERIFY(before > 0);

    const QString failure = failureOf(ADB::shared().list(serial, QStringLiteral("/sdcard/Crowded"), false));

    const qint64 grown = statusKiB("VmHWM") - before;
    qInfo("peak resident size while the phone printed its listing: +%lld MB", grown / 1024);
    QCOMPARE(failure, QStringLiteral("Couldn't list \u201CCrowded\u201D: It holds more than 150,000 items."));
    QVERIFY2(grown < 150 * 1024, qPrintable(QStringLiteral("grew by %1 MB").arg(grown / 1024)));
}

void OutputBoundsTest::overlongAnswerFails_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");   // what one step prints
    QTest::addColumn<qint64>("repeats");
    QTest::addColumn<QString>("failure");
    const QString megabyte(1024 * 1024, QLatin1Char('x'));
    const QString tooLong = OutputCap::tooLongSentence();
    // A screenshot is a few MB at most; an answer kept whole may not pass 64 MB.
    QTest::newRow("screenshot of 65 MB") << "screencap" << megabyte << qint64(65) << tooLong;
    QTest::newRow("shell answer of 65 MB") << "stat -c" << megabyte + "\n" << qint64(65) << tooLong;
    // One line of a listing longer than any name and link target make.
    QTest::newRow("listing line of 65 KB")
        << "ls -lALb" << QStringLiteral("-rw-rw---- 1 u0_a1 media_rw 1 2024-05-01 12:00 ") + QString(1024, QLatin1Char('n'))
        << qint64(65) << QStringLiteral("Couldn't list \u201CCrowded\u201D: The phone listed a line of over 64 KB.");
}

void OutputBoundsTest::overlongAnswerFails()
{
    QFETCH(QString, command);
    QFETCH(QString, text);
    QFETCH(qint64, repeats);
    QFETCH(QString, failure);
    StandIn standIn;
    standIn.script({StandIn::rule(command, {QJsonObject{{QStringLiteral("out"), text}, {QStringLiteral("repeat"), repeats}}})});
    QString shown;
    if (command == "screencap")
        shown = failureOf(ADB::shared().screenshot(serial));
    else if (command == "ls -lALb")
        shown = failureOf(ADB::shared().list(serial, QStringLiteral("/sdcard/Crowded"), false));
    else
        shown = failureOf(ADB::shared().run({QStringLiteral("-s"), serial, QStringLiteral("shell"), QStringLiteral("stat -c %s x")}));
    QCOMPARE(shown, failure);
}

void OutputBoundsTest::streamedOutputKeepsItsLastLines()
{
    // Output taken as it arrives is not kept whole again; its last lines stay for the reason
    // of a failure.
    StandIn standIn;
    const QString block = listingLines(0, 1000);
    standIn.script({StandIn::rule({}, {QJsonObject{{QStringLiteral("out"), block}, {QStringLiteral("repeat"), 100}},
                                       StandIn::out(QStringLiteral("adb: error: the last line\n"))}, 1)});
    qint64 streamed = 0;
    ChildStreams streams;
    streams.onOutput = [&streamed](QByteArrayView bytes) { streamed += bytes.size(); };
    const ProcessResult result = await(ADB::shared().run({QStringLiteral("pull")}, {}, {}, RunMode::Pipes, {}, streams));
    QCOMPARE(streamed, qint64(block.toUtf8().size()) * 100 + 26);
    QVERIFY(result.data.size() <= 2 * OutputCap::tailBytes);
    QCOMPARE(ADB::failureLine(result.output), QStringLiteral("adb: error: the last line"));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OutputBoundsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_outputbounds.moc"
