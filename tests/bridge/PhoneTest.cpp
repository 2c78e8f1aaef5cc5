/*
 * Runs the ADB bridge's file, storage, information, screenshot and install operations against
 * emulated phones that PhoneFixture starts, and checks the results against the host folders that
 * hold each phone's storage. initTestCase must run first. It skips the whole class when the
 * fixture cannot run here, points ADB::shared() at the fixture's adb, and adds the case-sensitive
 * phone whose serial, m_serial, every test uses. Files are written or checked directly through
 * host(), which maps a phone path to its host path, so what the commands report can be compared
 * with what is really on disk. Some tests add a phone with other options and stop it again, and
 * cleanupTestCase drops the fixture.
 */
#include "PhoneTest.h"

#include "Await.h"
#include "PhoneFixture.h"
#include "bridge/ADB.h"
#include "common/NameOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Root of internal shared storage on each phone the fixture adds. Test paths are built on it, and
// storageVolumes expects it as the first volume's path.
const QString home = QStringLiteral("/storage/emulated/0");

// Creates the parent folders first, so a deep path such as Tree/2024/May/... takes one call.
// Returns true only when the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Keeps the names in the order given, so a listing's whole order can be compared in one check.
QStringList names(const QList<FileEntry> &entries)
{
    QStringList result;
    for (const FileEntry &entry : entries)
        result << entry.name;
    return result;
}

// Holds quotes, shell characters, a glob star, a leading dash, non-ASCII text and a 200-character
// name. The file for name i gets 13 + i bytes, so each entry's size identifies which name it
// belongs to.
const QStringList awkwardNames{
    QStringLiteral("it's a test file é.txt"), QStringLiteral("$HOME"), QStringLiteral("semi;colon"),
    QStringLiteral("*"), QStringLiteral("-leading dash"), QStringLiteral("back`tick` \"quoted\""),
    QString(200, QLatin1Char('n'))};

}

PhoneTest::PhoneTest() = default;
PhoneTest::~PhoneTest() = default;

// Maps a phone path on the phone m_serial to the host file behind it, through the fixture.
QString PhoneTest::host(const QString &phonePath) const
{
    return m_phones->hostPath(m_serial, phonePath);
}

void PhoneTest::initTestCase()
{
    QString reason;
    // When the fixture is unsupported, the whole class is skipped rather than failed, and the
    // reason is shown.
    if (!PhoneFixture::isSupported(&reason))
        QSKIP(qPrintable(QStringLiteral("emulated phones cannot run here: ") + reason));
    m_phones = std::make_unique<PhoneFixture>();
    QVERIFY2(m_phones->start(), qPrintable(m_phones->errorString()));
    // From here on, every ADB::shared() call runs the fixture's adb.
    ADB::shared().setCandidatesForTesting({m_phones->adbPath()});
    PhoneOptions options;
    // The phone refuses the Secret folder, which gives refusedListing its permission failure. The
    // host side still holds a file inside it.
    options.denyPaths = {home + QStringLiteral("/Secret")};
    // The awkward names hold characters a phone's shared storage refuses (* and "): here the
    // storage takes them, so that the commands meet them.
    options.caseSensitive = true;
    // An empty serial means the phone could not be added, and the fixture's error string says why.
    m_serial = m_phones->addPhone(options);
    QVERIFY2(!m_serial.isEmpty(), qPrintable(m_phones->errorString()));
    QVERIFY(QDir().mkpath(host(home + QStringLiteral("/Secret"))));
    QVERIFY(writeFile(host(home + QStringLiteral("/Secret/hidden.txt")), "x"));
}

void PhoneTest::listsAwkwardNamesExactly()
{
    const QString folder = home + QStringLiteral("/Names");
    // Gives sizes 13 to 19 bytes, one for each awkward name.
    for (int i = 0; i < awkwardNames.size(); ++i)
        QVERIFY(writeFile(host(folder + QLatin1Char('/') + awkwardNames.at(i)), QByteArray(13 + i, 'x')));
    QVERIFY(QDir().mkpath(host(folder + QStringLiteral("/it's a folder"))));
    QVERIFY(writeFile(host(folder + QStringLiteral("/.hidden")), "h"));

    const QList<FileEntry> entries = await(ADB::shared().list(m_serial, folder, false));
    // Expects the seven awkward files plus the folder. The .hidden file is left out when hidden
    // entries are not asked for.
    QCOMPARE(entries.size(), awkwardNames.size() + 1);
    // The folder is listed first, before every file.
    QCOMPARE(entries.first().name, QStringLiteral("it's a folder"));
    QVERIFY(entries.first().isDirectory);
    for (int i = 0; i < awkwardNames.size(); ++i) {
        const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                        [&](const FileEntry &e) { return e.name == awkwardNames.at(i); });
        QVERIFY2(found != entries.cend(), qPrintable(awkwardNames.at(i)));
        QCOMPARE(found->size, qint64(13 + i));
        QCOMPARE(found->path, folder + QLatin1Char('/') + awkwardNames.at(i));
        QVERIFY(!found->isDirectory);
        // Expects the modified time as a date and time to the minute, e.g. 2024-05-01 13:07.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$")).match(found->modified).hasMatch());
    }
    // Passes a trailing slash and asks for hidden entries. The listing must gain exactly .hidden
    // and nothing else.
    const QList<FileEntry> withHidden = await(ADB::shared().list(m_serial, folder + QLatin1Char('/'), true));
    QVERIFY(names(withHidden).contains(QStringLiteral(".hidden")));
    QCOMPARE(withHidden.size(), entries.size() + 1);
}

void PhoneTest::createRenameDelete_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : awkwardNames)
        QTest::newRow(qPrintable(name.left(30))) << name;
}

void PhoneTest::createRenameDelete()
{
    QFETCH(QString, name);
    ADB &adb = ADB::shared();
    const QString base = home + QStringLiteral("/Ops");
    const QString folder = base + QLatin1Char('/') + name;
    // Making a deep path also creates the missing parent. The second call, on a folder that
    // already exists, must not fail.
    await(adb.makeDirectory(m_serial, folder + QStringLiteral("/inner")));
    await(adb.makeDirectory(m_serial, folder)); // already there: still fine
    QVERIFY(QFileInfo(host(folder + QStringLiteral("/inner"))).isDir());
    QVERIFY(writeFile(host(folder + QStringLiteral("/inner/f.txt")), "content"));
    QVERIFY(await(adb.existingNames(m_serial, base)).contains(name));

    // Within the folder.
    const QString renamed = base + QStringLiteral("/renamed ") + name.left(100);
    await(adb.rename(m_serial, folder, renamed));
    QSet<QString> present = await(adb.existingNames(m_serial, base));
    QVERIFY(!present.contains(name));
    QVERIFY(present.contains(QStringLiteral("renamed ") + name.left(100)));

    // To another folder.
    await(adb.makeDirectory(m_serial, home + QStringLiteral("/Elsewhere")));
    const QString moved = home + QStringLiteral("/Elsewhere/") + name;
    // The rename moves the whole tree, inner/f.txt included, into Elsewhere.
    await(adb.rename(m_serial, renamed, moved));
    QVERIFY(QFileInfo(host(moved + QStringLiteral("/inner/f.txt"))).isFile());
    QVERIFY(!QFileInfo::exists(host(renamed)));

    // A file, then the non-empty folder.
    const QString file = base + QLatin1Char('/') + name + QStringLiteral(".txt");
    QVERIFY(writeFile(host(file), "x"));
    // Deletes a single file first, then a non-empty folder. The parent folder Elsewhere must
    // survive both deletions.
    await(adb.deletePaths(m_serial, {file}));
    QVERIFY(!QFileInfo::exists(host(file)));
    await(adb.deletePaths(m_serial, {moved}));
    QVERIFY(!QFileInfo::exists(host(moved)));
    QVERIFY(QFileInfo(host(home + QStringLiteral("/Elsewhere"))).isDir());
}

void PhoneTest::deleteRemovesSeveralPathsAtOnce()
{
    const QString base = home + QStringLiteral("/Many");
    QVERIFY(writeFile(host(base + QStringLiteral("/one it's")), "1"));
    QVERIFY(writeFile(host(base + QStringLiteral("/two/deep/file")), "2"));
    QVERIFY(writeFile(host(base + QStringLiteral("/keep")), "3"));
    // The path that was never there is in the same list. It must not stop the other deletions, and
    // it must not make the call fail.
    await(ADB::shared().deletePaths(m_serial, {base + QStringLiteral("/one it's"), base + QStringLiteral("/two"),
                                               base + QStringLiteral("/never there")}));
    QCOMPARE(await(ADB::shared().existingNames(m_serial, base)), QSet<QString>{QStringLiteral("keep")});

    // A rename whose source is missing fails with the phone's words.
    const QString failure = failureOf(ADB::shared().rename(m_serial, base + QStringLiteral("/nope"),
                                                           base + QStringLiteral("/other")));
    QVERIFY2(failure.contains(QStringLiteral("mv:")), qPrintable(failure));
}

void PhoneTest::existingNamesOfMissingFolder()
{
    // Asking for the names in a missing folder gives an empty set, not a failure.
    QCOMPARE(await(ADB::shared().existingNames(m_serial, home + QStringLiteral("/No Such Folder"))), QSet<QString>());
}

void PhoneTest::refusedListing()
{
    const QString secret = home + QStringLiteral("/Secret");
    // The failure message must match exactly: fixed wording with the refused path appended.
    QCOMPARE(failureOf(ADB::shared().list(m_serial, secret, true)), QStringLiteral("Permission denied for ") + secret);
}

void PhoneTest::missingFolder()
{
    const QString missing = home + QStringLiteral("/Gone it's");
    // A missing folder must fail, while an existing empty folder lists with no entries. The two
    // cases must stay apart.
    QCOMPARE(failureOf(ADB::shared().list(m_serial, missing, false)), QStringLiteral("Folder not found: ") + missing);
    QVERIFY(QDir().mkpath(host(home + QStringLiteral("/Empty"))));
    QCOMPARE(await(ADB::shared().list(m_serial, home + QStringLiteral("/Empty"), false)).size(), 0);
}

void PhoneTest::allFilesSkipsHiddenAndLinkCycles()
{
    const QString root = home + QStringLiteral("/Tree");
    QVERIFY(writeFile(host(root + QStringLiteral("/a.jpg")), "a"));
    QVERIFY(writeFile(host(root + QStringLiteral("/2024/b.jpg")), "bb"));
    QVERIFY(writeFile(host(root + QStringLiteral("/2024/May/c it's.jpg")), "ccc"));
    QVERIFY(writeFile(host(root + QStringLiteral("/.thumbnails/t.jpg")), "t"));
    QVERIFY(writeFile(host(root + QStringLiteral("/.nomedia")), ""));
    // A link from deep inside back up to the tree's root.
    QVERIFY(QFile::link(QStringLiteral("../.."), host(root + QStringLiteral("/2024/May/up"))));
    QVERIFY(QFile::link(QStringLiteral("2024"), host(root + QStringLiteral("/again"))));

    const QList<FileEntry> files = await(ADB::shared().allFiles(m_serial, root));
    QStringList realNames;
    for (const FileEntry &file : files) {
        QVERIFY(!file.isDirectory);
        realNames << file.name;
    }
    realNames.sort();
    QCOMPARE(realNames, (QStringList{"a.jpg", "b.jpg", "c it's.jpg"}));
}

void PhoneTest::remoteSizeAndKind()
{
    const QString folder = home + QStringLiteral("/Sized it's");
    QVERIFY(writeFile(host(folder + QStringLiteral("/f.bin")), QByteArray(5000, 'x')));
    // With false, the size is the file's own 5000 bytes. With true on the folder, it is at least
    // the 5000 bytes inside it. A missing path gives 0 rather than a failure.
    QCOMPARE(await(ADB::shared().remoteSize(m_serial, folder + QStringLiteral("/f.bin"), false)), qint64(5000));
    QVERIFY(await(ADB::shared().remoteSize(m_serial, folder, true)) >= 5000);
    QCOMPARE(await(ADB::shared().remoteSize(m_serial, folder + QStringLiteral("/nope"), false)), qint64(0));
    QVERIFY(await(ADB::shared().remoteIsDirectory(m_serial, folder)));
    QVERIFY(!await(ADB::shared().remoteIsDirectory(m_serial, folder + QStringLiteral("/f.bin"))));
    QVERIFY(!await(ADB::shared().remoteIsDirectory(m_serial, folder + QStringLiteral("/nope"))));
}

void PhoneTest::storageVolumes_data()
{
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QStringList>("names");
    // One card is named "SD card". Two or more cards are numbered "SD card / USB n", starting from
    // 1.
    QTest::newRow("internal only") << QStringList() << QStringList{"Internal storage"};
    QTest::newRow("one card") << QStringList{"1A2B-3C4D"} << QStringList{"Internal storage", "SD card"};
    QTest::newRow("two cards") << QStringList{"1A2B-3C4D", "5E6F-7A8B"}
                               << QStringList{"Internal storage", "SD card / USB 1", "SD card / USB 2"};
}

void PhoneTest::storageVolumes()
{
    QFETCH(QStringList, cards);
    QFETCH(QStringList, names);
    // The default phone has no cards. Rows with cards get a new phone, which is stopped at the end
    // of the test.
    QString serial = m_serial;
    if (!cards.isEmpty()) {
        PhoneOptions options;
        options.cards = cards;
        serial = m_phones->addPhone(options);
        QVERIFY2(!serial.isEmpty(), qPrintable(m_phones->errorString()));
    }
    const QList<StorageVolume> volumes = await(ADB::shared().storageVolumes(serial));
    QStringList gotNames;
    for (const StorageVolume &volume : volumes) {
        gotNames << volume.name;
        QVERIFY2(volume.total > 0, qPrintable(volume.path));
        QVERIFY(volume.free >= 0 && volume.free <= volume.total);
    }
    QCOMPARE(gotNames, names);
    // Internal storage comes first, at home. Each card follows in the given order, at /storage/
    // plus its id.
    QCOMPARE(volumes.first().path, home);
    QVERIFY(volumes.first().isInternal);
    for (int i = 0; i < cards.size(); ++i) {
        QCOMPARE(volumes.at(i + 1).path, QStringLiteral("/storage/") + cards.at(i));
        QVERIFY(!volumes.at(i + 1).isInternal);
    }
    if (serial != m_serial)
        m_phones->stopPhone(serial);
}

void PhoneTest::phoneInfo()
{
    const PhoneInfo info = await(ADB::shared().phoneInfo(m_serial));
    QCOMPARE(info.manufacturer, QStringLiteral("Emu"));
    QCOMPARE(info.model, QStringLiteral("EmuPhone 1"));
    QCOMPARE(info.androidVersion, QStringLiteral("14"));
    QCOMPARE(info.batteryLevel, std::optional<int>(85));
    QVERIFY(info.charging);
    QVERIFY(info.temperatureC);
    // Compared with a small tolerance, since the temperature is a double.
    QVERIFY(qAbs(*info.temperatureC - 29.1) < 1e-9);
    QCOMPARE(info.serial, m_serial);
}

void PhoneTest::screenshot()
{
    const QByteArray png = await(ADB::shared().screenshot(m_serial));
    // The captured bytes must begin with the eight-byte PNG signature.
    QVERIFY(png.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)));

    PhoneOptions options;
    // A locked phone makes screenshot fail with exactly the message below.
    options.locked = true;
    const QString locked = m_phones->addPhone(options);
    QVERIFY2(!locked.isEmpty(), qPrintable(m_phones->errorString()));
    QCOMPARE(failureOf(ADB::shared().screenshot(locked)), QStringLiteral("Could not capture the screen (is it locked?)."));
    m_phones->stopPhone(locked);
}

void PhoneTest::install_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("failure");
    // An empty failure text means the install must succeed. Otherwise the failure message must end
    // with the given text.
    QTest::newRow("package") << QByteArray("PK\x03\x04", 4) + QByteArray(100000, 'a') << QString();
    QTest::newRow("not a package") << QByteArray("not a package\n")
                                   << "Failure [INSTALL_PARSE_FAILED_NOT_APK: not a zip]";
}

void PhoneTest::install()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, failure);
    QTemporaryDir dir;
    // The apostrophe and the space in the file name check that the host path reaches adb as one
    // whole argument.
    const QString apk = dir.filePath(QStringLiteral("My App's.apk"));
    QVERIFY(writeFile(apk, contents));
    if (failure.isEmpty()) {
        QVERIFY(await(ADB::shared().install(m_serial, apk)).contains(QStringLiteral("Success")));
    } else {
        const QString message = failureOf(ADB::shared().install(m_serial, apk));
        QVERIFY2(message.endsWith(failure), qPrintable(message));
    }
}

void PhoneTest::largeFolderListsWhole()
{
    const QString folder = home + QStringLiteral("/Large");
    QVERIFY(QDir().mkpath(host(folder)));
    QStringList expected;
    // Files are created in reverse, 19999 down to 0, so the order of creation cannot pass for the
    // sorted order.
    for (int i = 0; i < 20000; ++i) {
        const QString name = QStringLiteral("file %1.txt").arg(19999 - i);
        QFile file(host(folder + QLatin1Char('/') + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        expected << name;
    }
    // nameLess puts file 9.txt before file 10.txt, so file 0.txt comes first and file 10.txt sits
    // at index 10. A plain string sort would put file 10.txt at index 2 instead.
    std::stable_sort(expected.begin(), expected.end(), nameLess);
    const QList<FileEntry> entries = await(ADB::shared().list(m_serial, folder, false));
    // All 20000 entries must arrive, in exactly nameLess order.
    QCOMPARE(entries.size(), 20000);
    QCOMPARE(names(entries), expected);
    QCOMPARE(entries.first().name, QStringLiteral("file 0.txt"));
    QCOMPARE(entries.at(10).name, QStringLiteral("file 10.txt"));
}

void PhoneTest::cleanupTestCase()
{
    m_phones.reset();
}
