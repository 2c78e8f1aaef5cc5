// The pure side of Update: the rule that compares a file with what its destination holds,
// the plan of a folder and its row's note, and the phone walk with times it reads.
#include "bridge/StagedCopy.h"
#include "bridge/StampedInventory.h"
#include "model/transfer/UpdateRule.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Registers UpdateChoice with Qt's meta-type system so QTest::addColumn<UpdateChoice> and QFETCH
// can carry it through the data table of choice().
Q_DECLARE_METATYPE(UpdateChoice)

namespace {

// "key=size@time" for a file, "key/@time" for a folder; sorted.
QStringList entriesOf(const StampedInventory &inventory)
{
    QStringList entries;
    // Files print their size and time and folders print a trailing slash and only their time, so a
    // file and a folder under the same key give two different strings.
    for (auto file = inventory.files.cbegin(); file != inventory.files.cend(); ++file)
        entries << QStringLiteral("%1=%2@%3").arg(file.key()).arg(file.value().size).arg(file.value().modified);
    for (auto folder = inventory.folders.cbegin(); folder != inventory.folders.cend(); ++folder)
        entries << QStringLiteral("%1/@%2").arg(folder.key()).arg(folder.value());
    // Sorting makes the comparison independent of the order in which the inventory's containers
    // iterate.
    entries.sort();
    return entries;
}

// The reverse: a complete inventory from such entries.
StampedInventory inventoryOf(const QStringList &entries)
{
    StampedInventory inventory;
    // The inventory is marked complete, as a walk that read every folder would be; parse() covers
    // the incomplete case.
    inventory.complete = true;
    for (const QString &entry : entries) {
        // The time is whatever follows the last '@', so a key that itself holds '@' still parses:
        // "/s/c=3@10" gives time 10 and head "/s/c=3".
        const qsizetype at = entry.lastIndexOf(QLatin1Char('@'));
        const qint64 time = entry.mid(at + 1).toLongLong();
        const QString head = entry.left(at);
        // A trailing slash on the head marks a folder: "/s/@1" becomes folder "/s" at time 1, and
        // "/@1" becomes the root folder under the empty key.
        if (head.endsWith(QLatin1Char('/'))) {
            inventory.folders.insert(head.chopped(1), time);
            continue;
        }
        // The last '=' splits key from size, so "=5@100" is a file of 5 bytes at time 100 under
        // the empty key, which is the form the single-file rows of plan_data use.
        const qsizetype eq = head.lastIndexOf(QLatin1Char('='));
        inventory.files.insert(head.left(eq), FileStamp{head.mid(eq + 1).toLongLong(), time});
    }
    return inventory;
}

} // namespace

// Data-driven checks of the pure comparison, plan, note, walk parser and run grouping, plus two
// tests that run the generated shell commands for real and skip themselves when mksh or toybox is
// missing from PATH.
class UpdateRuleTest : public QObject
{
    Q_OBJECT

private slots:
    void choice_data()
    {
        QTest::addColumn<qint64>("sourceSize");
        QTest::addColumn<qint64>("sourceTime");
        QTest::addColumn<qint64>("destinationSize"); // -1: the destination lacks the file
        QTest::addColumn<qint64>("destinationTime");
        QTest::addColumn<UpdateChoice>("choice");
        // An arbitrary base time in seconds; each row only cares about differences from it.
        const qint64 t = 1'600'000'000;
        QTest::newRow("missing") << qint64(5) << t << qint64(-1) << t << UpdateChoice::copy;
        QTest::newRow("same size and time") << qint64(5) << t << qint64(5) << t << UpdateChoice::same;
        // Equal sizes with times two seconds apart in either direction still count as the same
        // file, while three seconds apart does not (see "source newer" and "destination newer").
        QTest::newRow("a FAT card's two seconds later") << qint64(5) << t << qint64(5) << t + 2 << UpdateChoice::same;
        QTest::newRow("a FAT card's two seconds earlier") << qint64(5) << t << qint64(5) << t - 2 << UpdateChoice::same;
        // Inside the two-second window a different size still means a copy, so size is checked as
        // well as time.
        QTest::newRow("as old, another size") << qint64(5) << t << qint64(6) << t + 1 << UpdateChoice::copy;
        QTest::newRow("source newer") << qint64(5) << t + 3 << qint64(5) << t << UpdateChoice::copy;
        QTest::newRow("source newer, another size") << qint64(9) << t + 60 << qint64(5) << t << UpdateChoice::copy;
        // A destination three seconds newer is left alone even when the sizes differ, as the next
        // row shows with sizes 5 and 1.
        QTest::newRow("destination newer") << qint64(5) << t << qint64(5) << t + 3 << UpdateChoice::destinationNewer;
        QTest::newRow("destination newer, another size")
            << qint64(5) << t << qint64(1) << t + 3600 << UpdateChoice::destinationNewer;
    }

    void choice()
    {
        QFETCH(qint64, sourceSize);
        QFETCH(qint64, sourceTime);
        QFETCH(qint64, destinationSize);
        QFETCH(qint64, destinationTime);
        QFETCH(UpdateChoice, choice);
        // A negative size stands for "no file there" and becomes std::nullopt, the form
        // updateChoice takes for a missing destination.
        const std::optional<FileStamp> destination = destinationSize < 0
            ? std::nullopt
            : std::optional<FileStamp>(FileStamp{destinationSize, destinationTime});
        QCOMPARE(updateChoice(FileStamp{sourceSize, sourceTime}, destination), choice);
    }

    void plan_data()
    {
        QTest::addColumn<QStringList>("source");
        QTest::addColumn<QStringList>("destination");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<QStringList>("copies");
        QTest::addColumn<QString>("note");
        // Single-file rows put the file under the empty key; a time of 101 against 100 falls
        // inside the two-second window, hence "Already there".
        QTest::newRow("a file that is there") << QStringList{"=5@100"} << QStringList{"=5@101"} << false << QStringList{}
                                              << "Already there";
        QTest::newRow("a file newer there") << QStringList{"=5@100"} << QStringList{"=5@200"} << false << QStringList{}
                                            << "Kept the newer copy";
        // An older destination file gives a plan that copies the root key and an empty note for a
        // single file.
        QTest::newRow("a file older there") << QStringList{"=5@200"} << QStringList{"=5@100"} << false
                                            << QStringList{""} << "";
        // The destination holds a folder (with a file inside) under the file's key, so nothing is
        // copied and the note names the clash.
        QTest::newRow("a file onto a folder") << QStringList{"=5@200"} << QStringList{"/@100", "/x=1@1"} << false
                                              << QStringList{} << "Not copied: a folder has its name";
        // Traced: /a matches; /b differs in size (2 against 9) and is copied; /s/c is one second
        // apart and counts as there; /s/d is 40 seconds newer at the source and copied; /new/e is
        // missing and copied; /old exists only at the destination and is ignored. Copies come out
        // sorted.
        QTest::newRow("a folder merged")
            << QStringList{"/@1", "/a=1@10", "/b=2@10", "/s/@1", "/s/c=3@10", "/s/d=4@50", "/new/@1", "/new/e=5@10"}
            << QStringList{"/@1", "/a=1@10", "/b=9@10", "/s/@1", "/s/c=3@11", "/s/d=4@10", "/old=1@1"} << true
            << QStringList{"/b", "/new/e", "/s/d"} << "2 already there \u00B7 3 copied";
        // /a and /b are 80 seconds newer at the destination and kept; source folder /f meets a
        // destination file /f, and source file /g meets a destination folder /g, giving the two
        // "not copied". Zero counts still appear in a folder's note.
        QTest::newRow("newer ones kept, and names held by the other kind")
            << QStringList{"/@1", "/a=1@10", "/b=1@10", "/f/@1", "/f/x=1@10", "/g=1@10"}
            << QStringList{"/@1", "/a=1@90", "/b=1@90", "/f=1@1", "/g/@1"} << true << QStringList{}
            << "0 already there \u00B7 0 copied \u00B7 2 newer copies kept \u00B7 2 not copied (a folder or file has the name)";
    }

    void plan()
    {
        QFETCH(QStringList, source);
        QFETCH(QStringList, destination);
        QFETCH(bool, isFolder);
        QFETCH(QStringList, copies);
        QFETCH(QString, note);
        const UpdatePlan plan = updatePlan(inventoryOf(source), inventoryOf(destination));
        QCOMPARE(plan.copies, copies);
        // isFolder picks the note's form: a short sentence for a single file, the dotted list of
        // counts for a folder.
        QCOMPARE(updateNote(plan, isFolder), note);
    }

    void thousandsAreGrouped()
    {
        UpdatePlan plan;
        for (int i = 0; i < 3465; ++i)
            plan.same << QStringLiteral("/s%1").arg(i);
        for (int i = 0; i < 1622; ++i)
            plan.copies << QStringLiteral("/c%1").arg(i);
        // Counts are grouped by thousands with a comma, so 3465 reads "3,465".
        QCOMPARE(updateNote(plan, true), QStringLiteral("3,465 already there \u00B7 1,622 copied"));
    }

    // Files a merge left because the destination changed meanwhile are no longer copies (a
    // move keeps their originals) and the note says why.
    void keptMeanwhileIsCountedApart()
    {
        UpdatePlan plan;
        plan.same = QStringList{"/s"};
        plan.copies = QStringList{"/a", "/b", "/c"};
        // The kept list may come in any order; "/c" and "/a" both leave copies, and only "/b"
        // stays.
        const UpdatePlan done = withKept(plan, {"/c", "/a"});
        QCOMPARE(done.copies, QStringList{"/b"});
        QCOMPARE(updateNote(done, true),
                 QStringLiteral("1 already there \u00B7 1 copied \u00B7 2 not copied (changed at the destination meanwhile)"));
    }
    void parse_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("complete");
        // The end marker carries a status; 0 with nothing on stderr marks a full walk, while the
        // rows below with status 1, no marker or unreadable lines come out incomplete.
        const QString end = QStringLiteral("tessary-stamps-end 0\n");
        // 2020-01-02 03:04:05 UTC is 1577934245.
        const QString folder = QStringLiteral("drwxrwx--x 3 u0_a1 media_rw 4096 2020-01-02 03:04:05.000000000 +0000 /s/t\n");
        const QString file = QStringLiteral("-rw-rw---- 1 u0_a1 media_rw 12 2020-01-02 05:04:06.500000000 +0200 /s/t/a\\ b\n");
        QTest::newRow("folder and file, an offset from UTC")
            << folder + file + end << "" << QStringList{"/@1577934245", "/a b=12@1577934246"} << true << true;
        // ls -lRab: a folder's header as its path is, its entries' names escaped.
        const QString dot = QStringLiteral("drwxrwx--x 3 u0_a1 media_rw 4096 2020-01-02 03:04:05.000000000 +0000 .\n"
                                           "drwxrwx--x 3 u0_a1 media_rw 4096 2020-01-02 03:04:05.000000000 +0000 ..\n");
        const QString odd = QStringLiteral("drwxrwx--x 2 u0_a1 media_rw 4096 2020-01-02 03:04:06.000000000 +0000 odd\\nname\n");
        // The symbolic link line is absent from the expected entries, so links are left out of the
        // inventory.
        const QString top = "/s/t:\ntotal 8\n" + dot + "-rw-rw---- 1 u0_a1 media_rw 12 2020-01-02 05:04:06.500000000 +0200 a\\ b\n"
            + "lrwxrwxrwx 1 u0_a1 media_rw 3 2020-01-02 03:04:05.000000000 +0000 link -> a b\n" + odd;
        const QString below = "\n/s/t/odd\nname:\ntotal 4\n" + dot + "-rw-rw---- 1 u0_a1 media_rw 3 2020-01-02 03:04:05.000000000 +0000 f\n";
        // The folder's expected time 1577934245 comes from the "." line of its own listing, not
        // from the 03:04:06 on its entry in the parent; the escaped "\n" in the entry name and the
        // raw break in the header name the same folder.
        QTest::newRow("recursive, a folder with a line break in its name")
            << top + below + end << "" << QStringList{"/@1577934245", "/a b=12@1577934246", "/odd\nname/@1577934245",
                                                      "/odd\nname/f=3@1577934245"}
            << true << true;
        // A header for a folder the parent never listed keeps every entry already read but marks
        // the walk incomplete.
        QTest::newRow("recursive, a header of a folder not listed")
            << top + below + "\n/s/t/ghost:\ntotal 0\n" + end << "" << QStringList{"/@1577934245", "/a b=12@1577934246",
                                                                              "/odd\nname/@1577934245", "/odd\nname/f=3@1577934245"}
            << true << false;
        // The odd folder's listing is missing and stderr reports it, so neither that folder nor
        // its file appears; it is listed only through its own listing.
        QTest::newRow("recursive, a folder ls could not read")
            << top + end.chopped(2) + "1\n" << "ls: /s/t/odd\nname: Permission denied\n"
            << QStringList{"/@1577934245", "/a b=12@1577934246"} << true << false;
        // "absent" means the root does not exist: no entries, exists false, yet complete, since
        // there was nothing left to read.
        QTest::newRow("absent") << "tessary-stamps-end absent\n" << "" << QStringList{} << false << true;
        QTest::newRow("an unreadable folder")
            << folder + "tessary-stamps-end 1\n" << "find: /s/t/Locked: Permission denied\n" << QStringList{"/@1577934245"}
            << true << false;
        // With no end marker the output is treated as cut off: entries read so far are kept and
        // complete is false.
        QTest::newRow("cut off") << folder << "" << QStringList{"/@1577934245"} << true << false;
        // A time without seconds and offset is not understood; the line gives no entry and the
        // walk is incomplete rather than guessed.
        QTest::newRow("minutes only is not understood")
            << "-rw-rw---- 1 u0_a1 media_rw 12 2020-01-02 05:04 /s/t/a\n" + end << "" << QStringList{} << true << false;
        // "/s/t2/a" shares the text "/s/t" but lies outside the root, so the prefix test must
        // require a separator; the line is dropped and the walk marked incomplete.
        QTest::newRow("outside the root") << "-rw-rw---- 1 u 0 1 2020-01-02 03:04:05 +0000 /s/t2/a\n" + end << ""
                                          << QStringList{} << true << false;
    }

    void parse()
    {
        QFETCH(QString, output);
        QFETCH(QString, error);
        QFETCH(QStringList, entries);
        QFETCH(bool, exists);
        QFETCH(bool, complete);
        const StampedInventory inventory = parseStampedInventory(output, error, QStringLiteral("/s/t"));
        QCOMPARE(entriesOf(inventory), entries);
        QCOMPARE(inventory.exists, exists);
        QCOMPARE(inventory.complete, complete);
    }

    // Sizes in MiB; a run's files as "a b c".
    void growingRuns_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QStringList>("runs");
        // Three 1 MiB files total 3 MiB, under the first run's 4 MiB, so they form one run.
        QTest::newRow("small files in one run") << QStringList{"/a", "/b", "/c"} << QList<int>{1, 1, 1}
                                                << QStringList{"/a /b /c"};
        // With 3 MiB files: /a (3) closes because /b would reach 6 > 4; /b /c (6) closes because
        // /d would reach 9 > 8; /d to /g (12) fit in 16.
        QTest::newRow("each run twice the one before")
            << QStringList{"/a", "/b", "/c", "/d", "/e", "/f", "/g"} << QList<int>{3, 3, 3, 3, 3, 3, 3}
            << QStringList{"/a", "/b /c", "/d /e /f /g"};
        // With 5 MiB files: /a alone exceeds 4 but still forms a run; /b fills 8; /c /d /e make 15
        // of 16; then runs stop growing at the 16 MiB cap, giving /f /g /h and the rest.
        QTest::newRow("a file larger than its run, and the cap")
            << QStringList{"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h", "/i", "/j"} << QList<int>(10, 5)
            << QStringList{"/a", "/b", "/c /d /e", "/f /g /h", "/i /j"};
        // The keys arrive interleaved, yet the runs list the root's files before /x's, with one
        // folder's files together.
        QTest::newRow("a folder's files together") << QStringList{"/x/1", "/a", "/x/2", "/b"} << QList<int>{1, 1, 1, 1}
                                                   << QStringList{"/a /b /x/1 /x/2"};
    }

    void growingRuns()
    {
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, sizes);
        QFETCH(QStringList, runs);
        QHash<QString, qint64> bytes;
        for (qsizetype i = 0; i < keys.size(); ++i)
            bytes.insert(keys.at(i), qint64(sizes.at(i)) << 20);
        QStringList made;
        // The leading :: reaches the free function, which this slot of the same name would
        // otherwise hide; 4 MiB and 16 MiB are the first run's size and the cap the rows above are
        // traced against.
        for (const QStringList &run : ::growingRuns(keys, bytes, qint64(4) << 20, qint64(16) << 20))
            made << run.join(QLatin1Char(' '));
        QCOMPARE(made, runs);
    }

    // The walk, the staged move and the folder times as the phone's shell runs them (toybox
    // and mksh, the phone's own tools).
    void phoneShellCommands()
    {
        const QString mksh = QStandardPaths::findExecutable(QStringLiteral("mksh"));
        const QString toybox = QStandardPaths::findExecutable(QStringLiteral("toybox"));
        if (mksh.isEmpty() || toybox.isEmpty())
            QSKIP("needs mksh and toybox");
        QTemporaryDir dir;
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        // Each tool is a symbolic link to toybox, which picks its applet by the name it is called
        // under; with PATH holding only this folder, the commands run the phone's tools, not the
        // host's.
        for (const char *tool : {"cat", "find", "ls", "mkdir", "mv", "printf", "rm", "stat", "touch"})
            QVERIFY(QFile::link(toybox, bin + QLatin1Char('/') + QLatin1String(tool)));
        auto run = [&](const QString &command) {
            QProcess shell;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("PATH"), bin);
            // A zone other than UTC makes the walk print a non-zero offset, which the parser has
            // to apply for the folder times to compare equal.
            environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
            shell.setProcessEnvironment(environment);
            shell.start(mksh, {QStringLiteral("-c"), command});
            shell.waitForFinished();
            return std::pair(QString::fromUtf8(shell.readAllStandardOutput()), QString::fromUtf8(shell.readAllStandardError()));
        };
        const QString staging = dir.filePath(QStringLiteral(".staging"));
        // The quote in the target's name checks that the generated commands quote paths.
        const QString target = dir.filePath(QStringLiteral("it's here"));
        QVERIFY(QDir().mkpath(staging + QStringLiteral("/sub")));
        QVERIFY(QDir().mkpath(target + QStringLiteral("/sub")));
        // The staged names include a hidden file and a space, both of which a plain glob or
        // unquoted word would miss or split.
        for (const char *name : {"/sub/a", "/sub/.hidden", "/sub/b c"}) {
            QFile file(staging + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("new");
        }
        QFile older(target + QStringLiteral("/sub/a"));
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older one");
        older.close();

        const qint64 olderTime = QFileInfo(older.fileName()).lastModified().toSecsSinceEpoch();
        // The ReplacedFile stamp of 9 bytes at the file's current time matches "older one" as it
        // is on disk, so the move may replace it.
        run(moveStagedCommand(staging + QStringLiteral("/sub"), target + QStringLiteral("/sub"),
                              {ReplacedFile{QStringLiteral("a"), FileStamp{9, olderTime}}}));
        QCOMPARE(QDir(staging + QStringLiteral("/sub")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
        QCOMPARE(QDir(target + QStringLiteral("/sub")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{".hidden", "a", "b c"}));
        // Three bytes means "new" replaced the 9-byte file.
        QCOMPARE(QFileInfo(target + QStringLiteral("/sub/a")).size(), 3);

        // Folder times are set after the move, since moving files into /sub changes that folder's
        // modification time; the walk must then report exactly these two folders with these times.
        const QHash<QString, qint64> times{{QString(), 1577934245}, {QStringLiteral("/sub"), 1262304000}};
        for (const QString &command : folderTimesCommands(target, times))
            run(command);
        const auto [output, error] = run(stampedInventoryCommand(target));
        const StampedInventory walked = parseStampedInventory(output, error, target);
        QVERIFY2(walked.complete, qPrintable(output + error));
        QCOMPARE(walked.folders, times);
        QCOMPARE(walked.files.value(QStringLiteral("/sub/b c")).size, 3);

        // A stream's run: each folder's files staged apart, hidden ones too, moved in one
        // command that removes the staging folder at the end.
        const QString streamed = dir.filePath(QStringLiteral(".streamed"));
        const QStringList keys{"/new.txt", "/.hidden2", "/sub/deeper/x"};
        // stagedNames maps each key to its path under the staging folder; the files are written
        // there as a streaming run would leave them.
        const QStringList names = stagedNames(keys);
        for (const QString &name : names) {
            QVERIFY(QDir().mkpath(QFileInfo(streamed + name).path()));
            QFile file(streamed + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("staged");
        }
        const QStringList settle = settleStagedCommands(streamed, target, foldersOf(keys), {}, times, true);
        // The last argument is true here and false in staleMoves; with it the whole settle is one
        // command, and the check below sees the staging folder removed.
        QCOMPARE(settle.size(), 1);
        const auto [settleOutput, settleError] = run(settle.first());
        QVERIFY2(settleError.isEmpty(), qPrintable(settleOutput + settleError));
        QVERIFY(!QFileInfo::exists(streamed));
        for (const QString &key : keys)
            QCOMPARE(QFileInfo(target + key).size(), 6);
    }

    void staleMoves_data()
    {
        // At "a free name", when the walk found no file and nothing is there at the move, the
        // staged file simply moves in.
        QTest::addColumn<QString>("there");    // the destination's file at the move: "" none, "/" a folder
        QTest::addColumn<qint64>("thereTime");
        QTest::addColumn<qint64>("walkedSize"); // -1: the walk found the name free
        QTest::addColumn<bool>("plainMv");     // the phone's mv lacks -n
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("kept");
        const qint64 t = 1'577'934'245;
        QTest::newRow("a free name") << "" << t << qint64(-1) << false << "staged" << false;
        QTest::newRow("a name taken meanwhile") << "theirs" << t << qint64(-1) << false << "theirs" << true;
        QTest::newRow("a name taken meanwhile, mv without -n") << "theirs" << t << qint64(-1) << true << "theirs" << true;
        QTest::newRow("a free name, mv without -n") << "" << t << qint64(-1) << true << "staged" << false;
        QTest::newRow("a folder took the name meanwhile") << "/" << t << qint64(-1) << false << "/" << true;
        // "old" is 3 bytes at time t, exactly the walked stamp, so it is replaced; "older" (5
        // bytes) or a time of t + 60 no longer match and the file is kept.
        QTest::newRow("older, as walked") << "old" << t << qint64(3) << false << "staged" << false;
        QTest::newRow("older, rewritten meanwhile") << "older" << t << qint64(3) << false << "older" << true;
        QTest::newRow("older, touched meanwhile") << "old" << t + 60 << qint64(3) << false << "old" << true;
        QTest::newRow("older, gone meanwhile") << "" << t << qint64(3) << false << "staged" << false;
    }
    // A merge's moves on the phone's own shell (mksh and toybox) replace only what the walk
    // compared: a name that was free is taken only while still free, an older file replaced
    // only while unchanged; what is left is reported and its staged copy goes, and the
    // folder's other files move all the same.
    void staleMoves()
    {
        QFETCH(QString, there);
        QFETCH(qint64, thereTime);
        QFETCH(qint64, walkedSize);
        QFETCH(bool, plainMv);
        QFETCH(QString, after);
        QFETCH(bool, kept);
        const QString mksh = QStandardPaths::findExecutable(QStringLiteral("mksh"));
        const QString toybox = QStandardPaths::findExecutable(QStringLiteral("toybox"));
        if (mksh.isEmpty() || toybox.isEmpty())
            QSKIP("needs mksh and toybox");
        QTemporaryDir dir;
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        // toybox is linked under its own name as well, so the mv wrapper written below can exec
        // it.
        for (const char *tool : {"mkdir", "printf", "rm", "stat", "toybox"})
            QVERIFY(QFile::link(toybox, bin + QLatin1Char('/') + QLatin1String(tool)));
        QFile mv(bin + QStringLiteral("/mv"));
        QVERIFY(mv.open(QIODevice::WriteOnly));
        // mv is a script that either passes everything to toybox mv or, when plainMv is set,
        // rejects -n, so both ways of refusing to overwrite get exercised.
        mv.write(plainMv ? "#!" + mksh.toUtf8() + "\ncase $1 in -n) echo 'mv: Unknown option n' >&2; exit 1;; esac\n"
                                                  "exec toybox mv \"$@\"\n"
                         : "#!" + mksh.toUtf8() + "\nexec toybox mv \"$@\"\n");
        mv.close();
        QVERIFY(mv.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        auto write = [](const QString &path, const QByteArray &content, qint64 time) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            // Flushing before setting the time keeps buffered data from being written later and
            // moving the modification time past the one set here.
            QVERIFY(file.flush());
            QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(time), QFileDevice::FileModificationTime));
        };
        // A name that starts with a dash and holds a quote; a second file of the folder that
        // moves as usual.
        const QString name = QStringLiteral("-it's.txt");
        const QString staging = dir.filePath(QStringLiteral(".staging"));
        const QString target = dir.filePath(QStringLiteral("target"));
        // Staged files sit in a numbered subfolder; "0" pairs with the single folder passed as
        // {QString()} below, and a kept file is reported with that same 0.
        QVERIFY(QDir().mkpath(staging + QStringLiteral("/0")));
        QVERIFY(QDir().mkpath(target));
        write(staging + QStringLiteral("/0/") + name, "staged", 1'600'000'000);
        write(staging + QStringLiteral("/0/other"), "other", 1'600'000'000);
        if (there == QLatin1String("/"))
            QVERIFY(QDir().mkpath(target + QLatin1Char('/') + name));
        else if (!there.isEmpty())
            write(target + QLatin1Char('/') + name, there.toUtf8(), thereTime);
        QHash<QString, FileStamp> replaced;
        if (walkedSize >= 0)
            replaced.insert(QLatin1Char('/') + name, FileStamp{walkedSize, 1'577'934'245});

        const QStringList commands = settleStagedCommands(staging, target, {QString()}, replaced, {}, false);
        QCOMPARE(commands.size(), 1);
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), bin);
        shell.setProcessEnvironment(environment);
        shell.start(mksh, {QStringLiteral("-c"), commands.first()});
        QVERIFY(shell.waitForFinished());
        const QString output = QString::fromUtf8(shell.readAllStandardOutput());
        // Keeping a file is not a failure: the command exits 0 and reports it on stdout for
        // keptByMoves.
        QVERIFY2(shell.exitCode() == 0, qPrintable(output + shell.readAllStandardError()));

        QCOMPARE(keptByMoves(output), kept ? QList<KeptFile>({KeptFile{0, name}}) : QList<KeptFile>());
        QFile result(target + QLatin1Char('/') + name);
        if (after == QLatin1String("/")) {
            QVERIFY(QFileInfo(result.fileName()).isDir());
        } else {
            QVERIFY(result.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(result.readAll()), after);
        }
        // "other" (5 bytes) moved in every row, kept file or not.
        QCOMPARE(QFileInfo(target + QStringLiteral("/other")).size(), 5);
        QCOMPARE(QDir(staging + QStringLiteral("/0")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
    }
};

// QTEST_GUILESS_MAIN runs the suite without a GUI application, which these pure and process-based
// tests need no more than.
QTEST_GUILESS_MAIN(UpdateRuleTest)
#include "tst_updaterule.moc"
