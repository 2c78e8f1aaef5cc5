// The transfer list as a long batch shows it: the order of its rows, and the one summary of
// the batch's count, bytes, speed and time left.
#include "model/transfer/BatchSummary.h"
#include "model/transfer/BatchTally.h"
#include "model/transfer/TransferRowOrder.h"

#include <QtTest>

namespace {

using Case = TransferJob::State::Case;

TransferJob makeJob(const QString &name, TransferJob::State state = TransferJob::State::queued(),
                    std::optional<qint64> size = std::nullopt, qint64 moved = 0)
{
    TransferJob job;
    job.id = QUuid::createUuid();
    job.name = name;
    job.state = state;
    job.size = size;
    job.moved = moved;
    return job;
}

TransferJob::State stateNamed(const QString &name)
{
    if (name == QLatin1String("running"))
        return TransferJob::State::running();
    if (name == QLatin1String("done"))
        return TransferJob::State::done();
    if (name == QLatin1String("failed"))
        return TransferJob::State::failed("adb: error: remote No space left on device");
    if (name == QLatin1String("cancelled"))
        return TransferJob::State::cancelled();
    return TransferJob::State::queued();
}

// The names of `jobs` in the order `order` arranges them.
QStringList arranged(TransferRowOrder &order, const QList<TransferJob> &jobs)
{
    QStringList names;
    for (const int row : order.arrange(jobs))
        names << jobs.at(row).name;
    return names;
}

} // namespace

class TransferListTest : public QObject
{
    Q_OBJECT

private slots:
    // Running and waiting rows on top in the order they run, finished ones below, the latest
    // to finish first; a retried row waits behind the rows queued before it.
    void rowOrder()
    {
        TransferJob a = makeJob("a");
        TransferJob b = makeJob("b");
        TransferJob c = makeJob("c");
        TransferJob d = makeJob("d");
        TransferRowOrder order;
        // The model keeps its rows newest first: a batch a, b, c, d arrives as d, c, b, a.
        QCOMPARE(arranged(order, {d, c, b, a}), (QStringList{"a", "b", "c", "d"}));
        a.state = TransferJob::State::done();
        b.state = TransferJob::State::running();
        QCOMPARE(arranged(order, {d, c, b, a}), (QStringList{"b", "c", "d", "a"}));
        b.state = TransferJob::State::failed("adb: error: failed to copy");
        c.state = TransferJob::State::running();
        QCOMPARE(arranged(order, {d, c, b, a}), (QStringList{"c", "d", "b", "a"}));
        a.state = TransferJob::State::queued();
        QCOMPARE(arranged(order, {d, c, b, a}), (QStringList{"c", "d", "a", "b"}));
        // A second batch waits behind the first.
        const TransferJob e = makeJob("e");
        QCOMPARE(arranged(order, {e, d, c, b, a}), (QStringList{"c", "d", "a", "e", "b"}));
    }

    // One run copies a batch: the row it has reached goes on top, above the rows whose bytes
    // are all sent and wait to take their names.
    void batchRowOrder()
    {
        QList<TransferJob> jobs;
        for (const char *name : {"d", "c", "b", "a"}) {
            jobs << makeJob(name);
            jobs.last().size = 100;
        }
        TransferRowOrder order;
        QCOMPARE(arranged(order, jobs), (QStringList{"a", "b", "c", "d"}));
        for (TransferJob &job : jobs) {
            if (job.name == "a" || job.name == "b") {
                job.state = TransferJob::State::running();
                job.moved = 100;
            } else if (job.name == "c") {
                job.state = TransferJob::State::running();
                job.moved = 40;
            }
        }
        QCOMPARE(arranged(order, jobs), (QStringList{"c", "a", "b", "d"}));
        // A copy of unknown size is still being copied.
        jobs[0].state = TransferJob::State::running();
        jobs[0].size.reset();
        jobs[0].moved = 500;
        QCOMPARE(arranged(order, jobs), (QStringList{"c", "d", "a", "b"}));
    }

    // Each job as "state size/moved", a size of "?" being unknown.
    void tally_data()
    {
        QTest::addColumn<QStringList>("jobs");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<double>("progress");
        QTest::newRow("all waiting") << QStringList{"queued 1000/0", "queued 2000/0", "queued 3000/0"}
                                     << "0 of 3" << "0 bytes of 6 kB" << 0.0;
        QTest::newRow("one done, one running") << QStringList{"done 1000/1000", "running 2000/500", "queued 3000/0"}
                                               << "1 of 3" << "1.5 kB of 6 kB" << 0.25;
        QTest::newRow("a failed one copies nothing")
            << QStringList{"done 1000/1000", "failed 2000/700", "running 3000/1500"}
            << "2 of 3 \u00B7 1 failed" << "2.5 kB of 4 kB" << 0.625;
        QTest::newRow("cancelled ones are counted apart")
            << QStringList{"cancelled 1000/0", "cancelled 1000/0", "failed 1000/0", "done 1000/1000", "running 1000/0"}
            << "4 of 5 \u00B7 1 failed \u00B7 2 cancelled" << "1 kB of 2 kB" << 0.5;
        QTest::newRow("a copy never counts for more than its size")
            << QStringList{"running 1000/1500", "queued 1000/0"} << "0 of 2" << "1 kB of 2 kB" << 0.5;
        QTest::newRow("an unknown size: bytes alone, the bar by count")
            << QStringList{"done 1000/1000", "queued ?/0", "queued 5/0", "running ?/400"}
            << "1 of 4" << "1.4 kB" << 0.25;
        QTest::newRow("a done copy of unknown size counts what it moved")
            << QStringList{"done ?/1500", "queued 500/0"} << "1 of 2" << "1.5 kB of 2 kB" << 0.75;
    }

    void tally()
    {
        QFETCH(QStringList, jobs);
        QFETCH(QString, count);
        QFETCH(QString, bytes);
        QFETCH(double, progress);
        BatchTally tally;
        for (const QString &job : std::as_const(jobs)) {
            const QStringList parts = job.split(QRegularExpression("[ /]"));
            const std::optional<qint64> size = parts.at(1) == "?" ? std::nullopt : std::optional<qint64>(parts.at(1).toLongLong());
            tally.add(stateNamed(parts.at(0)).value(), size, parts.at(2).toLongLong());
        }
        QCOMPARE(tally.countText(), count);
        QCOMPARE(tally.bytesText({}), bytes);
        QCOMPARE(tally.progress(), progress);
    }

    void groupedCount_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1,000";
        QTest::newRow("2000") << qint64(2000) << "2,000";
        QTest::newRow("100000") << qint64(100000) << "100,000";
        QTest::newRow("1234567") << qint64(1234567) << "1,234,567";
    }

    void groupedCount()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(::groupedCount(count), text);
    }

    // Four files of 1 MB: two done, one failed, the last half-way. The speed is that of the
    // whole batch over its last seconds, and the time left is its bytes left at that speed.
    void summaryAfterSomeJobsFinish()
    {
        QList<TransferJob> jobs;
        for (int i = 4; i >= 1; --i)
            jobs << makeJob(QStringLiteral("photo %1.jpg").arg(i), TransferJob::State::queued(), 1'000'000);
        TransferJob &first = jobs[3];
        TransferJob &second = jobs[2];
        TransferJob &third = jobs[1];
        TransferJob &fourth = jobs[0];
        BatchSummary summary;
        first.state = TransferJob::State::running();
        summary.update(jobs, 100.0);
        QVERIFY(summary.isShown());
        QCOMPARE(summary.countText(), QStringLiteral("0 of 4"));
        QCOMPARE(summary.bytesText(), QStringLiteral("0 bytes of 4 MB"));

        first.state = TransferJob::State::done();
        second.state = TransferJob::State::done();
        third.state = TransferJob::State::failed("adb: error: failed to stat remote object");
        fourth.state = TransferJob::State::running();
        fourth.moved = 500'000;
        summary.update(jobs, 104.0);
        QCOMPARE(summary.countText(), QStringLiteral("3 of 4 \u00B7 1 failed"));
        QCOMPARE(summary.bytesText(), QStringLiteral("2.5 MB of 3 MB \u00B7 625 kB/s \u00B7 1s left"));
        QCOMPARE(summary.tally().progress(), 2.5 / 3.0);

        // Clearing the finished rows does not take them out of the count.
        summary.update({fourth}, 104.2);
        QCOMPARE(summary.countText(), QStringLiteral("3 of 4 \u00B7 1 failed"));

        // Once nothing is active the next batch counts on its own.
        fourth.state = TransferJob::State::done();
        summary.update({fourth}, 105.0);
        QVERIFY(!summary.isShown());
        const TransferJob next = makeJob("next.jpg", TransferJob::State::running(), 10);
        summary.update({next, fourth}, 106.0);
        QVERIFY(!summary.isShown()); // a single job: its own row says it all
        QCOMPARE(summary.countText(), QStringLiteral("0 of 1"));
    }
};

QTEST_GUILESS_MAIN(TransferListTest)
#include "tst_transferlist.moc"
