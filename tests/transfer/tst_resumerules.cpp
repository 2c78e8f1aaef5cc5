// The pure rules of continuing a broken copy: where a retry starts, what the phone's stat and
// md5sum answers say, when a partial's digests still stand for it, and what the row shows of
// a resumed copy.
#include "bridge/ResumeReplies.h"
#include "model/transfer/DoneNote.h"
#include "model/transfer/PartialCopy.h"
#include "model/transfer/TransferGauge.h"

#include <QtTest>

// Each data slot feeds its slot of the same name row by row, and every check calls a free function
// or the gauge directly, so no phone or adb link is involved.
class ResumeRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void resumeOffset_data();
    void resumeOffset();
    void fileStampReading_data();
    void fileStampReading();
    void digestReading_data();
    void digestReading();
    void appendedCheckReading_data();
    void appendedCheckReading();
    void prefixHolds_data();
    void prefixHolds();
    void shellWriteFailureReading_data();
    void shellWriteFailureReading();
    void resumedRowStartsAtTheBytesThere();
};

// Taken together, the rows say a retry resumes at the partial's size only when the source still
// matches the recorded stamp exactly and the partial holds between 1 and 1000 bytes; every other
// case gives 0, a fresh start.
void ResumeRulesTest::resumeOffset_data()
{
    QTest::addColumn<std::optional<FileStamp>>("sourceNow");
    QTest::addColumn<std::optional<qint64>>("partialSize");
    QTest::addColumn<qint64>("offset");
    // The "source grew" row changes only the first field and "source touched" only the second, so
    // either one differing from what was recorded is enough to start over.
    const FileStamp recorded{1000, 1600000000};
    QTest::newRow("unchanged") << std::optional(recorded) << std::optional<qint64>(400) << qint64(400);
    QTest::newRow("partial already whole") << std::optional(recorded) << std::optional<qint64>(1000) << qint64(1000);
    // A partial one byte longer than the 1000-byte source cannot be a prefix of it, so the copy
    // begins again at 0.
    QTest::newRow("partial longer than the source") << std::optional(recorded) << std::optional<qint64>(1001) << qint64(0);
    // An empty partial gives 0 as well, which is the same offset a fresh copy would start from.
    QTest::newRow("empty partial") << std::optional(recorded) << std::optional<qint64>(0) << qint64(0);
    QTest::newRow("partial gone") << std::optional(recorded) << std::optional<qint64>() << qint64(0);
    QTest::newRow("source grew") << std::optional(FileStamp{1200, 1600000000}) << std::optional<qint64>(400) << qint64(0);
    QTest::newRow("source touched") << std::optional(FileStamp{1000, 1600000001}) << std::optional<qint64>(400) << qint64(0);
    QTest::newRow("source gone") << std::optional<FileStamp>() << std::optional<qint64>(400) << qint64(0);
}

void ResumeRulesTest::resumeOffset()
{
    QFETCH(std::optional<FileStamp>, sourceNow);
    QFETCH(std::optional<qint64>, partialSize);
    QFETCH(qint64, offset);
    const PartialCopy kept{QStringLiteral("/sdcard/.a.bin.tessary-0123abcd"), FileStamp{1000, 1600000000}};
    // The leading :: reaches the free function, since inside this slot the bare name would find
    // the slot itself.
    QCOMPARE(::resumeOffset(kept, sourceNow, partialSize), offset);
}

// The stat answer is one line of kind, size and time split by '|'; only a regular file, empty or
// not, with a numeric size gives a stamp.
void ResumeRulesTest::fileStampReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<FileStamp>>("stamp");
    QTest::newRow("file") << "regular file|4096|1600000000\n" << std::optional(FileStamp{4096, 1600000000});
    QTest::newRow("empty file") << "regular empty file|0|1600000000\n" << std::optional(FileStamp{0, 1600000000});
    // A folder has a size field too, but it is not a file's byte count, so the kind alone rules it
    // out.
    QTest::newRow("folder") << "directory|3488|1600000000\n" << std::optional<FileStamp>();
    QTest::newRow("error") << "stat: '/sdcard/x': No such file or directory\n" << std::optional<FileStamp>();
    QTest::newRow("no number") << "regular file|?|1600000000\n" << std::optional<FileStamp>();
}

void ResumeRulesTest::fileStampReading()
{
    QFETCH(QString, text);
    QFETCH(std::optional<FileStamp>, stamp);
    QCOMPARE(parseFileStamp(text), stamp);
}

// The digest is read only from the start of the answer; a run of 32 hex letters elsewhere, as in
// the error's path, must not be taken for one.
void ResumeRulesTest::digestReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QByteArray>>("digest");
    const QByteArray digest("bc8fef8365d9cf6fb598b10ddde74a4d");
    QTest::newRow("toybox") << "bc8fef8365d9cf6fb598b10ddde74a4d  /sdcard/a.bin\n" << std::optional(digest);
    // The uppercase answer reads to the same lowercase bytes, so digests compare equal whatever
    // case the phone prints.
    QTest::newRow("uppercase") << "BC8FEF8365D9CF6FB598B10DDDE74A4D  /sdcard/a.bin\n" << std::optional(digest);
    QTest::newRow("name that looks like one")
        << "md5sum: /sdcard/bc8fef8365d9cf6fb598b10ddde74a4d x: No such file or directory\n" << std::optional<QByteArray>();
    // Twelve hex letters are too few for a digest and give nothing.
    QTest::newRow("short") << "bc8fef8365d9  /sdcard/a.bin\n" << std::optional<QByteArray>();
    QTest::newRow("nothing") << "" << std::optional<QByteArray>();
}

void ResumeRulesTest::digestReading()
{
    QFETCH(QString, text);
    QFETCH(std::optional<QByteArray>, digest);
    QCOMPARE(parseDigest(text), digest);
}

// The answer has two lines, the partial's size and change time, then a digest of standard input
// named "-"; a missing line on either side gives no result.
void ResumeRulesTest::appendedCheckReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("size"); // -1: nothing read
    const QString digest = QStringLiteral("bc8fef8365d9cf6fb598b10ddde74a4d  -\n");
    QTest::newRow("toybox") << "3000000|2026-12-13 20:02:08.900651080 +0000\n" + digest << qint64(3000000);
    QTest::newRow("no stamp") << digest << qint64(-1);
    QTest::newRow("no digest") << "3000000|2026-12-13 20:02:08.900651080 +0000\n" << qint64(-1);
}

void ResumeRulesTest::appendedCheckReading()
{
    QFETCH(QString, text);
    QFETCH(qint64, size);
    const std::optional<AppendedCheck> check = parseAppendedCheck(text);
    QCOMPARE(check ? check->size : -1, size);
    // The second line's digest is checked only when a result was read.
    if (check)
        QCOMPARE(check->restMd5, QByteArray("bc8fef8365d9cf6fb598b10ddde74a4d"));
}

// A partial's digests stand only while it has the same size and change time as when they were
// taken and its prefix digest equals the source's.
void ResumeRulesTest::prefixHolds_data()
{
    QTest::addColumn<std::optional<PartialStamp>>("partialNow");
    QTest::addColumn<QByteArray>("sourceMd5");
    QTest::addColumn<bool>("holds");
    // The change time is kept as stat printed it, to the nanosecond, so a write one nanosecond
    // later (the third row) already differs.
    const PartialStamp taken{400, QStringLiteral("2026-12-13 20:02:08.900651080 +0000")};
    const QByteArray same("bc8fef8365d9cf6fb598b10ddde74a4d");
    QTest::newRow("unchanged, same bytes") << std::optional(taken) << same << true;
    QTest::newRow("other bytes than the source's") << std::optional(taken) << QByteArray("d41d8cd98f00b204e9800998ecf8427e") << false;
    QTest::newRow("written since, same size")
        << std::optional(PartialStamp{400, QStringLiteral("2026-12-13 20:02:08.900651081 +0000")}) << same << false;
    QTest::newRow("grown since") << std::optional(PartialStamp{500, taken.changed}) << same << false;
    QTest::newRow("gone") << std::optional<PartialStamp>() << same << false;
}

void ResumeRulesTest::prefixHolds()
{
    QFETCH(std::optional<PartialStamp>, partialNow);
    QFETCH(QByteArray, sourceMd5);
    QFETCH(bool, holds);
    // The second digest is fixed, so only the row's source digest decides whether the two prefixes
    // agree.
    const PrefixDigests prefix{PartialStamp{400, QStringLiteral("2026-12-13 20:02:08.900651080 +0000")},
                               QByteArray("bc8fef8365d9cf6fb598b10ddde74a4d"), sourceMd5};
    QCOMPARE(::prefixHolds(prefix, partialNow), holds);
}

// A shell write that fails for lack of space, from either cat or dd, is reworded as adb's own copy
// error naming both paths; other errors and empty text give no reason.
void ResumeRulesTest::shellWriteFailureReading_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<std::optional<QString>>("reason");
    QTest::newRow("phone full") << "cat: xwrite: No space left on device\n"
                                << std::optional<QString>(QStringLiteral(
                                       "adb: error: failed to copy '/home/u/a.bin' to '/sdcard/a.bin': "
                                       "remote write failed: No space left on device"));
    QTest::newRow("phone full, dd") << "dd: error writing 'standard output': No space left on device\n"
                                    << std::optional<QString>(QStringLiteral(
                                           "adb: error: failed to copy '/home/u/a.bin' to '/sdcard/a.bin': "
                                           "remote write failed: No space left on device"));
    // A closed link says nothing about the phone's storage, so no write failure is reported.
    QTest::newRow("link gone") << "error: closed\n" << std::optional<QString>();
    QTest::newRow("nothing said") << "" << std::optional<QString>();
}

void ResumeRulesTest::shellWriteFailureReading()
{
    QFETCH(QString, error);
    QFETCH(std::optional<QString>, reason);
    QCOMPARE(shellWriteFailure(error, QStringLiteral("/home/u/a.bin"), QStringLiteral("/sdcard/a.bin")), reason);
}

// 3.5 GB already there out of 4 GB gives 3.5 / 4 = 0.875 before this run moves a byte.
void ResumeRulesTest::resumedRowStartsAtTheBytesThere()
{
    TransferGauge gauge;
    gauge.setTotal(4'000'000'000);
    gauge.resumeAt(10.0, 3'500'000'000);
    QCOMPARE(gauge.progress(), 0.875);
    QVERIFY2(gauge.detail(10.0).startsWith(QStringLiteral("Resumed at 3.5 GB \u00B7 3.5 GB of 4 GB")),
             qPrintable(gauge.detail(10.0)));
    // The counters count what this run moves, on top of what was there.
    gauge.counted(11.0, 100'000'000, true);
    QCOMPARE(gauge.bytes(), qint64(3'600'000'000));
    // With no other saved name only the resume note shows; a saved name follows it after a middle
    // dot.
    QCOMPARE(doneNote(std::nullopt, false, 0, 3'500'000'000), QStringLiteral("Resumed at 3.5 GB"));
    QCOMPARE(doneNote(QStringLiteral("clip 2.bin"), false, 0, 3'500'000'000),
             QStringLiteral("Resumed at 3.5 GB \u00B7 Saved as \u201Cclip 2.bin\u201D"));
}

QTEST_GUILESS_MAIN(ResumeRulesTest)
#include "tst_resumerules.moc"
