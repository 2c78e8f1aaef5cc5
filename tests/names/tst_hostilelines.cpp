// What a hostile or broken phone may print where a name belongs: "..", ".", names holding "/"
// or NUL, paths that climb out of their folder. Every parser of the phone's output leaves such
// a name out (or refuses the whole walk), and every destination built from one is refused.
#include "bridge/FileInventory.h"
#include "bridge/FolderWalk.h"
#include "bridge/ListedName.h"
#include "bridge/Listing.h"
#include "bridge/ListingReader.h"
#include "bridge/StorageLayout.h"
#include "common/PathInside.h"
#include "model/transfer/DestinationCheck.h"
#include "model/transfer/TransferPaths.h"

#include <QtTest>

namespace {

// The start of a listing line up to where the name begins, with the trailing space included; each
// row appends its name, so the parser must take everything after the time as the name.
const QString fileLine = QStringLiteral("-rw-rw---- 1 u0_a123 media_rw 5 2024-05-01 13:45 ");
// The leading "d" marks an entry as a folder, which the walk would otherwise descend into.
const QString folderLine = QStringLiteral("drwxrws--- 2 u0_a123 media_rw 3452 2024-05-01 13:45 ");

// Keeps the parsers' order without sorting; every comparison below is against a list of one name,
// so order never matters.
QStringList namesOf(const QList<FileEntry> &entries)
{
    QStringList names;
    for (const FileEntry &entry : entries)
        names << entry.name;
    return names;
}

} // namespace

// Each _data slot feeds rows to the test slot of the same name through QFETCH; storageListing runs
// once, without rows.
class HostileLinesTest : public QObject
{
    Q_OBJECT

private slots:
    void plainName_data();
    void plainName();
    void listing_data();
    void listing();
    void nameList_data();
    void nameList();
    void walkedFolder_data();
    void walkedFolder();
    void inventory_data();
    void inventory();
    void storageListing();
    void insideFolder_data();
    void insideFolder();
    void copyDestination_data();
    void copyDestination();
};

void HostileLinesTest::plainName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("plain") << "IMG_0001.jpg" << true;
    QTest::newRow("hidden") << ".nomedia" << true;
    // Only the exact names "." and ".." are refused; a name that merely starts with dots stays
    // plain.
    QTest::newRow("three dots") << "..." << true;
    QTest::newRow("dots and text") << "..x" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    // A slash anywhere refuses the name, whether or not the part around it climbs.
    QTest::newRow("climbing") << "../x" << false;
    QTest::newRow("a slash") << "a/.." << false;
    // A NUL inside the name refuses it even though the letters on both sides are ordinary.
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false;
}

void HostileLinesTest::plainName()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(isPlainName(name), plain);
}

void HostileLinesTest::listing_data()
{
    // Each listing holds one ordinary file, "ok", and the hostile line.
    QTest::addColumn<QString>("line");
    QTest::newRow("dot dot") << fileLine + "..";
    QTest::newRow("dot") << folderLine + ".";
    QTest::newRow("a/..") << folderLine + "a/..";
    QTest::newRow("../x") << fileLine + "../x";
    QTest::newRow("climbing far") << fileLine + "../../../../home/u/.bashrc";
    QTest::newRow("NUL") << fileLine + "a" + QChar(0) + "b";
    // The literal keeps its backslashes, so the parser sees the escaped form; the row passes only
    // if that form does not survive as a name.
    QTest::newRow("dot dot written in octal") << fileLine + "\\056\\056";
    QTest::newRow("slash escaped with a backslash") << fileLine + "a\\/..";
    // A link's name comes before " -> "; a link named ".." must be dropped just as a file of that
    // name is.
    QTest::newRow("dangling link named dot dot") << "lrwxrwxrwx 1 root root 7 2024-05-01 13:45 .. -> /x";
}

void HostileLinesTest::listing()
{
    QFETCH(QString, line);
    // "ok" comes first and every line ends in a newline, so a hostile line cannot hide the good
    // one by spoiling the line break.
    const QString text = fileLine + "ok\n" + line + "\n";
    // The pane's listing, whole and as it streams in, and the walk of the photo backup.
    QCOMPARE(namesOf(parseListing(text, QStringLiteral("/sdcard/DCIM"), true)), QStringList{"ok"});
    ListingReader reader(QStringLiteral("/sdcard/DCIM"), true);
    // The streaming reader gets the same bytes in one chunk and must keep the same single name
    // once finished.
    reader.add(text.toUtf8());
    QCOMPARE(namesOf(reader.finish(QString())), QStringList{"ok"});
    // The walk's output begins with the folder's resolved path and a "total" line before the
    // entries.
    const WalkedFolder walked = parseWalkedFolder("/storage/emulated/0/DCIM\ntotal 8\n" + text, "/sdcard/DCIM");
    QCOMPARE(namesOf(walked.entries), QStringList{"ok"});
}

void HostileLinesTest::nameList_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("dot dot") << "..";
    QTest::newRow("dot") << ".";
    QTest::newRow("a/..") << "a/..";
    QTest::newRow("../x") << "../x";
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    QTest::newRow("dot dot written in octal") << "\\056\\056";
}

void HostileLinesTest::nameList()
{
    QFETCH(QString, line);
    // One bare name per line, returned as a set, so only "ok" may remain.
    QCOMPARE(parseNameList("ok\n" + line + "\n"), QSet<QString>{QStringLiteral("ok")});
}

void HostileLinesTest::walkedFolder_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("a folder named dot dot") << folderLine + "..";
    QTest::newRow("a folder that climbs") << folderLine + "../../..";
}

void HostileLinesTest::walkedFolder()
{
    QFETCH(QString, line);
    // A folder entry the walk would descend into.
    const WalkedFolder walked =
        parseWalkedFolder("/storage/emulated/0/DCIM\ntotal 8\n" + folderLine + "Camera\n" + line + "\n", "/sdcard/DCIM");
    // Camera is kept, and the climbing folder is left out so the walk never goes into it.
    QCOMPARE(namesOf(walked.entries), QStringList{"Camera"});
}

void HostileLinesTest::inventory_data()
{
    // A walk that decides what a move removes fails as a whole rather than skip a line.
    QTest::addColumn<QString>("path");
    QTest::newRow("climbing out of the root") << "/s/t/../x";
    QTest::newRow("climbing out below") << "/s/t/a/../../x";
    QTest::newRow("the root's parent") << "/s/t/..";
    QTest::newRow("a dot") << "/s/t/./a";
    QTest::newRow("an empty name") << "/s/t//a";
    QTest::newRow("NUL") << QStringLiteral("/s/t/a") + QChar(0) + QStringLiteral("b");
}

void HostileLinesTest::inventory()
{
    QFETCH(QString, path);
    // Paths are full, under the root /s/t, and the output ends with the walk's end marker;
    // "/s/t/ok" is kept under the key "/ok", relative to that root.
    const QString output = fileLine + "/s/t/ok\n" + fileLine + path + "\ntessary-walk-end 0\n";
    const FileInventory inventory = parseInventory(output, QString(), QStringLiteral("/s/t"));
    QCOMPARE(inventory.files.keys(), QStringList{"/ok"});
    // One bad path marks the whole inventory incomplete even though the good file is still
    // recorded.
    QVERIFY(!inventory.complete);
}

void HostileLinesTest::storageListing()
{
    // Five names give two volumes, and the last one is the card, its name joined under /storage.
    const QList<StorageVolume> volumes = volumesFromStorageListing("emulated\nself\n..\n.\n1A2B-3C4D\n");
    QCOMPARE(volumes.size(), 2);
    QCOMPARE(volumes.last().path, QStringLiteral("/storage/1A2B-3C4D"));
}

void HostileLinesTest::insideFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("inside");
    QTest::newRow("a child") << "/home/u/Downloads/a.jpg" << "/home/u/Downloads" << true;
    QTest::newRow("below, folder with a slash") << "/home/u/Downloads/x/a.jpg" << "/home/u/Downloads/" << true;
    QTest::newRow("a name starting with dots") << "/home/u/Downloads/..a" << "/home/u/Downloads" << true;
    // Paths are resolved before judging: DCIM/../DCIM/a.jpg becomes /home/u/B/DCIM/a.jpg, which is
    // inside.
    QTest::newRow("down and back inside") << "/home/u/B/DCIM/../DCIM/a.jpg" << "/home/u/B" << true;
    // Only paths strictly below the folder count, so the folder itself is outside.
    QTest::newRow("the folder itself") << "/home/u/Downloads/" << "/home/u/Downloads" << false;
    QTest::newRow("its parent") << "/home/u/Downloads/.." << "/home/u/Downloads" << false;
    QTest::newRow("a/..") << "/home/u/Downloads/a/.." << "/home/u/Downloads" << false;
    // Resolving gives /home/u/B, /home/u, /home, then /home/.bashrc, which is outside /home/u/B.
    QTest::newRow("climbing to a sibling") << "/home/u/B/DCIM/../../../.bashrc" << "/home/u/B" << false;
    // Comparison is by whole path parts, so a shared text prefix does not make Downloads2 inside
    // Downloads.
    QTest::newRow("a sibling sharing the start") << "/home/u/Downloads2/a" << "/home/u/Downloads" << false;
    QTest::newRow("below the root") << "/x" << "/" << true;
    // "/.." resolves to the root itself, which is not strictly below it.
    QTest::newRow("the root itself") << "/.." << "/" << false;
}

void HostileLinesTest::insideFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, inside);
    QCOMPARE(isInsideFolder(path, folder), inside);
}

void HostileLinesTest::copyDestination_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a phone file") << "/sdcard/DCIM/a.jpg" << false;
    QTest::newRow("a phone folder") << "/sdcard/DCIM/" << false;
    QTest::newRow("a row named a/..") << "/sdcard/DCIM/a/.." << true;
    QTest::newRow("a row named ..") << "/sdcard/DCIM/.." << true;
    QTest::newRow("a row named .") << "/sdcard/DCIM/." << true;
}

void HostileLinesTest::copyDestination()
{
    QFETCH(QString, source);
    QFETCH(bool, refused);
    TransferSpec spec;
    spec.source = source;
    spec.destDir = QStringLiteral("/home/u/Downloads");
    spec.kind = TransferJob::Kind::toMac;
    // The destination built for a copy to the computer must lie strictly inside destDir; sources
    // ending in "/." or "/.." fail this, while a folder with a trailing slash passes.
    const std::optional<QString> failure = destinationOutsideFailure(destinationPath(spec), spec.destDir);
    QCOMPARE(failure.has_value(), refused);
    if (failure)
        QVERIFY2(failure->endsWith(QStringLiteral("“/home/u/Downloads”, so nothing was copied.")), qPrintable(*failure));
}

// The test object is declared in this .cpp file, so its moc output is included here for Q_OBJECT
// to link.
QTEST_GUILESS_MAIN(HostileLinesTest)
#include "tst_hostilelines.moc"
