// The pure pieces behind the phone tools and drag and drop: file and folder names, and what a
// drag carries or a drop delivers.
#include "model/BackupDestination.h"
#include "model/DragPayload.h"
#include "model/ScreenshotName.h"

#include <QMimeData>
#include <QtTest>

// The owners of backup folders: folder name -> phone identity.
using Owners = QMap<QString, QString>;

class ToolsUnitsTest : public QObject
{
    Q_OBJECT

private slots:
    void screenshotName();
    void backupFolder_data();
    void backupFolder();
    void identityOfAPhone();
    void draggedPathsFollowTheSelection();
    void droppedItems_data();
    void droppedItems();
    void duplicatesKeepTheFirst();
};

void ToolsUnitsTest::screenshotName()
{
    // A fixed capture time keeps the expected name stable: the date is joined by hyphens, the time
    // by dots instead of colons, and single-digit fields are zero-padded.
    const QDateTime at(QDate(2026, 3, 3), QTime(14, 5, 9));
    QCOMPARE(screenshotFileName(at), QStringLiteral("Android Screenshot 2026-03-03 at 14.05.09.png"));
}

// Each row gives a phone's model and serial, who already owns which backup folder, and the full
// path backupDestination must return for the home folder "/home/u".
void ToolsUnitsTest::backupFolder_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<Owners>("owners");
    QTest::addColumn<QString>("expected");
    const Owners none;
    QTest::newRow("model") << "Pixel 7" << "ABC123" << none << "/home/u/Pictures/Tessary Backup/Pixel 7";
    // A slash in the model would open a subfolder, so the expected name has a hyphen in its place.
    QTest::newRow("slashes") << "ABC/1" << "X" << none << "/home/u/Pictures/Tessary Backup/ABC-1";
    // With no model, the expected folder is named after the serial instead.
    QTest::newRow("empty model") << "" << "127.0.0.1:5601" << none
                                 << "/home/u/Pictures/Tessary Backup/127.0.0.1:5601";
    // A model of ".." would name the parent of the backup root, so the expected name falls back to
    // a fixed default.
    QTest::newRow("a model that climbs out") << ".." << "X" << none
                                             << "/home/u/Pictures/Tessary Backup/Android phone";
    QTest::newRow("its own folder") << "Pixel 7" << "ABC123" << Owners{{"Pixel 7", "ABC123"}}
                                    << "/home/u/Pictures/Tessary Backup/Pixel 7";
    // The folder named after the model already belongs to another identity, so the serial is added
    // in parentheses to keep the two phones apart; the next row shows that slashes in that serial
    // also become hyphens.
    QTest::newRow("a folder of the same model, another phone")
        << "Pixel 7" << "DEF456" << Owners{{"Pixel 7", "ABC123"}}
        << "/home/u/Pictures/Tessary Backup/Pixel 7 (DEF456)";
    QTest::newRow("a serial with a slash, beside another phone")
        << "Pixel 7" << "a/b" << Owners{{"Pixel 7", "ABC123"}}
        << "/home/u/Pictures/Tessary Backup/Pixel 7 (a-b)";
}

void ToolsUnitsTest::backupFolder()
{
    QFETCH(QString, model);
    QFETCH(QString, serial);
    QFETCH(Owners, owners);
    QFETCH(QString, expected);
    AndroidDevice device;
    device.serial = serial;
    device.model = model;
    // Answers who owns a folder by looking up its last path component in the row's map; with the
    // empty map every folder comes back unowned.
    const auto owner = [&owners](const QString &folder) -> std::optional<QString> {
        const QString name = folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
        return owners.contains(name) ? std::optional<QString>(owners.value(name)) : std::nullopt;
    };
    // The identity is built with no phone-reported serial, so it equals the adb serial, which is
    // the value the owners rows record.
    QCOMPARE(backupDestination(QStringLiteral("/home/u"), device, ::phoneIdentity(QString(), device), owner), expected);
    // The shared-storage root is dropped, so a file keeps only its path below it inside the backup
    // folder.
    QCOMPARE(backupRelative(QStringLiteral("/storage/emulated/0/DCIM/Camera/a.jpg")),
             QStringLiteral("DCIM/Camera/a.jpg"));
}

void ToolsUnitsTest::identityOfAPhone()
{
    AndroidDevice device;
    device.serial = QStringLiteral("192.168.1.20:40123");
    // Over Wi-Fi the adb serial changes from one connection to the next; the phone's own does not.
    QCOMPARE(::phoneIdentity(QStringLiteral("R58M123\n"), device), QStringLiteral("R58M123"));
    // With nothing reported by the phone, the adb serial itself is the identity.
    QCOMPARE(::phoneIdentity(QString(), device), device.serial);
}

void ToolsUnitsTest::draggedPathsFollowTheSelection()
{
    FileEntry entry;
    entry.path = QStringLiteral("/p/d");
    const QSet<QString> selection{"/p/a", "/p/b", "/p/c"};
    QList<FileEntry> rows;
    for (const char *path : {"/p/c", "/p/d", "/p/a", "/p/b"}) {
        FileEntry row;
        row.path = QString::fromLatin1(path);
        rows << row;
    }
    // The dragged row lies outside the selection, so only that row is dragged.
    QCOMPARE(draggedPaths(entry, selection, rows), QStringList{"/p/d"});
    // The whole selection, in the order the pane shows its rows.
    entry.path = QStringLiteral("/p/b");
    QCOMPARE(draggedPaths(entry, selection, rows), (QStringList{"/p/c", "/p/a", "/p/b"}));
}

// Each row sets raw bytes under the custom drag type and a URL list, then states how many items
// come out and what the first one carries.
void ToolsUnitsTest::droppedItems_data()
{
    QTest::addColumn<QByteArray>("paths");
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("firstPaths");
    QTest::addColumn<bool>("firstHasSide");

    QTest::newRow("payload wins over urls")
        << QByteArray(R"({"side":"android","paths":["/storage/emulated/0/a"]})")
        << QList<QUrl>{QUrl::fromLocalFile("/tmp/x")} << 1 << QStringList{"/storage/emulated/0/a"} << true;
    QTest::newRow("payload without side")
        << QByteArray(R"({"paths":["/a","/b"]})") << QList<QUrl>{} << 1 << QStringList{"/a", "/b"} << false;
    // Bytes that fail to decode yield no items even though a file URL is present, so the URLs are
    // not used once the custom type is set.
    QTest::newRow("undecodable payload is ignored")
        << QByteArray("{not json") << QList<QUrl>{QUrl::fromLocalFile("/tmp/x")} << 0 << QStringList{} << false;
    QTest::newRow("payload without paths is ignored")
        << QByteArray(R"({"side":"mac"})") << QList<QUrl>{} << 0 << QStringList{} << false;
    // Each file URL becomes its own item, and the space in the first path survives the conversion.
    QTest::newRow("file urls")
        << QByteArray() << QList<QUrl>{QUrl::fromLocalFile("/tmp/x y"), QUrl::fromLocalFile("/tmp/z")} << 2
        << QStringList{"/tmp/x y"} << false;
    // A non-file URL still makes an item, but one with no paths.
    QTest::newRow("web url gives no path")
        << QByteArray() << QList<QUrl>{QUrl("https://example.org/a")} << 1 << QStringList{} << false;
}

void ToolsUnitsTest::droppedItems()
{
    QFETCH(QByteArray, paths);
    QFETCH(QList<QUrl>, urls);
    QFETCH(int, count);
    QFETCH(QStringList, firstPaths);
    QFETCH(bool, firstHasSide);
    QMimeData data;
    // A null array in the row means the custom type is never set, which is what the URL-only rows
    // depend on.
    if (!paths.isNull())
        data.setData(QLatin1String(dragPathsMimeType), paths);
    if (!urls.isEmpty())
        data.setUrls(urls);
    const QList<DroppedPaths> items = ::droppedItems(&data);
    QCOMPARE(items.size(), count);
    if (count > 0) {
        QCOMPARE(items.first().paths, firstPaths);
        QCOMPARE(items.first().side.has_value(), firstHasSide);
    }
}

void ToolsUnitsTest::duplicatesKeepTheFirst()
{
    // Each path is kept at its first appearance, and later repeats are dropped.
    QCOMPARE(withoutDuplicates({"/b", "/a", "/b", "/c", "/a"}), (QStringList{"/b", "/a", "/c"}));
}

QTEST_GUILESS_MAIN(ToolsUnitsTest)
#include "tst_toolsunits.moc"
