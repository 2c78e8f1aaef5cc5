// Pure pieces of the transfer engine: the meter's arithmetic, naming, adb's percentage,
// the counters' bytes and the gauge, the destination rules, the drag payload, and the rules
// of a copy through a temporary name (the failure line, the walks, the check, the settle).
#include "bridge/ADB.h"
#include "bridge/FileInventory.h"
#include "bridge/LookupFailure.h"
#include "bridge/MoveRemoval.h"
#include "bridge/SettleCommand.h"
#include "common/ByteCount.h"
#include "model/LocalInventory.h"
#include "model/LocalSettle.h"
#include "model/SelectionOrder.h"
#include "model/transfer/AdbProgress.h"
#include "model/transfer/CopyCheck.h"
#include "model/transfer/CounterBytes.h"
#include "model/transfer/DestinationComparison.h"
#include "model/transfer/DoneNote.h"
#include "model/transfer/DroppedPaths.h"
#include "model/transfer/Naming.h"
#include "model/transfer/TemporaryName.h"
#include "model/transfer/TransferGauge.h"
#include "model/transfer/TransferListModel.h"
#include "model/transfer/TransferMeter.h"
#include "model/transfer/TransferPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// "rel=size" texts, sorted, for comparing inventories in a table.
QStringList filesOf(const FileInventory &inventory)
{
    // Each entry becomes "relative path=size", for example "/sub/b c.bin=200000"; a file root has
    // an empty key and gives "=7".
    QStringList files;
    for (auto it = inventory.files.cbegin(); it != inventory.files.cend(); ++it)
        files << it.key() + QLatin1Char('=') + QString::number(it.value());
    // Sorting makes the result independent of the order the inventory's container yields its
    // entries, so each table writes its expected list already sorted.
    files.sort();
    return files;
}

// Builds the inverse of filesOf from table text. The result is marked complete, so firstDifference
// sees two finished walks and only the listed files can tell them apart.
FileInventory inventoryOf(const QStringList &files)
{
    FileInventory inventory;
    inventory.complete = true;
    for (const QString &file : files) {
        // Splitting at the last '=' keeps any '=' inside a name: "/a=b=3" gives key "/a=b" and
        // size 3, and "=20000000" gives the empty key that stands for a file root.
        const qsizetype at = file.lastIndexOf(QLatin1Char('='));
        inventory.files.insert(file.left(at), file.mid(at + 1).toLongLong());
    }
    return inventory;
}

// A folder described as "a/" (a folder) and "a/b=text" (a file and its content) entries.
void makeTree(const QString &root, const QStringList &entries)
{
    // Entries that end in '/' make a folder. Any other entry is "path=text", and the text after
    // the first '=' becomes the file's content, so "tmp/sub/b=new" writes three bytes.
    for (const QString &entry : entries) {
        if (entry.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(root + QLatin1Char('/') + entry));
            // A folder entry carries no content, so nothing is opened for it.
            continue;
        }
        // Unlike inventoryOf, this splits at the first '=', so the content may hold '=' while the
        // path may not.
        const qsizetype at = entry.indexOf(QLatin1Char('='));
        const QString path = root + QLatin1Char('/') + entry.left(at);
        // Parents are made here, so a file entry needs no separate folder entry; "dest/sub/c=c"
        // creates dest and dest/sub first.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The QFile closes when it leaves scope at the end of each pass, so the content is on disk
        // before the test reads the tree.
        file.write(entry.mid(at + 1).toUtf8());
    }
}

// Lists everything below root as sorted text: "a/" for a folder and "a/b=content" for a file.
// Recording content rather than size shows which copy of a name won after a settle.
QStringList treeOf(const QString &root)
{
    QStringList entries;
    // Hidden and System are included so dot-names such as ".h" and the hidden temporary names, and
    // also links, appear; NoDotAndDotDot drops the "." and ".." entries.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The root's own path and the slash after it are cut off, so "/tmp/x/dest/a" under
        // "/tmp/x" becomes "dest/a".
        const QString relative = path.mid(root.size() + 1);
        if (it.fileInfo().isDir()) {
            entries << relative + QLatin1Char('/');
            continue;
        }
        QFile file(path);
        // A file that cannot be opened is listed with empty content instead of failing the walk.
        entries << relative + QLatin1Char('=') + QString::fromUtf8(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    // QDirIterator gives no fixed order, and sorting makes the list comparable with the tables.
    entries.sort();
    return entries;
}

// Pane rows carrying only a path, which is the only field the inRowOrder cases set.
QList<FileEntry> rowsOf(const QStringList &paths)
{
    QList<FileEntry> rows;
    for (const QString &path : paths) {
        FileEntry row;
        row.path = path;
        rows << row;
    }
    return rows;
}

} // namespace

using Sample = TransferMeter::Sample;

// Each private slot is one test, and each slot ending in _data fills the table that the slot of
// the same name reads with QFETCH, once per row.
class TransferUnitsTest : public QObject
{
    Q_OBJECT

private slots:
    // Two samples two seconds apart, 0 bytes at 100 s and 100,000,000 at 102 s, give 50,000,000
    // B/s. With 100,000,000 of 2,000,000,000 done, the time left is 1,900,000,000 / 50,000,000 =
    // 38 s.
    void speedOverTwoSeconds()
    {
        // The arguments are total bytes, bytes done, and the list of (time in seconds, bytes)
        // samples.
        TransferMeter meter{2'000'000'000, 100'000'000, {{100, 0}, {102, 100'000'000}}};
        QVERIFY(meter.speed());
        // The speed is a floating-point quotient, so it is checked within one byte per second
        // rather than exactly.
        QVERIFY(qAbs(*meter.speed() - 50'000'000.0) <= 1.0);
        QVERIFY(meter.secondsLeft());
        QVERIFY(qAbs(*meter.secondsLeft() - 38.0) <= 0.5);
        const QString text = meter.description();
        QVERIFY(text.contains(QStringLiteral(" of ")));
        QVERIFY(text.contains(QStringLiteral("/s")));
        QVERIFY(text.contains(QStringLiteral("left")));
        // Byte counts use decimal units, which is why 2,000,000,000 reads "2 GB". The parts are
        // joined with a middle dot: count of total, speed, then time left.
        QCOMPARE(text, QStringLiteral("100 MB of 2 GB \u00B7 50 MB/s \u00B7 38s left"));
    }

    // Fewer than two samples, or samples spanning under 0.4 s, give no speed at all. Two samples
    // with flat or falling bytes give a speed that is present but zero.
    void noRate_data()
    {
        QTest::addColumn<QList<Sample>>("samples");
        QTest::addColumn<bool>("hasSpeed");
        QTest::addColumn<double>("speed");
        QTest::newRow("no samples") << QList<Sample>{} << false << 0.0;
        QTest::newRow("single sample") << QList<Sample>{{5, 1000}} << false << 0.0;
        // The span here is 5.39 - 5 = 0.39 s, just under the 0.4 s needed.
        QTest::newRow("span under 0.4 s") << QList<Sample>{{5, 0}, {5.39, 1000}} << false << 0.0;
        QTest::newRow("no growth is a present zero") << QList<Sample>{{5, 1000}, {7, 1000}} << true << 0.0;
        // Falling from 1000 to 10 bytes is reported as zero rather than as a negative speed.
        QTest::newRow("shrinking is a present zero") << QList<Sample>{{5, 1000}, {7, 10}} << true << 0.0;
    }

    void noRate()
    {
        QFETCH(QList<Sample>, samples);
        QFETCH(bool, hasSpeed);
        QFETCH(double, speed);
        const TransferMeter meter{1000, 500, samples};
        QCOMPARE(meter.speed().has_value(), hasSpeed);
        if (hasSpeed)
            QCOMPARE(*meter.speed(), speed);
        // In every row there is either no rate or a zero rate, so no time-left estimate exists and
        // the description shows neither a speed nor a time left, even when the speed is a present
        // zero.
        QVERIFY(!meter.secondsLeft());
        QVERIFY(!meter.description().contains(QStringLiteral("/s")));
        QVERIFY(!meter.description().contains(QStringLiteral("left")));
    }

    // An expected value below zero means secondsLeft must be absent.
    void secondsLeftNeedsTotalAndRate_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<QList<Sample>>("samples");
        QTest::addColumn<double>("expected"); // negative: absent
        // A total of 0 means unknown: even with 1000 B/s measured, there is nothing to count down
        // from.
        QTest::newRow("unknown total") << qint64(0) << qint64(10) << QList<Sample>{{0, 0}, {1, 1000}} << -1.0;
        // Two bytes in two seconds is 1 B/s, which the meter treats as too slow to estimate.
        QTest::newRow("one byte per second is too slow")
            << qint64(100) << qint64(2) << QList<Sample>{{0, 0}, {2, 2}} << -1.0;
        // With 500 done of a 100-byte total, the remaining count is clamped to 0 s instead of
        // going negative.
        QTest::newRow("past the total is zero") << qint64(100) << qint64(500) << QList<Sample>{{0, 0}, {1, 500}} << 0.0;
        // 1000 bytes remain at 1000 B/s, so 1 s is left.
        QTest::newRow("half way") << qint64(2000) << qint64(1000) << QList<Sample>{{0, 0}, {1, 1000}} << 1.0;
    }

    void secondsLeftNeedsTotalAndRate()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, done);
        QFETCH(QList<Sample>, samples);
        QFETCH(double, expected);
        const TransferMeter meter{total, done, samples};
        // The presence of the estimate is checked in every row, and its value only where one is
        // expected.
        QCOMPARE(meter.secondsLeft().has_value(), expected >= 0);
        if (expected >= 0)
            QCOMPARE(*meter.secondsLeft(), expected);
    }

    // With an unknown total, the description has no " of " part and no time left: 1500 bytes in
    // one second reads "1.5 kB · 1.5 kB/s", and without samples only the count remains.
    void unknownTotalDescribesOnlyBytes()
    {
        const TransferMeter meter{0, 1500, {{0, 0}, {1, 1500}}};
        QCOMPARE(meter.description(), QStringLiteral("1.5 kB \u00B7 1.5 kB/s"));
        const TransferMeter noSamples{0, 1500, {}};
        QCOMPARE(noSamples.description(), QStringLiteral("1.5 kB"));
    }

    // Seconds are rounded first and then formatted: under 60 they show as "Ns", up to 59:59 as
    // m:ss, and from an hour on as h:mm:ss. For example, 3725 s is 1 h 2 min 5 s, giving
    // "1:02:05".
    void duration_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0s";
        QTest::newRow("5") << 5.0 << "5s";
        QTest::newRow("59.4 rounds down") << 59.4 << "59s";
        // Rounding happens before the format is chosen, so 59.5 becomes 60 and is shown as a
        // minute.
        QTest::newRow("59.5 rounds up to a minute") << 59.5 << "1:00";
        QTest::newRow("75") << 75.0 << "1:15";
        QTest::newRow("3599") << 3599.0 << "59:59";
        QTest::newRow("3600") << 3600.0 << "1:00:00";
        QTest::newRow("3725") << 3725.0 << "1:02:05";
        // Halves round away from zero, so 2.5 becomes 3 rather than the even 2.
        QTest::newRow("2.5 rounds away from zero") << 2.5 << "3s";
    }

    void duration()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(TransferMeter::duration(seconds), text);
    }

    // Trace of the six-second window: samples at 10 s and 12 s are kept, and a 16 s sample keeps
    // the one at 10 s, which is exactly 6 s old. At 16.5 s the 10 s sample is 6.5 s old and drops
    // out.
    void recordKeepsSixSeconds()
    {
        QList<Sample> samples;
        TransferMeter::record(samples, 10.0, 100);
        // A negative byte count is stored as 0, as the next check shows.
        TransferMeter::record(samples, 12.0, -5);
        QCOMPARE(samples.last().bytes, qint64(0));
        TransferMeter::record(samples, 16.0, 300); // the sample at 10 s is exactly 6 s old
        // A sample exactly six seconds old still counts, so the window includes its edge: 10, 12
        // and 16 s remain.
        QCOMPARE(samples.size(), 3);
        TransferMeter::record(samples, 16.5, 400);
        // Adding 16.5 s and dropping 10 s leaves three samples: 12, 16 and 16.5 s.
        QCOMPARE(samples.size(), 3);
        QCOMPARE(samples.first().t, 12.0);
        // The dropped sample no longer counts: speed is (400 - 0) / 4.5.
        const TransferMeter meter{0, 400, samples};
        // The speed equals the byte difference over the time difference between the oldest kept
        // sample, (12 s, 0 bytes), and the newest, (16.5 s, 400 bytes).
        QCOMPARE(*meter.speed(), 400.0 / 4.5);
        // A single sample far in the future leaves only itself.
        TransferMeter::record(samples, 100.0, 500);
        // Every earlier sample is over six seconds older than 100 s, so the window holds just the
        // new one.
        QCOMPARE(samples, (QList<Sample>{{100.0, 500}}));
    }

    void androidSafeName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("report") << "Report: final?.pdf" << "Report_ final_.pdf";
        QTest::newRow("all eight") << "a\"b*c:d<e>f?g\\h|i" << "a_b_c_d_e_f_g_h_i";
        QTest::newRow("unchanged") << "it's a test file \u00E9.txt" << "it's a test file \u00E9.txt";
        QTest::newRow("slash kept") << "a/b" << "a/b";
        // The emoji is a surrogate pair in a QString; it survives whole while the '?' after it
        // becomes '_'.
        QTest::newRow("emoji kept") << "\U0001F600?.jpg" << "\U0001F600_.jpg";
    }

    void androidSafeName()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        // The leading :: picks the free function over this test slot of the same name.
        QCOMPARE(::androidSafeName(name), safe);
    }

    // A number is always added, even when the plain name is free. It goes before the last dot,
    // starts at 2 and skips every taken name. A leading dot alone does not make an extension.
    void uniqueName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("unique");
        QTest::newRow("folder") << "My Folder" << QStringList{"My Folder"} << "My Folder 2";
        // No name is taken, yet the result is "a 2.txt": the plain name is never returned.
        QTest::newRow("never the plain name") << "a.txt" << QStringList{} << "a 2.txt";
        QTest::newRow("accents") << "it's a test file \u00E9.txt" << QStringList{}
                                 << "it's a test file \u00E9 2.txt";
        // "photo.jpg" and "photo 2.jpg" are taken, so the count moves on to 3.
        QTest::newRow("next free") << "photo.jpg" << QStringList{"photo.jpg", "photo 2.jpg"} << "photo 3.jpg";
        // Only the last dot splits the extension, so "archive.tar.gz" gets " 2" before ".gz".
        QTest::newRow("last dot") << "archive.tar.gz" << QStringList{} << "archive.tar 2.gz";
        // ".profile" has no dot after its first character, so the number goes at the end.
        QTest::newRow("hidden file") << ".profile" << QStringList{} << ".profile 2";
        // A dot at the very end does not split off an empty extension; the number follows the
        // whole name.
        QTest::newRow("trailing dot") << "notes." << QStringList{} << "notes. 2";
    }

    void uniqueName()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, unique);
        // The list is turned into the QSet that this overload of uniqueName takes.
        QCOMPARE(::uniqueName(name, QSet<QString>(taken.begin(), taken.end())), unique);
    }

    // Names are one name when the destination's file system says so: folded with Unicode
    // case folding where it ignores case, exactly elsewhere.
    void nameComparison_data()
    {
        QTest::addColumn<bool>("caseless");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("exact: case differs") << false << "notes.txt" << "Notes.txt" << false;
        QTest::newRow("exact: equal") << false << "Notes.txt" << "Notes.txt" << true;
        QTest::newRow("caseless: case differs") << true << "notes.txt" << "NOTES.TXT" << true;
        // Accented capitals fold as well: "Été.jpg" and "éTÉ.JPG" are one name.
        QTest::newRow("caseless: accented capitals") << true << "\u00C9t\u00E9.jpg" << "\u00E9T\u00C9.JPG" << true;
        // Full case folding maps the final sigma ς to σ, so "Σος" equals "σοσ". Lowercasing alone
        // would keep ς and σ apart.
        QTest::newRow("caseless: final sigma") << true << "\u03A3\u03BF\u03C2" << "\u03C3\u03BF\u03C3" << true;
        QTest::newRow("caseless: other names") << true << "a.txt" << "b.txt" << false;
        // No Unicode normalization is applied: the precomposed é and e followed by a combining
        // acute stay two names, even when case is ignored.
        QTest::newRow("caseless: composed and decomposed stay apart") << true << "\u00E9" << "e\u0301" << false;
    }

    void nameComparison()
    {
        QFETCH(bool, caseless);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        const NameComparison comparison = caseless ? NameComparison::caseless() : NameComparison::exact();
        QCOMPARE(comparison.same(a, b), same);
        // TakenNames compares with the same rule it was built with. spelling() gives back the
        // stored spelling when a taken name matches, and otherwise the name asked about.
        TakenNames taken(comparison);
        taken.insert(a);
        QCOMPARE(taken.contains(b), same);
        // The question names what is there, as it is spelled there.
        QCOMPARE(taken.spelling(b), same ? a : b);
    }

    // Which comparison a destination folder gets: the phone's shared storage and cards fold
    // case, its other folders do not; FAT, exFAT and NTFS drives fold case, Linux's own do not.
    void destinationComparison_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("where"); // a phone folder, or a local file-system type
        QTest::addColumn<bool>("caseless");
        // Paths under the phone's internal storage, its aliases /sdcard and /storage/self/primary,
        // and card volumes get the caseless rule; the rule is chosen from the path alone.
        QTest::newRow("internal storage") << true << "/storage/emulated/0/Download" << true;
        QTest::newRow("internal storage root") << true << "/storage/emulated/0" << true;
        QTest::newRow("sdcard alias") << true << "/sdcard/DCIM" << true;
        QTest::newRow("self primary") << true << "/storage/self/primary/Music" << true;
        QTest::newRow("card") << true << "/storage/1A2B-3C4D/Photos" << true;
        // A card id in lower-case hex is accepted just like the upper-case one.
        QTest::newRow("card root") << true << "/storage/1a2b-3c4d" << true;
        // Folders outside shared storage, such as the shell's own, compare exactly.
        QTest::newRow("shell's own folder") << true << "/data/local/tmp" << false;
        // The storage prefix has to match a whole path component, so "/storage/emulatedX" is not
        // internal storage.
        QTest::newRow("a look-alike of the storage") << true << "/storage/emulatedX/0" << false;
        // Only the card id form with four characters on each side of the dash is caseless; five
        // characters before the dash do not count.
        QTest::newRow("not a card id") << true << "/storage/ABCDE-1234/x" << false;
        QTest::newRow("vfat") << false << "vfat" << true;
        QTest::newRow("exfat") << false << "exfat" << true;
        QTest::newRow("ntfs3") << false << "ntfs3" << true;
        // fuseblk is taken as caseless without probing which file system serves it.
        QTest::newRow("ntfs-3g, not probed") << false << "fuseblk" << true;
        QTest::newRow("ext4") << false << "ext4" << false;
        QTest::newRow("tmpfs") << false << "tmpfs" << false;
        QTest::newRow("btrfs") << false << "btrfs" << false;
    }

    void destinationComparison()
    {
        QFETCH(bool, phone);
        QFETCH(QString, where);
        QFETCH(bool, caseless);
        // Phone rows are judged by their path, and local rows by the file-system type name such as
        // "vfat" or "ext4".
        const NameComparison comparison = phone ? phoneNameComparison(where) : fileSystemNameComparison(where);
        QCOMPARE(comparison.rule() == NameComparison::Rule::caseless, caseless);
    }

    // Under the caseless rule "clip 2.bin" matches the taken "CLIP 2.BIN", so numbering moves on
    // to 3. Under the exact rule the two differ, so 2 is free.
    void uniqueNameComparesAsTheDestination()
    {
        TakenNames caseless(NameComparison::caseless());
        for (const char *name : {"Clip.bin", "CLIP 2.BIN"})
            caseless.insert(QString::fromLatin1(name));
        QCOMPARE(::uniqueName(QStringLiteral("clip.bin"), caseless), QStringLiteral("clip 3.bin"));
        TakenNames exact(NameComparison::exact());
        for (const char *name : {"Clip.bin", "CLIP 2.BIN"})
            exact.insert(QString::fromLatin1(name));
        QCOMPARE(::uniqueName(QStringLiteral("clip.bin"), exact), QStringLiteral("clip 2.bin"));
    }

    // An empty savedAs means the copy kept its name. The note joins a "Saved as" part and a "new
    // items left on the phone" part with a middle dot. "Moved" leads only when there is no "Saved
    // as" part, and a move that left nothing gives no note at all.
    void doneNote_data()
    {
        QTest::addColumn<QString>("savedAs"); // empty: the copy kept its name
        QTest::addColumn<bool>("moved");
        QTest::addColumn<qint64>("left");
        QTest::addColumn<QString>("note");
        QTest::newRow("nothing to tell") << "" << false << qint64(0) << "";
        QTest::newRow("a move that took everything") << "" << true << qint64(0) << "";
        QTest::newRow("saved under a numbered name") << "clip 2.bin" << false << qint64(0)
                                                     << "Saved as \u201Cclip 2.bin\u201D";
        // Exactly one item takes the singular "item", and three take "items".
        QTest::newRow("one new item") << "" << true << qint64(1) << "Moved \u00B7 1 new item left on the phone";
        QTest::newRow("new items") << "" << true << qint64(3) << "Moved \u00B7 3 new items left on the phone";
        // When both parts are present, the saved name replaces "Moved" at the front.
        QTest::newRow("both") << "DCIM 2" << true << qint64(2)
                              << "Saved as \u201CDCIM 2\u201D \u00B7 2 new items left on the phone";
    }

    void doneNote()
    {
        QFETCH(QString, savedAs);
        QFETCH(bool, moved);
        QFETCH(qint64, left);
        QFETCH(QString, note);
        // An empty table text stands for std::nullopt, the case where the copy kept its own name.
        QCOMPARE(::doneNote(savedAs.isEmpty() ? std::nullopt : std::optional<QString>(savedAs), moved, left), note);
    }

    // The last non-blank line gives the reason. When it starts with "ls: " followed by the asked
    // folder, with or without a trailing slash, and ": ", only the rest is kept. A final period is
    // dropped, and blank output gives "No reply from the phone".
    void lookupFailureReason_data()
    {
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("reason");
        // The folder here contains a space, so the prefix is matched against the given folder text
        // rather than cut at the first colon.
        QTest::newRow("ls, folder with its slash") << "ls: /sdcard/Down load/: Permission denied\n" << "Permission denied";
        QTest::newRow("ls, folder without it") << "ls: /sdcard/Down load: No such file or directory" << "No such file or directory";
        // A line that does not start with ls and the folder is kept whole, colons and all.
        QTest::newRow("adb's own line") << "adb: device '127.0.0.1:5' not found\n" << "adb: device '127.0.0.1:5' not found";
        // "warning" is passed over for the last non-blank line, and its trailing period is
        // removed.
        QTest::newRow("the last line counts") << "warning\nerror: closed.\n\n" << "error: closed";
        QTest::newRow("nothing") << "  \n" << "No reply from the phone";
    }

    void lookupFailureReason()
    {
        QFETCH(QString, printed);
        QFETCH(QString, reason);
        QCOMPARE(::lookupFailureReason(printed, QStringLiteral("/sdcard/Down load")), reason);
    }

    // Each alias of the internal storage root becomes "/storage/emulated/0". One trailing slash is
    // removed, and "/" stays as it is.
    void normalizedAndroid_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("normal");
        QTest::newRow("sdcard/") << "/sdcard/" << "/storage/emulated/0";
        QTest::newRow("sdcard") << "/sdcard" << "/storage/emulated/0";
        QTest::newRow("emulated") << "/storage/emulated" << "/storage/emulated/0";
        QTest::newRow("self primary") << "/storage/self/primary/" << "/storage/emulated/0";
        QTest::newRow("root") << "/" << "/";
        QTest::newRow("DCIM/") << "/storage/emulated/0/DCIM/" << "/storage/emulated/0/DCIM";
        // Only a single trailing slash is removed, so "//" at the end leaves one slash.
        QTest::newRow("one slash only") << "/storage/1234-ABCD//" << "/storage/1234-ABCD/";
        // An alias is rewritten only when it is the whole path; a folder inside /sdcard is left as
        // given.
        QTest::newRow("inside sdcard untouched") << "/sdcard/DCIM" << "/sdcard/DCIM";
    }

    void normalizedAndroid()
    {
        QFETCH(QString, path);
        QFETCH(QString, normal);
        QCOMPARE(::normalizedAndroid(path), normal);
    }

    // The last "[NNN%]" found at the start of the text or right after a line break or carriage
    // return becomes a fraction. Values over 100 are passed over. A negative expected value means
    // no match.
    void adbPercentage_data()
    {
        QTest::addColumn<QString>("chunk");
        QTest::addColumn<double>("progress"); // negative: no match
        QTest::newRow("one line") << "[ 42%] /sdcard/x" << 0.42;
        QTest::newRow("last of several") << "[  5%] /sdcard/x\n[ 17%] /sdcard/x\n" << 0.17;
        QTest::newRow("hundred") << "[100%] /sdcard/x" << 1.0;
        // The percentage after the colon at the line's end is not read; the bracket at the line's
        // start gives 0.32.
        QTest::newRow("folder line") << "[ 32%] /sdcard/t/sub/b.bin: 32%" << 0.32;
        QTest::newRow("summary only") << "big.bin: 1 file pushed, 0 skipped. 310.0 MB/s" << -1.0;
        QTest::newRow("not a number") << "[ x%]" << -1.0;
        // adb rewrites its line after each carriage return, and the newest value, 9 %, wins.
        QTest::newRow("rewritten after carriage returns") << "\r[  3%] /sdcard/x\r[  9%] /sdcard/x" << 0.09;
        // Only a bracket at a line's start counts, so the "[ 99%]" inside the file name is ignored
        // and 3 % stands.
        QTest::newRow("percentage inside a file name") << "\r[  3%] /sdcard/[ 99%] done.mp4" << 0.03;
        // With no bracket at any line's start, the one inside the name gives no match.
        QTest::newRow("only inside a name") << "/sdcard/[ 99%] done.mp4: 1 file pushed" << -1.0;
        // 101 % is rejected, so the earlier 42 % is the result.
        QTest::newRow("above a hundred") << "\r[ 42%] /sdcard/x\r[101%] /sdcard/x" << 0.42;
    }

    void adbPercentage()
    {
        QFETCH(QString, chunk);
        QFETCH(double, progress);
        // The fraction is compared exactly, for example 42 / 100 = 0.42.
        const auto parsed = adbReportedProgress(chunk);
        QCOMPARE(parsed.has_value(), progress >= 0);
        if (parsed)
            QCOMPARE(*parsed, progress);
    }

    // The bytes moved are the smaller of the read and written increases since the start, never
    // below zero. Protocol headers inflate only one side: a push writes 16,779,264 bytes but reads
    // 16,777,216, and the file is the smaller count.
    void countedBytes_data()
    {
        QTest::addColumn<qint64>("startRead");
        QTest::addColumn<qint64>("startWritten");
        QTest::addColumn<qint64>("read");
        QTest::addColumn<qint64>("written");
        QTest::addColumn<qint64>("moved");
        // A push reads the file and writes it, with the protocol's headers, to the server.
        QTest::newRow("push") << qint64(0) << qint64(0) << qint64(16'777'216) << qint64(16'779'264)
                              << qint64(16'777'216);
        // A pull reads the file, with headers, from the server and writes it.
        QTest::newRow("pull") << qint64(0) << qint64(0) << qint64(8'392'704) << qint64(8'388'608)
                              << qint64(8'388'608);
        // The read increase is 1,006,976 - 6,976 = 1,000,000 and the written increase is 1,000,200
        // - 120 = 1,000,080, so 1,000,000 bytes count as moved.
        QTest::newRow("from the start") << qint64(6976) << qint64(120) << qint64(1'006'976) << qint64(1'000'200)
                                        << qint64(1'000'000);
        // The only reads are those already counted at the start, so the increase on both sides is
        // zero.
        QTest::newRow("only the start's reads") << qint64(6976) << qint64(0) << qint64(6976) << qint64(0)
                                                << qint64(0);
        // The read counter fell below its start (400 against 500), a negative increase, so the
        // result is clamped to 0 even though writes grew by 400.
        QTest::newRow("counters lower than the start") << qint64(500) << qint64(500) << qint64(400) << qint64(900)
                                                       << qint64(0);
    }

    void countedBytes()
    {
        QFETCH(qint64, startRead);
        QFETCH(qint64, startWritten);
        QFETCH(qint64, read);
        QFETCH(qint64, written);
        QFETCH(qint64, moved);
        // ProcessIo holds one reading as read then written bytes, and the first argument is the
        // reading taken at the start.
        QCOMPARE(bytesMoved(ProcessIo{startRead, startWritten}, ProcessIo{read, written}), moved);
    }

    // Steps, one second apart: "poll N", "report F" (adb's fraction), "count N" (the counters).
    void gaugeSources_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<double>("progress");
        // The last poll, 300 of 1000 bytes, gives 0.3.
        QTest::newRow("polls") << qint64(1000) << QStringList{"poll 100", "poll 300"} << qint64(300) << 0.3;
        // A smaller later poll does not take the gauge back: it stays at 300.
        QTest::newRow("a smaller poll does not go back") << qint64(1000) << QStringList{"poll 300", "poll 100"}
                                                         << qint64(300) << 0.3;
        // A reported 0.25 of a 2000-byte total is 500 bytes, which is ahead of the 100 bytes
        // polled, so the fraction is taken.
        QTest::newRow("adb's percentage of the total") << qint64(2000) << QStringList{"poll 100", "report 0.25"}
                                                       << qint64(500) << 0.25;
        // A reported 0.25 is 250 bytes, behind the 400 polled, so the gauge stays at 400 and 0.4.
        QTest::newRow("a percentage behind a poll") << qint64(1000) << QStringList{"poll 400", "report 0.25"}
                                                    << qint64(400) << 0.4;
        // With no total, a fraction cannot be turned into bytes, so nothing moves.
        QTest::newRow("percentage without a total") << qint64(0) << QStringList{"report 0.5"} << qint64(0) << 0.0;
        // Once the counters have spoken, polls are ignored: the poll of 900 is passed over, and
        // the count of 200 gives 0.2, even though it is below that poll.
        QTest::newRow("counters outrank later polls") << qint64(1000) << QStringList{"count 100", "poll 900", "count 200"}
                                                      << qint64(200) << 0.2;
        // After a count, adb's 0.9 is ignored as well, and 100 bytes stay.
        QTest::newRow("counters outrank later percentages") << qint64(1000) << QStringList{"count 100", "report 0.9"}
                                                            << qint64(100) << 0.1;
        // The bytes may pass the total, here 1200, but progress stops at 0.99, so the bar never
        // looks finished before the copy is.
        QTest::newRow("never past 99 %") << qint64(1000) << QStringList{"count 999", "count 1200"} << qint64(1200)
                                         << 0.99;
        // With no total, counted bytes are kept while progress stays at 0.
        QTest::newRow("unknown total") << qint64(0) << QStringList{"count 5000"} << qint64(5000) << 0.0;
        // A negative poll leaves both the bytes and the progress at zero.
        QTest::newRow("negative poll") << qint64(1000) << QStringList{"poll -5"} << qint64(0) << 0.0;
    }

    void gaugeSources()
    {
        QFETCH(qint64, total);
        QFETCH(QStringList, steps);
        QFETCH(qint64, bytes);
        QFETCH(double, progress);
        TransferGauge gauge;
        gauge.setTotal(total);
        double now = 100.0;
        double lastProgress = 0.0;
        // Each step comes one second after the last, starting at 101 s, and progress is checked
        // never to fall at any step, not only at the end.
        for (const QString &step : std::as_const(steps)) {
            now += 1.0;
            const QStringList parts = step.split(' ');
            if (parts.first() == "poll")
                gauge.polled(now, parts.last().toLongLong());
            else if (parts.first() == "report")
                gauge.reported(now, parts.last().toDouble());
            else
                gauge.counted(now, parts.last().toLongLong(), true);
            QVERIFY(gauge.progress() >= lastProgress);
            lastProgress = gauge.progress();
        }
        QCOMPARE(gauge.bytes(), bytes);
        QCOMPARE(gauge.progress(), progress);
    }

    // The bar and the text come from one count: what the bar shows of the total is what the
    // text says, at every reading.
    void gaugeBarAndTextAgree()
    {
        // Readings go up in steps of 2,100,000 bytes every 0.2 s. The last one that fits is 23 ×
        // 2,100,000 = 48,300,000, so the loop never reaches the total, and every text must still
        // match the bar.
        const qint64 total = 50'000'000;
        TransferGauge gauge;
        gauge.setTotal(total);
        double now = 10.0;
        for (qint64 bytes = 0; bytes <= total; bytes += 2'100'000) {
            gauge.counted(now, bytes, true);
            const QString detail = gauge.detail(now);
            QVERIFY2(detail.startsWith(formatByteCount(bytes) + " of 50 MB"), qPrintable(detail));
            // The bar's fraction is bytes over total, capped at 0.99, and is exact for these
            // values.
            QCOMPARE(gauge.progress(), std::min(0.99, double(bytes) / double(total)));
            now += 0.2;
        }
        // By now the samples span well over 0.4 s, so the text carries a speed.
        QVERIFY(gauge.detail(now).contains("/s"));
    }

    // The stall threshold is 2 s. The last activity is at 1.0 s, so at 2.9 s, with 1.9 s idle,
    // there is no stall; at 3.5 s, with 2.5 s idle, the copy is stalled. The seconds shown are the
    // idle time rounded down: 2.5 shows as 2 and 6.2 as 6.
    void gaugeStall()
    {
        TransferGauge gauge(2.0);
        gauge.setTotal(1'000'000);
        gauge.counted(0.0, 0, true);
        gauge.counted(1.0, 200'000, true);
        // false says nothing was read or written, so the bytes standing still at 200,000 count
        // toward the stall.
        gauge.counted(2.9, 200'000, false);
        QVERIFY(!gauge.isStalled(2.9));
        QVERIFY(gauge.detail(2.9).startsWith("200 kB of 1 MB"));
        gauge.counted(3.5, 200'000, false);
        QVERIFY(gauge.isStalled(3.5));
        QCOMPARE(gauge.detail(3.5), QStringLiteral("No data for 2 s · check that the phone is unlocked and connected"));
        QCOMPARE(gauge.detail(7.2), QStringLiteral("No data for 6 s · check that the phone is unlocked and connected"));
        // Reading or writing anything at all ends the stall, even before a whole byte of the file moves.
        gauge.counted(7.4, 200'000, true);
        QVERIFY(!gauge.isStalled(7.4));
        QVERIFY(gauge.detail(7.4).startsWith("200 kB of 1 MB"));
        // The bar kept its place through the stall: 200,000 of 1,000,000 is 0.2.
        QCOMPARE(gauge.progress(), 0.2);
    }

    // The row takes the gauge's state when what it shows would change to the eye, not on
    // every reading of a slow copy.
    void gaugeIsDueForVisibleChanges()
    {
        // From here on, "due" means the row should take the gauge's state now.
        TransferGauge gauge(2.0);
        gauge.setTotal(1'000'000);
        gauge.counted(0.0, 0, true);
        // The first reading is always due.
        QVERIFY(gauge.isDue(0.0));
        gauge.markShown(0.0);
        gauge.counted(0.05, 2'000, true);
        // 2,000 bytes is 0.2 % of the total, and 0.05 s after the last showing it is not yet due.
        QVERIFY(!gauge.isDue(0.05));
        gauge.counted(0.1, 6'000, true);
        // 6,000 bytes is 0.6 % of the total since the last showing, and this is due.
        QVERIFY(gauge.isDue(0.1));
        gauge.markShown(0.1);
        gauge.counted(0.2, 7'000, true);
        // Only 1,000 more bytes in 0.1 s is not enough to be due.
        QVERIFY(!gauge.isDue(0.2));
        // The text's speed and time left are refreshed even when the bar stands still.
        QVERIFY(gauge.isDue(0.4));
        gauge.markShown(2.1);
        // 0.05 s after a showing, nothing is due.
        QVERIFY(!gauge.isDue(2.15));
        // Nothing moved since 0.2: the stall begins at 2.2 and is shown at once, and so is its end.
        QVERIFY(gauge.isDue(2.25));
        gauge.markShown(2.25);
        QVERIFY(!gauge.isDue(2.3));
        gauge.counted(2.4, 7'000, true);
        // Activity with the same byte count ends the stall, and that end is due at once.
        QVERIFY(gauge.isDue(2.4));
    }

    // Only polls feed this gauge, and no counter reading is ever given. It never reports a stall,
    // even 60 s after its one reading, and with a single sample the text has no speed.
    void gaugeWithoutCountersNeverStalls()
    {
        TransferGauge gauge(1.0);
        gauge.setTotal(1000);
        gauge.polled(0.0, 100);
        QVERIFY(!gauge.isStalled(60.0));
        QCOMPARE(gauge.detail(60.0), QStringLiteral("100 bytes of 1 kB"));
    }

    // argument is the destination handed to adb: the folder with a trailing slash, or the folder
    // joined with targetName. path is where the copy lands: the folder joined with targetName, or
    // with the source's last name.
    void destinations_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destDir");
        QTest::addColumn<QString>("targetName"); // empty: absent
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("path");
        QTest::newRow("pull into a folder") << "/sdcard/a.zip" << "/home/me/Downloads/" << ""
                                            << "/home/me/Downloads/" << "/home/me/Downloads/a.zip";
        QTest::newRow("pull into a folder without slash") << "/sdcard/a.zip" << "/home/me/Downloads" << ""
                                                          << "/home/me/Downloads/" << "/home/me/Downloads/a.zip";
        QTest::newRow("pull to an exact target") << "/sdcard/a.zip" << "/home/me/Downloads" << "b.zip"
                                                 << "/home/me/Downloads/b.zip" << "/home/me/Downloads/b.zip";
        // The source's trailing slash is ignored when taking its last name, so "/sdcard/tree/"
        // lands as "/tmp/tree".
        QTest::newRow("pull of a folder with slash") << "/sdcard/tree/" << "/tmp" << ""
                                                     << "/tmp/" << "/tmp/tree";
        // The root's slash is not doubled when joined with the name.
        QTest::newRow("push to the root") << "/home/me/x.txt" << "/" << "y.txt" << "/y.txt" << "/y.txt";
        QTest::newRow("push into a folder with slash") << "/home/me/x.txt" << "/sdcard/" << "y.txt"
                                                       << "/sdcard/y.txt" << "/sdcard/y.txt";
        QTest::newRow("push of a folder") << "/home/me/My Folder" << "/storage/emulated/0/Download" << ""
                                          << "/storage/emulated/0/Download/"
                                          << "/storage/emulated/0/Download/My Folder";
    }

    void destinations()
    {
        QFETCH(QString, source);
        QFETCH(QString, destDir);
        QFETCH(QString, targetName);
        QFETCH(QString, argument);
        QFETCH(QString, path);
        TransferSpec spec;
        spec.source = source;
        spec.destDir = destDir;
        if (!targetName.isEmpty())
            spec.targetName = targetName;
        QCOMPARE(destinationArgument(spec), argument);
        QCOMPARE(destinationPath(spec), path);
    }

    // toJson and fromJson round-trip. An absent side leaves no "side" key in the JSON, "mac" reads
    // as DragSide::mac, and an empty paths array is accepted.
    void droppedPathsJson()
    {
        const DroppedPaths both{DragSide::android, {"/sdcard/a", "/sdcard/b c"}};
        QCOMPARE(DroppedPaths::fromJson(both.toJson()), std::optional(both));
        const DroppedPaths noSide{std::nullopt, {"/home/me/x"}};
        QVERIFY(!noSide.toJson().contains("side"));
        QCOMPARE(DroppedPaths::fromJson(noSide.toJson()), std::optional(noSide));
        QCOMPARE(DroppedPaths::fromJson(R"({"side":"mac","paths":[]})")->side, std::optional(DragSide::mac));
    }

    // Each row must give std::nullopt: no paths key, text that is not JSON, a path that is not a
    // string, a side other than the known ones, or an array at the top level.
    void droppedPathsRejects_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no paths") << QByteArray(R"({"side":"mac"})");
        QTest::newRow("not json") << QByteArray("paths");
        QTest::newRow("paths not texts") << QByteArray(R"({"paths":[1]})");
        QTest::newRow("unknown side") << QByteArray(R"({"side":"tablet","paths":[]})");
        QTest::newRow("array") << QByteArray(R"(["a"])");
    }

    void droppedPathsRejects()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!DroppedPaths::fromJson(json));
    }
    // queued and running are active, while done, cancelled and failed are finished. A failure
    // carries its message, and two failures with different messages are unequal states.
    void jobStates()
    {
        QVERIFY(TransferJob::State::queued().isActive());
        QVERIFY(TransferJob::State::running().isActive());
        QVERIFY(TransferJob::State::done().isFinished());
        QVERIFY(TransferJob::State::cancelled().isFinished());
        QVERIFY(TransferJob::State::failed("x").isFinished());
        QCOMPARE(TransferJob::State::failed("No space").message(), QStringLiteral("No space"));
        QVERIFY(TransferJob::State::failed("a") != TransferJob::State::failed("b"));
    }

    // The list model turns each new list into removals, insertions, one-row changes and, when
    // a row finishes and drops below the rows still to come, one change of layout; never a reset.
    void listModelFollowsRowByRow()
    {
        // Each job gets its own uuid, and the model matches rows across lists by id, as rowOf
        // shows.
        auto makeJob = [](const QString &name) {
            TransferJob job;
            job.id = QUuid::createUuid();
            job.name = name;
            return job;
        };
        const TransferJob a = makeJob("a");
        const TransferJob b = makeJob("b");
        const TransferJob c = makeJob("c");

        TransferListModel rows;
        QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        QSignalSpy layouts(&rows, &QAbstractItemModel::layoutChanged);

        rows.setJobs({a});
        // The list gives c, b, a, yet the rows read a, b, c. The two new rows arrive in one
        // insertion covering rows 1 to 2, and the first rowsInserted came from the list holding
        // only a.
        rows.setJobs({c, b, a}); // a batch queued behind a: one insertion of its two rows below it
        QCOMPARE(inserted.size(), 2);
        // rowsInserted's arguments are the parent, the first row and the last row.
        QCOMPARE(inserted.last().at(1).toInt(), 1);
        QCOMPARE(inserted.last().at(2).toInt(), 2);
        QCOMPARE(rows.jobs(), (QList<TransferJob>{a, b, c}));

        TransferJob running = a;
        running.state = TransferJob::State::running();
        running.progress = 0.5;
        // Only a's state and progress change, so one dataChanged covers row 0 alone.
        rows.setJobs({c, b, running});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 0);
        QCOMPARE(rows.data(rows.index(0), TransferListModel::ProgressRole).toDouble(), 0.5);
        QCOMPARE(rows.data(rows.index(0), TransferListModel::StateRole).toInt(),
                 int(TransferJob::State::Case::running));

        // An equal list emits nothing, and the count of changes stays at one.
        rows.setJobs({c, b, running}); // unchanged: no signal
        QCOMPARE(changed.size(), 1);

        // b disappears with one rowsRemoved at row 1. running stays at row 0, found by its id.
        rows.setJobs({c, running}); // b gone
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 1);
        QCOMPARE(rows.rowOf(running.id), 0);

        TransferJob done = running;
        done.state = TransferJob::State::done();
        TransferJob next = c;
        next.state = TransferJob::State::running();
        // When a finishes while c starts, c moves to the top and a below it through one
        // layoutChanged, and no reset is emitted.
        rows.setJobs({next, done}); // a done: it drops below c, which runs now on top
        QCOMPARE(rows.jobs(), (QList<TransferJob>{next, done}));
        QCOMPARE(layouts.size(), 1);
        QCOMPARE(resets.size(), 0);
    }

    // FailureRole gives a failed job's message. RetryableRole is true when the job holds a spec
    // and false when the spec is reset. JobRole returns the job itself.
    void listModelRoles()
    {
        TransferJob failed;
        failed.id = QUuid::createUuid();
        failed.name = "f.txt";
        failed.state = TransferJob::State::failed("adb: error: boom");
        failed.spec = TransferSpec{"/a", "/b", std::nullopt, TransferJob::Kind::toAndroid, "s", false};
        TransferJob backup = failed;
        backup.id = QUuid::createUuid();
        backup.spec.reset();
        TransferListModel rows;
        rows.setJobs({failed, backup});
        QCOMPARE(rows.data(rows.index(0), Qt::DisplayRole).toString(), QStringLiteral("f.txt"));
        QCOMPARE(rows.data(rows.index(0), TransferListModel::FailureRole).toString(),
                 QStringLiteral("adb: error: boom"));
        QVERIFY(rows.data(rows.index(0), TransferListModel::RetryableRole).toBool());
        QVERIFY(!rows.data(rows.index(1), TransferListModel::RetryableRole).toBool());
        QCOMPARE(rows.data(rows.index(0), TransferListModel::JobRole).value<TransferJob>(), failed);
    }

    // The result is the last line, trimmed, that starts with "adb: error:", "error:", "failed to"
    // or "adb: failed to"; text after a carriage return counts as its own line. Without such a
    // line, the last meaningful line is returned, and progress alone or empty text gives "Transfer
    // failed".
    void failureLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("reason before the summary")
            << "adb: error: failed to copy '/home/me/big.bin' to '/storage/emulated/0/big.bin': couldn't read from device\n"
               "/home/me/big.bin: 0 files pushed, 0 skipped. 42.6 MB/s (23721136 bytes in 0.531s)\n"
            << "adb: error: failed to copy '/home/me/big.bin' to '/storage/emulated/0/big.bin': couldn't read from device";
        // The error follows a carriage return after the progress line, and is still found as its
        // own line.
        QTest::newRow("phone full")
            << "\r[ 99%] /sdcard/big.bin\radb: error: failed to copy 'big.bin' to '/sdcard/big.bin': remote write failed: No space left on device\n"
               "big.bin: 0 files pushed, 0 skipped. 840.2 MB/s (25555920 bytes in 0.029s)\n"
            << "adb: error: failed to copy 'big.bin' to '/sdcard/big.bin': remote write failed: No space left on device";
        // "adb: error: second" comes after the first error line, so it wins.
        QTest::newRow("the last of two error lines")
            << "error: first\n[ 10%] /sdcard/x\nadb: error: second\nx: 0 files pulled.\n" << "adb: error: second";
        QTest::newRow("adb's own error") << "error: device offline\n" << "error: device offline";
        QTest::newRow("failed to") << "failed to connect to '127.0.0.1:6099': Connection refused\n"
                                   << "failed to connect to '127.0.0.1:6099': Connection refused";
        QTest::newRow("adb: failed to") << "adb: failed to install bad.apk: Failure [INSTALL_PARSE_FAILED_NOT_APK: not a zip]\nx\n"
                                        << "adb: failed to install bad.apk: Failure [INSTALL_PARSE_FAILED_NOT_APK: not a zip]";
        // Spaces and tabs around the error line are trimmed, and the blank line after it is
        // ignored.
        QTest::newRow("blanks around an error line") << "  adb: error: boom \t\n  \n" << "adb: error: boom";
        QTest::newRow("no error line: the last meaningful line")
            << "protocol fault: failed to read stat response\n" << "protocol fault: failed to read stat response";
        // "error:" inside a path is no error line, because the line starts with the path. It is
        // returned only as the last meaningful line.
        QTest::newRow("error inside a name is no error line")
            << "/home/me/error: notes.txt: 0 files pushed, 0 skipped.\n" << "/home/me/error: notes.txt: 0 files pushed, 0 skipped.";
        // Progress lines are not meaningful, so nothing is left but the fallback.
        QTest::newRow("progress only") << "[  5%] /sdcard/a\r[ 50%] /sdcard/a\r" << "Transfer failed";
        QTest::newRow("empty") << QString() << "Transfer failed";
    }

    void failureLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(ADB::failureLine(text), line);
    }

    // errorLine returns an error line only when one is present, even when adb exited with status
    // 0, as in the first row. A whole copy or a warning gives std::nullopt.
    void errorLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line"); // empty: none
        QTest::newRow("a push that could not read a folder, with status 0")
            << "adb: error: cannot open '/home/me/tree/locked/': Permission denied\n"
               "/home/me/tree/: 1 file pushed, 0 skipped. 0.0 MB/s (2 bytes in 0.005s)\n"
            << "adb: error: cannot open '/home/me/tree/locked/': Permission denied";
        QTest::newRow("a whole copy") << "\r[100%] /sdcard/x\nx: 1 file pulled, 0 skipped. 310.0 MB/s\n" << "";
        QTest::newRow("a warning is no error") << "adb: warning: skipping special file 'fifo'\nx: 1 file pushed.\n" << "";
        QTest::newRow("empty") << QString() << "";
    }

    void errorLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(ADB::errorLine(text), line.isEmpty() ? std::nullopt : std::optional<QString>(line));
    }

    // The temporary name is a dot, the name, and the suffix made from the id. The whole name fits
    // in 255 UTF-8 bytes, and the name is cut by whole characters.
    void temporaryName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("temporary");
        const QString suffix = QStringLiteral(".tessary-1a2b3c4d");
        QTest::newRow("short") << "big.bin" << ".big.bin" + suffix;
        QTest::newRow("hidden") << ".profile" << "..profile" + suffix;
        // 255 bytes at most: one dot, the suffix's 17, 237 left for the name.
        QTest::newRow("long") << QString(300, 'a') << "." + QString(237, 'a') + suffix;
        // é takes two bytes: 118 of them use 236 bytes, and the odd byte left over stays unused
        // rather than splitting a character.
        QTest::newRow("two-byte characters are never cut")
            << QString(200, QChar(0xE9)) << "." + QString(118, QChar(0xE9)) + suffix;
        const QString grin = QStringLiteral("\U0001F600");
        // The emoji takes four bytes: 59 of them use 236 of the 237 bytes, and a surrogate pair is
        // never split.
        QTest::newRow("surrogate pairs stay whole") << grin.repeated(100) << "." + grin.repeated(59) + suffix;
    }

    void temporaryName()
    {
        QFETCH(QString, name);
        QFETCH(QString, temporary);
        const QString made = ::temporaryName(name, QStringLiteral("1a2b3c4d"));
        QCOMPARE(made, temporary);
        // The limit is checked in UTF-8 bytes, not in QString characters.
        QVERIFY(made.toUtf8().size() <= 255);
    }

    // The temporary path sits in the destination's own folder. A folder destination's trailing
    // slash is dropped before its name is made hidden.
    void temporaryPath_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("temporary");
        QTest::newRow("local file") << "/home/me/Downloads/a.zip" << "/home/me/Downloads/.a.zip.tessary-t";
        QTest::newRow("phone root") << "/y.txt" << "/.y.txt.tessary-t";
        QTest::newRow("folder with a slash") << "/sdcard/tree/" << "/sdcard/.tree.tessary-t";
        QTest::newRow("space in the name") << "/sdcard/My Folder" << "/sdcard/.My Folder.tessary-t";
    }

    void temporaryPath()
    {
        QFETCH(QString, destination);
        QFETCH(QString, temporary);
        // The id "t" gives the suffix ".tessary-t" that the expected paths end with.
        QCOMPARE(::temporaryPath(destination, QStringLiteral("t")), temporary);
    }

    // Each file line is what `ls -ldb` prints, and the final marker carries find's exit status.
    // Keys are relative to the root, and the walk is complete only when the marker ends with
    // status 0 and every line is understood. Unreadable folders come from find's error text.
    void parseInventory_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("unreadable");
        QTest::addColumn<bool>("complete");
        // A complete walk ends with this marker line.
        const QString end = QStringLiteral("tessary-walk-end 0\n");
        // One line as the phone's `ls -ldb` prints a file.
        auto file = [](qint64 size, const QString &printed) {
            // The size is the fifth field and the printed path the last, with names escaped by ls
            // -b.
            return QStringLiteral("-rw-rw---- 1 u0_a1 media_rw %1 2026-01-01 10:00 %2\n").arg(size).arg(printed);
        };
        QTest::newRow("folder") << file(10, "/s/t/a.txt") + file(200000, "/s/t/sub/b\\ c.bin") + end << "" << "/s/t"
                                << QStringList{"/a.txt=10", "/sub/b c.bin=200000"} << QStringList{} << true;
        // A trailing slash on the root does not change the relative keys.
        QTest::newRow("root with a slash") << file(10, "/s/t/a.txt") + end << "" << "/s/t/"
                                           << QStringList{"/a.txt=10"} << QStringList{} << true;
        QTest::newRow("root with a space") << file(1, "/s/my\\ t/a") + end << "" << "/s/my t"
                                           << QStringList{"/a=1"} << QStringList{} << true;
        // When the root is itself a file, its key is empty.
        QTest::newRow("file root") << file(7, "/s/x.txt") + end << "" << "/s/x.txt" << QStringList{"=7"}
                                   << QStringList{} << true;
        QTest::newRow("empty folder") << end << "" << "/s/t" << QStringList{} << QStringList{} << true;
        // Carriage returns before the line feeds are stripped, so both the file line and the
        // marker are still read.
        QTest::newRow("terminal line ends") << file(10, "/s/t/a").replace("\n", "\r\n") + "tessary-walk-end 0\r\n"
                                            << "" << "/s/t" << QStringList{"/a=10"} << QStringList{} << true;
        // A status of 1 makes the walk incomplete, while the file that was read is kept and the
        // locked folder is named from the error text.
        QTest::newRow("unreadable folder")
            << file(4, "/s/t/a") + "tessary-walk-end 1\n" << "find: /s/t/Locked: Permission denied\n" << "/s/t"
            << QStringList{"/a=4"} << QStringList{"/s/t/Locked"} << false;
        // Without the marker line the output was cut off, so the walk is incomplete although a.txt
        // is kept.
        QTest::newRow("cut off before the end") << file(10, "/s/t/a") << "" << "/s/t" << QStringList{"/a=10"}
                                                << QStringList{} << false;
        QTest::newRow("find failed") << "tessary-walk-end 1\n" << "" << "/s/t" << QStringList{} << QStringList{} << false;
        // An error from adb and no output give an empty, incomplete walk.
        QTest::newRow("adb failed") << "" << "error: device offline\n" << "/s/t" << QStringList{}
                                    << QStringList{} << false;
        // A name that holds a line break and what looks like another file stays one file.
        QTest::newRow("a name with a line feed") << file(3, "/s/t/a\\n9\\ /s/t/b") + end << "" << "/s/t"
                                                 << QStringList{"/a\n9 /s/t/b=3"} << QStringList{} << true;
        // The stray line "b" is not understood, so the walk is marked incomplete; the file before
        // it is kept.
        QTest::newRow("an unescaped line is not understood") << file(3, "/s/t/a") + "b\n" + end << "" << "/s/t"
                                                             << QStringList{"/a=3"} << QStringList{} << false;
        // "/s/tree2/x" begins with the text "/s/tree" but lies outside that folder, so it is no
        // file of the root and the walk is marked incomplete.
        QTest::newRow("a sibling that starts like the root") << file(5, "/s/tree2/x") + end << "" << "/s/tree"
                                                             << QStringList{} << QStringList{} << false;
        // A folder line in the output is not a regular file, so the walk is marked incomplete.
        QTest::newRow("not a regular file") << "drwxrwx--x 2 u0_a1 media_rw 4096 2026-01-01 10:00 /s/t/d\n" + end
                                            << "" << "/s/t" << QStringList{} << QStringList{} << false;
    }

    void parseInventory()
    {
        QFETCH(QString, output);
        QFETCH(QString, error);
        QFETCH(QString, root);
        QFETCH(QStringList, files);
        QFETCH(QStringList, unreadable);
        QFETCH(bool, complete);
        // The arguments are the command's standard output, its error output, and the root the keys
        // are made relative to.
        const FileInventory inventory = ::parseInventory(output, error, root);
        QCOMPARE(filesOf(inventory), files);
        QCOMPARE(inventory.unreadable, unreadable);
        QCOMPARE(inventory.complete, complete);
    }

    // The root is put in single quotes, with each embedded quote written as '\'' and its trailing
    // slash dropped. find -H follows a linked root but no links below it, and the marker echoes
    // find's exit status.
    void inventoryCommandQuotesTheRoot()
    {
        QCOMPARE(inventoryCommand(QStringLiteral("/sdcard/it's/")),
                 QStringLiteral("find -H '/sdcard/it'\\''s' -type f -exec ls -ldb {} +; "
                                "echo \"tessary-walk-end $?\""));
        // This form walks folders only and discards the listing, so just the status after the
        // marker is left to read.
        QCOMPARE(folderWalkOnlyCommand(QStringLiteral("/sdcard/it's/")),
                 QStringLiteral("find -H '/sdcard/it'\\''s' -type d >/dev/null; echo \"tessary-walk-end $?\""));
    }

    // Sizes are byte counts ("hello" is 5 bytes), and hidden files are included. The empty folder
    // adds no entry, and the link is left out.
    void localInventory()
    {
        QTemporaryDir dir;
        makeTree(dir.path(), {"t/a.txt=hello", "t/sub/b.bin=12345678", "t/.hidden=x", "t/empty/"});
        // The link points at a.txt, yet the inventory does not list it.
        QVERIFY(QFile::link(dir.filePath("t/a.txt"), dir.filePath("t/link")));
        const FileInventory folder = ::localInventory(dir.filePath("t"));
        QCOMPARE(filesOf(folder), (QStringList{"/.hidden=1", "/a.txt=5", "/sub/b.bin=8"}));
        QVERIFY(folder.complete);
        QVERIFY(folder.unreadable.isEmpty());
        // A single file as root gives one entry with the empty key.
        const FileInventory file = ::localInventory(dir.filePath("t/sub/b.bin"));
        QCOMPARE(filesOf(file), QStringList{"=8"});
        QVERIFY(file.complete);
        const FileInventory missing = ::localInventory(dir.filePath("nothing"));
        QVERIFY(missing.files.isEmpty());
        // A root that does not exist gives an empty, incomplete inventory.
        QVERIFY(!missing.complete);
    }

    // The result is std::nullopt when every source file exists in the copy with the same size;
    // extra files in the copy do not matter. Otherwise it is the first differing path in path
    // order.
    void firstDifference_data()
    {
        QTest::addColumn<QStringList>("source");
        QTest::addColumn<QStringList>("copy");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("difference");
        QTest::newRow("whole") << QStringList{"/a=1", "/sub/b=2"} << QStringList{"/sub/b=2", "/a=1"} << true << "";
        QTest::newRow("more in the copy") << QStringList{"/a=1"} << QStringList{"/a=1", "/old=9"} << true << "";
        QTest::newRow("empty source") << QStringList{} << QStringList{} << true << "";
        QTest::newRow("a file missing") << QStringList{"/a=1", "/sub/b=2"} << QStringList{"/a=1"} << false << "/sub/b";
        QTest::newRow("a file shorter") << QStringList{"/a=1", "/b=2000"} << QStringList{"/a=1", "/b=1999"} << false << "/b";
        // Both files are missing, and "/m" sorts before "/z", so it is the path reported.
        QTest::newRow("the first in path order") << QStringList{"/z=1", "/m=1"} << QStringList{} << false << "/m";
        QTest::newRow("a file root shorter") << QStringList{"=20000000"} << QStringList{"=19000000"} << false << "";
        // A copy holding a folder where the source is a single file differs at the root, whose key
        // is empty.
        QTest::newRow("a folder instead of a file") << QStringList{"=5"} << QStringList{"/x=5"} << false << "";
    }

    void firstDifference()
    {
        QFETCH(QStringList, source);
        QFETCH(QStringList, copy);
        QFETCH(bool, whole);
        QFETCH(QString, difference);
        // A whole copy gives std::nullopt, and any other case gives the difference's key.
        const std::optional<QString> found = ::firstDifference(inventoryOf(source), inventoryOf(copy));
        QCOMPARE(found, whole ? std::nullopt : std::optional<QString>(difference));
    }

    // The phone's settle command and the local settle follow one rule; both are run on the
    // same cases ("tmp" is the finished copy, "dest" its destination). Only a copy the user
    // answered Replace for takes the place of what has its name; any other reports the name
    // taken and touches nothing.
    void settleOnThePhoneShell_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("outcome"); // "settled", "taken" or "failed"
        // Settling onto a free name behaves the same whatever the answer, so each of these rows is
        // added once for each answer.
        for (const bool replace : {true, false}) {
            const char *answer = replace ? "replace: " : "no replace: ";
            // addRow formats its name like printf, which gives the name its answer prefix.
            QTest::addRow("%sfile onto nothing", answer) << QStringList{"tmp=new"} << replace << QStringList{"dest=new"} << "settled";
            QTest::addRow("%sfolder onto nothing", answer)
                << QStringList{"tmp/a=1", "tmp/sub/b=2"} << replace
                << QStringList{"dest/", "dest/a=1", "dest/sub/", "dest/sub/b=2"} << "settled";
        }
        QTest::newRow("replace: file over a file") << QStringList{"tmp=new", "dest=old"} << true << QStringList{"dest=new"} << "settled";
        // A merge moves each file of the copy over the file of the same name. Files only the
        // destination has, such as keep and sub/c, stay, hidden ones take part, and the temporary
        // folder is gone afterwards.
        QTest::newRow("replace: folder merged file by file")
            << QStringList{"tmp/a=new", "tmp/.h=hidden", "tmp/sub/b=new", "dest/a=old", "dest/keep=k", "dest/sub/c=c"} << true
            << QStringList{"dest/", "dest/.h=hidden", "dest/a=new", "dest/keep=k", "dest/sub/", "dest/sub/b=new", "dest/sub/c=c"}
            << "settled";
        // A file copy never lands inside a folder of the same name: the step fails and both items
        // stay as they were.
        QTest::newRow("replace: file never goes into a folder")
            << QStringList{"tmp=new", "dest/x=old"} << true << QStringList{"dest/", "dest/x=old", "tmp=new"} << "failed";
        QTest::newRow("replace: folder never replaces a file")
            << QStringList{"tmp/a=1", "dest=old"} << true << QStringList{"dest=old", "tmp/", "tmp/a=1"} << "failed";
        // The merge fails when one of its files meets a folder of that name, and the tree shows
        // both sides untouched.
        QTest::newRow("replace: a file where the destination has a folder")
            << QStringList{"tmp/a=new", "dest/a/x=old"} << true
            << QStringList{"dest/", "dest/a/", "dest/a/x=old", "tmp/", "tmp/a=new"} << "failed";
        // Without Replace, any item already holding the name makes the step report it taken, and
        // nothing moves.
        QTest::newRow("no replace: file onto a file")
            << QStringList{"tmp=new", "dest=old"} << false << QStringList{"dest=old", "tmp=new"} << "taken";
        QTest::newRow("no replace: folder onto a folder")
            << QStringList{"tmp/a=new", "dest/a=old"} << false << QStringList{"dest/", "dest/a=old", "tmp/", "tmp/a=new"} << "taken";
        QTest::newRow("no replace: file onto a folder")
            << QStringList{"tmp=new", "dest/x=old"} << false << QStringList{"dest/", "dest/x=old", "tmp=new"} << "taken";
        QTest::newRow("no replace: folder onto a file")
            << QStringList{"tmp/a=1", "dest=old"} << false << QStringList{"dest=old", "tmp/", "tmp/a=1"} << "taken";
    }

    // Turns an outcome into the text the tables use. The failed case leaves the switch, so every
    // kind ends with a string.
    static QString outcomeName(const SettleOutcome &outcome)
    {
        switch (outcome.kind) {
        case SettleOutcome::Kind::settled:
            return QStringLiteral("settled");
        case SettleOutcome::Kind::nameTaken:
            return QStringLiteral("taken");
        case SettleOutcome::Kind::failed:
            break;
        }
        return QStringLiteral("failed");
    }

    // Runs `command` in the phone's userland: mksh with toybox's applets.
    static QString runPhoneShell(const QString &command)
    {
        QTemporaryDir bin;
        // toybox picks its applet from the name it is called by, which is why one binary serves
        // every link.
        for (const char *applet : {"mv", "rmdir", "mkdir", "rm", "find", "ls", "wc"})
            QFile::link(QStringLiteral("/usr/bin/toybox"), bin.filePath(QString::fromLatin1(applet)));
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), bin.path() + QStringLiteral(":/usr/bin:/bin"));
        shell.setProcessEnvironment(env);
        shell.start(QStringLiteral("/usr/bin/mksh"), {QStringLiteral("-c"), command});
        shell.waitForFinished(30000);
        return QString::fromUtf8(shell.readAllStandardOutput());
    }

    static bool hasPhoneShell()
    {
        // Both programs must exist; each test that uses the shell is skipped otherwise.
        return QFileInfo::exists(QStringLiteral("/usr/bin/mksh")) && QFileInfo::exists(QStringLiteral("/usr/bin/toybox"));
    }

    void settleOnThePhoneShell()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, replace);
        QFETCH(QStringList, after);
        QFETCH(QString, outcome);
        if (!hasPhoneShell())
            QSKIP("the phone's shell (mksh) and toybox are not installed");
        QTemporaryDir dir;
        makeTree(dir.path(), before);
        // A step holds the temporary path, the destination, whether the copy is a folder, and
        // whether the user answered Replace; the folder flag is read from the tree just made.
        const QList<SettleStep> steps{{dir.filePath(QStringLiteral("tmp")), dir.filePath(QStringLiteral("dest")),
                                       QFileInfo(dir.filePath(QStringLiteral("tmp"))).isDir(), replace}};
        // The marker given to settleCommand is the one settleOutcomes looks for in the end lines.
        const QString output = runPhoneShell(settleCommand(steps, QStringLiteral("end-1")));
        // One step was run, so exactly one outcome is expected.
        const QList<SettleOutcome> outcomes = settleOutcomes(output, 1, QStringLiteral("end-1"));
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(outcomeName(outcomes.first()), outcome);
        // A failed step says why (the phone's mv or the script's own message).
        if (outcome == QLatin1String("failed"))
            QVERIFY2(outcomes.first().message.contains(QLatin1String("mv: ")), qPrintable(outcomes.first().message));
        QCOMPARE(treeOf(dir.path()), after);
    }

    // One shell run settles several copies in order; a step that fails says why and leaves
    // the others to succeed.
    void settleOfSeveralCopiesInOneRun()
    {
        if (!hasPhoneShell())
            QSKIP("the phone's shell (mksh) and toybox are not installed");
        QTemporaryDir dir;
        // blocked is a folder holding a file, so moving the file t2 onto it must fail.
        makeTree(dir.path(), {"t1=one", "t2=two", "blocked/inside=old", "t3=three"});
        const QList<SettleStep> steps{
            {dir.filePath("t1"), dir.filePath("one"), false, true},
            {dir.filePath("t2"), dir.filePath("blocked"), false, true},
            {dir.filePath("t3"), dir.filePath("three"), false, true},
        };
        const QString output = runPhoneShell(settleCommand(steps, QStringLiteral("end-7f3a")));
        const QList<SettleOutcome> outcomes = settleOutcomes(output, steps.size(), QStringLiteral("end-7f3a"));
        QCOMPARE(outcomes.size(), 3);
        // The first step settles before the failing one runs.
        QCOMPARE(outcomes.at(0), SettleOutcome::settled());
        QCOMPARE(outcomes.at(1).kind, SettleOutcome::Kind::failed);
        // The failing step reports mv's complaint that the destination is a directory.
        QVERIFY2(outcomes.at(1).message.contains(QLatin1String("Is a directory")), qPrintable(outcomes.at(1).message));
        // The step after the failure still runs and settles.
        QCOMPARE(outcomes.at(2), SettleOutcome::settled());
        // t2 stays under its temporary name, while one and three took their places.
        QCOMPARE(treeOf(dir.path()),
                 (QStringList{"blocked/", "blocked/inside=old", "one=one", "t2=two", "three=three"}));
    }

    // Copies with long names settle over several runs, each command short enough for adb
    // of any phone; every step of every run settles.
    void settleOfManyCopiesSplitIntoRuns()
    {
        if (!hasPhoneShell())
            QSKIP("the phone's shell (mksh) and toybox are not installed");
        QTemporaryDir dir;
        QList<SettleStep> steps;
        QStringList entries;
        QStringList expected;
        for (int i = 0; i < 40; ++i) {
            // The number is zero-padded to three digits, which keeps each name long and the same
            // length.
            const QString name = QStringLiteral("IMG_20261211_%1_HDR_portrait_from_the_trip_to_the_coast.jpg").arg(i, 3, 10, QLatin1Char('0'));
            // Each temporary name is written out in the hidden-name form with a padded id, and the
            // file's content is the index.
            entries << QStringLiteral(".%1.tessary-0000%2=%3").arg(name).arg(i, 4, 10, QLatin1Char('0')).arg(i);
            expected << QStringLiteral("%1=%2").arg(name).arg(i);
            // The path is the entry's text up to its '=', and the step leaves its Replace field at
            // its default.
            steps << SettleStep{dir.filePath(entries.last().section(QLatin1Char('='), 0, 0)), dir.filePath(name), false};
        }
        makeTree(dir.path(), entries);
        // An empty list needs no runs, and a single step fits in one.
        QCOMPARE(settleStepsPerRun({}), 0);
        QCOMPARE(settleStepsPerRun(steps.first(1)), 1);

        QList<SettleOutcome> outcomes;
        int runs = 0;
        // Each run takes as many steps as settleStepsPerRun allows from the front, until none are
        // left.
        for (QList<SettleStep> left = steps; !left.isEmpty(); ++runs) {
            const QList<SettleStep> run = left.first(settleStepsPerRun(left));
            left.remove(0, run.size());
            // Every run gets its own marker, so the end lines of one run are never read as
            // another's.
            const QString marker = newSettleMarker();
            const QString command = settleCommand(run, marker);
            // Each command stays within 4000 bytes of UTF-8; the message shows the actual size
            // when it does not.
            QVERIFY2(command.toUtf8().size() <= 4000, qPrintable(QString::number(command.toUtf8().size())));
            outcomes << settleOutcomes(runPhoneShell(command), run.size(), marker);
        }
        // Forty long names cannot fit in one run, so more than one run is needed.
        QVERIFY(runs > 1);
        QCOMPARE(outcomes, QList<SettleOutcome>(steps.size(), SettleOutcome::settled()));
        expected.sort();
        QCOMPARE(treeOf(dir.path()), expected);

        // A single step longer than any run is still taken, alone.
        const SettleStep huge{dir.filePath(QString(3000, QLatin1Char('t'))), dir.filePath(QString(3000, QLatin1Char('d'))), false};
        // A step of over 6000 bytes cannot fit in any run, yet it still forms a run of one rather
        // than none.
        QCOMPARE(settleStepsPerRun({huge, steps.first()}), 1);
    }

    // A move from the phone removes the files it copied and the folders they leave empty;
    // what appeared meanwhile stays and is counted, whatever its name holds.
    void moveRemovalKeepsWhatAppearedMeanwhile()
    {
        // Listed files are removed, and then the folders left empty are removed. itemsLeft reads
        // the count of items left from the last command's output: here src/new and the file whose
        // name holds a line feed, which counts once.
        if (!hasPhoneShell())
            QSKIP("the phone's shell (mksh) and toybox are not installed");
        QTemporaryDir dir;
        makeTree(dir.path(), {"src/a=1", "src/sub/b=2", "src/sub/deep/c=3", "src/empty/x=4", "src/new=5",
                              "src/sub/new\nline=6"});
        const QString root = dir.filePath(QStringLiteral("src"));
        QStringList commands = removeFilesCommands(root, {"/a", "/sub/b", "/sub/deep/c", "/empty/x"});
        // Four short paths fit in a single command.
        QCOMPARE(commands.size(), 1);
        for (const QString &command : std::as_const(commands))
            runPhoneShell(command);
        QCOMPARE(itemsLeft(runPhoneShell(removeEmptyFoldersCommand(root))), std::optional<qint64>(2));
        // sub/deep and empty lost their only files and are gone; sub stays because the new file is
        // in it.
        QCOMPARE(treeOf(dir.path()), (QStringList{"src/", "src/new=5", "src/sub/", "src/sub/new\nline=6"}));

        // With nothing new, the folder goes too.
        makeTree(dir.path(), {"all/a=1", "all/sub/b=2"});
        const QString all = dir.filePath(QStringLiteral("all"));
        for (const QString &command : removeFilesCommands(all, {"/a", "/sub/b"}))
            runPhoneShell(command);
        // Nothing new appeared, so the count is 0 and the root folder itself is removed.
        QCOMPARE(itemsLeft(runPhoneShell(removeEmptyFoldersCommand(all))), std::optional<qint64>(0));
        QVERIFY(!QFileInfo::exists(all));

        // Many files make several commands, each within what adb of any phone accepts.
        QStringList many;
        // 200 long names cannot fit in one command, so they are split.
        for (int i = 0; i < 200; ++i)
            many << QStringLiteral("/IMG_20261211_%1_from_the_trip_to_the_coast.jpg").arg(i);
        commands = removeFilesCommands(root, many);
        QVERIFY(commands.size() > 1);
        for (const QString &command : std::as_const(commands))
            QVERIFY(command.toUtf8().size() <= 4000);
        // Every name appears exactly once across all the commands, so none is lost or repeated by
        // the split.
        QCOMPARE(commands.join(QLatin1Char(' ')).count(QStringLiteral("_from_the_trip")), 200);
    }

    // The local settle is run on the same table as the phone shell, so both must agree case by
    // case.
    void settleOnThisComputer_data() { settleOnThePhoneShell_data(); }

    void settleOnThisComputer()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, replace);
        QFETCH(QStringList, after);
        QFETCH(QString, outcome);
        QTemporaryDir dir;
        makeTree(dir.path(), before);
        // Only the paths and the answer are passed; the local settle looks at what is on disk
        // itself.
        const SettleOutcome settled =
            settleLocal(dir.filePath(QStringLiteral("tmp")), dir.filePath(QStringLiteral("dest")), replace);
        QCOMPARE(outcomeName(settled), outcome);
        QCOMPARE(treeOf(dir.path()), after);
    }

    // A folder push that created nothing leaves no temporary folder. Its settle still succeeds and
    // leaves an empty folder at the destination.
    void settleOfAFolderPushThatCreatedNothing()
    {
        if (!hasPhoneShell())
            QSKIP("the phone's shell (mksh) and toybox are not installed");
        QTemporaryDir dir;
        const QList<SettleStep> steps{{dir.filePath(QStringLiteral("tmp")), dir.filePath(QStringLiteral("dest")), true}};
        const QString output = runPhoneShell(settleCommand(steps, QStringLiteral("end")));
        QCOMPARE(settleOutcomes(output, 1, QStringLiteral("end")), QList<SettleOutcome>{SettleOutcome::settled()});
        QCOMPARE(treeOf(dir.path()), QStringList{"dest/"});
    }

    // What each step printed before its end line is its failure; a step whose line never
    // came (the output was cut off) failed as well.
    void settleOutcomesReadTheEndLines_data()
    {
        // Each row lists the outcome of every step expected. "end 0" settles a step and "end
        // taken" reports its name taken. Text printed before a failing end line becomes that
        // step's message, and a step whose end line never came fails with whatever text is left.
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("outcomes"); // "ok" for a success, "taken", else the printed text
        QTest::newRow("success") << "end 0\n" << 1 << QStringList{"ok"};
        QTest::newRow("name taken") << "end taken\nend 0\n" << 2 << QStringList{"taken", "ok"};
        QTest::newRow("terminal line ends") << "end 0\r\nend 0\r\n" << 2 << QStringList{"ok", "ok"};
        // The text before "end 1" is the message, without its line break.
        QTest::newRow("failure with its message")
            << "mv: a: Permission denied\nend 1\nend 0\n" << 2 << QStringList{"mv: a: Permission denied", "ok"};
        // Three steps were expected: the second has only "mv: b" with no end line, and the third
        // failed with nothing printed.
        QTest::newRow("cut off") << "end 0\nmv: b" << 3 << QStringList{"ok", "mv: b", ""};
        QTest::newRow("nothing at all") << "" << 1 << QStringList{""};
        // "end 01" is read as an end line with a status other than 0, so the step fails with an
        // empty message.
        QTest::newRow("a larger status") << "end 01\n" << 1 << QStringList{""};
        // "end 0x" is no end line, and the "end 0" after it settles the step.
        QTest::newRow("not a status") << "end 0x\nend 0\n" << 1 << QStringList{"ok"};
        // No end line with this marker came, so the whole output, line break included, is the
        // step's failure.
        QTest::newRow("another marker") << "other 0\n" << 1 << QStringList{"other 0\n"};
    }

    void settleOutcomesReadTheEndLines()
    {
        QFETCH(QString, output);
        QFETCH(int, count);
        QFETCH(QStringList, outcomes);
        QList<SettleOutcome> expected;
        for (const QString &outcome : outcomes) {
            // Table text maps to outcomes: "ok" to settled, "taken" to nameTaken, and anything
            // else to failed with that text.
            expected << (outcome == QLatin1String("ok")      ? SettleOutcome::settled()
                         : outcome == QLatin1String("taken") ? SettleOutcome::nameTaken()
                                                             : SettleOutcome::failed(outcome));
        }
        QCOMPARE(settleOutcomes(output, count, QStringLiteral("end")), expected);
    }

    // tmp holds a link to the kept folder. Discarding tmp removes the link and tmp itself, while
    // kept and its file stay.
    void discardLocalRemovesLinksNotTheirTargets()
    {
        QTemporaryDir dir;
        makeTree(dir.path(), {"kept/a=1", "tmp/b=2"});
        QVERIFY(QFile::link(dir.filePath("kept"), dir.filePath("tmp/link")));
        discardLocal(dir.filePath("tmp"));
        QCOMPARE(treeOf(dir.path()), (QStringList{"kept/", "kept/a=1"}));
    }

    // Selected paths come back in the pane's row order. Paths with no row follow in name order
    // that compares numbers by value, so "x2" comes before "x10". An empty selection gives an
    // empty list.
    void inRowOrder_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("ordered");
        QTest::newRow("the pane's order") << QStringList{"/p/a", "/p/b", "/p/c"}
                                          << QStringList{"/p/c", "/p/x", "/p/a", "/p/b"}
                                          << QStringList{"/p/c", "/p/a", "/p/b"};
        QTest::newRow("no row: name order after the rows")
            << QStringList{"/p/x10", "/p/a", "/p/x2"} << QStringList{"/p/a"} << QStringList{"/p/a", "/p/x2", "/p/x10"};
        QTest::newRow("nothing selected") << QStringList{} << QStringList{"/p/a"} << QStringList{};
    }

    void inRowOrder()
    {
        QFETCH(QStringList, selection);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, ordered);
        // This overload takes the selection as a set, so only the rows give the order.
        QCOMPARE(::inRowOrder(QSet<QString>(selection.begin(), selection.end()), rowsOf(rows)), ordered);
    }

    // In the list overload, paths with rows come first in row order, and the rest keep the order
    // they were given ("/q/z" before "/q/y") instead of being sorted by name.
    void inRowOrderOfAList()
    {
        // Paths that are no row keep their given order.
        QCOMPARE(::inRowOrder(QStringList{"/q/z", "/p/b", "/q/y", "/p/c"}, rowsOf({"/p/c", "/p/b"})),
                 (QStringList{"/p/c", "/p/b", "/q/z", "/q/y"}));
    }
};

// The test runs without a GUI; the class is declared in this source, so its moc output is included
// below it.
QTEST_GUILESS_MAIN(TransferUnitsTest)
#include "tst_transferunits.moc"
