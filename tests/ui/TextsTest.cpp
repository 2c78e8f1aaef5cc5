/*
 * Qt Test cases for the wording that Texts builds for conflicts, moves, deletes, backups, the
 * footer and phone problems. They also cover the shown-name round trip, the icon theme, icon
 * tinting and popover placement. Most cases are data-driven: each _data slot declares columns and
 * adds named rows, and the slot of the same name fetches one row per run and compares the
 * function's result with that row's expectation. runTextsTests runs every slot of one instance
 * through QTest::qExec.
 */
#include "UiTests.h"

#include "bridge/PhoneInfo.h"
#include "common/ByteCount.h"
#include "common/ShownName.h"
#include "model/transfer/BackupPlan.h"
#include "ui/Icons.h"
#include "ui/PopoverPlacement.h"
#include "ui/Texts.h"

#include <QTest>

// Qt Test pairs each slot with the slot of the same name ending in _data, which supplies its rows.
class TextsTest : public QObject
{
    Q_OBJECT

private slots:
    void conflictMessage_data();
    void conflictMessage();
    void moveMessage_data();
    void moveMessage();
    void deleteTitle_data();
    void deleteTitle();
    void backupOfOneFileSaysFile();
    void zeroByteBackupStatesTheSize();
    void nameFromShown_data();
    void nameFromShown();
    void footer_data();
    void footer();
    void phonePaneError_data();
    void phonePaneError();
    void phonePaneGuide_data();
    void phonePaneGuide();
    void phoneInfoProblem_data();
    void phoneInfoProblem();
    void percentIsClampedWholeNumber_data();
    void percentIsClampedWholeNumber();
    void everySymbolResolvesInTheInstalledTheme();
    void tintedIconKeepsTheShapeInOneColour();
    void popoverPlacement_data();
    void popoverPlacement();
};

// Up to four names are listed in full. With more, four are listed followed by a count of the rest,
// so six names give "a, b, c, d and 2 more". The verb agrees with the count, and the place follows
// the direction: "on your phone" or "in this folder on the computer".
void TextsTest::conflictMessage_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("toPhone");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one name to the phone") << QStringList{"a.jpg"} << true
                                           << "a.jpg already exists on your phone. What should happen?";
    QTest::newRow("three names to the computer") << QStringList{"a", "b", "c"} << false
                                                 << "a, b, c already exist in this folder on the computer. What should happen?";
    QTest::newRow("four names are all listed") << QStringList{"a", "b", "c", "d"} << true
                                               << "a, b, c, d already exist on your phone. What should happen?";
    QTest::newRow("six names list four and count two")
        << QStringList{"a", "b", "c", "d", "e", "f"} << true
        << "a, b, c, d and 2 more already exist on your phone. What should happen?";
    // A newline inside a name is shown as ⏎, so the message stays on one line.
    QTest::newRow("a line break in a name stays in sight") << QStringList{"two\nlines"} << true
                                                           << "two⏎lines already exists on your phone. What should happen?";
}

void TextsTest::conflictMessage()
{
    QFETCH(QStringList, names);
    QFETCH(bool, toPhone);
    QFETCH(QString, expected);
    QCOMPARE(Texts::conflictMessage(names, toPhone), expected);
}

// The destination and the fate of the originals both follow toPhone: originals on the computer go
// to the Trash, and originals on the phone are deleted. "item" and "items" follow the count, while
// "the originals" stays plural even for one item.
void TextsTest::moveMessage_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("toPhone");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one item to the phone")
        << 1 << true << "1 item will be copied to your phone, then the originals on this computer go to the Trash.";
    QTest::newRow("three items to the computer")
        << 3 << false << "3 items will be copied to this computer, then the originals are deleted from your phone.";
    QTest::newRow("one item to the computer")
        << 1 << false << "1 item will be copied to this computer, then the originals are deleted from your phone.";
}

void TextsTest::moveMessage()
{
    QFETCH(int, count);
    QFETCH(bool, toPhone);
    QFETCH(QString, expected);
    QCOMPARE(Texts::moveMessage(count, toPhone), expected);
}

// A delete on the phone is final and says so. On the computer the items go to the Trash and no
// warning is added.
void TextsTest::deleteTitle_data()
{
    QTest::addColumn<bool>("phoneSide");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one on the phone") << true << 1 << "Delete 1 item from your phone? This cannot be undone.";
    QTest::newRow("two on the phone") << true << 2 << "Delete 2 items from your phone? This cannot be undone.";
    QTest::newRow("one on the computer") << false << 1 << "Move 1 item to the Trash?";
    QTest::newRow("three on the computer") << false << 3 << "Move 3 items to the Trash?";
}

void TextsTest::deleteTitle()
{
    QFETCH(bool, phoneSide);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(Texts::deleteTitle(phoneSide, count), expected);
}

// With one file the message uses the singular "file". The size is built by formatByteCount, so the
// test does not fix the byte format. On failure, QVERIFY2 prints the whole message.
void TextsTest::backupOfOneFileSaysFile()
{
    BackupPlan plan;
    plan.files = {BackupFile{"/storage/emulated/0/DCIM/a.jpg", "DCIM/a.jpg", 1000}};
    plan.destination = "/home/u/Pictures/Tessary Backup/Pixel 7";
    QVERIFY2(Texts::backupMessage(plan).startsWith("1 new photo/video file (" + formatByteCount(1000) + ")"),
             qPrintable(Texts::backupMessage(plan)));
}

// Two empty files still get a size in brackets. The full layout follows: count and size, the
// destination on its own line, a blank line, then the note about skipped files.
void TextsTest::zeroByteBackupStatesTheSize()
{
    BackupPlan plan;
    plan.files = {BackupFile{"/storage/emulated/0/DCIM/a.jpg", "DCIM/a.jpg", 0},
                  BackupFile{"/storage/emulated/0/DCIM/b.jpg", "DCIM/b.jpg", 0}};
    plan.destination = "/home/u/Pictures/Tessary Backup/Pixel 7";
    QCOMPARE(Texts::backupMessage(plan),
             "2 new photo/video files (" + formatByteCount(0) + ") will be copied to:\n/home/u/Pictures/Tessary Backup/Pixel 7"
                 "\n\nFiles already backed up are skipped.");
}

// nameFromShown turns a name typed in its shown form back into a real name. ⏎ becomes a newline
// only when the original name had line breaks. For a plain original, or one that contains ⏎ as an
// ordinary character, the typed text is kept as typed.
void TextsTest::nameFromShown_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("a break stays a break") << "two\nlines" << "two⏎lines 2" << "two\nlines 2";
    QTest::newRow("breaks added where one was") << "a\nb" << "a⏎b⏎c" << "a\nb\nc";
    QTest::newRow("a sign typed over a name without breaks") << "plain" << "x⏎y" << "x⏎y";
    QTest::newRow("a name's own sign") << "a⏎b" << "a⏎b c" << "a⏎b c";
}

void TextsTest::nameFromShown()
{
    QFETCH(QString, original);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    // Whatever the name, its shown form never contains a newline.
    QCOMPARE(shownName(original).contains(QLatin1Char('\n')), false);
    // The :: prefix calls the free function, not this class's test slot of the same name.
    QCOMPARE(::nameFromShown(typed, original), name);
}

// The noun agrees with the total and the verb with the shown count: 3 of 10 "items match", 1 of 10
// "items matches", 0 of 1 "item match". A nonzero selection replaces the match wording, and when
// all items are shown only the total is given.
void TextsTest::footer_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all shown") << 12 << 12 << 0 << "12 items";
    QTest::newRow("filtered") << 3 << 10 << 0 << "3 of 10 items match";
    QTest::newRow("selected") << 3 << 10 << 2 << "2 of 10 selected";
    QTest::newRow("empty") << 0 << 0 << 0 << "0 items";
    QTest::newRow("one") << 1 << 1 << 0 << "1 item";
    QTest::newRow("one matches") << 1 << 10 << 0 << "1 of 10 items matches";
    QTest::newRow("of one") << 0 << 1 << 0 << "0 of 1 item match";
}

void TextsTest::footer()
{
    QFETCH(int, shown);
    QFETCH(int, total);
    QFETCH(int, selected);
    QFETCH(QString, expected);
    QCOMPARE(Texts::footer(shown, total, selected), expected);
}

namespace {

using OptionalDevice = std::optional<AndroidDevice>;

// Expected texts shared by rows of several tests. The USB and Wi-Fi versions give different advice
// for the same state.
const QString usbUnauthorized = "Unlock your phone and tap “Allow” on the USB debugging prompt (tick “Always allow”).";
const QString wifiUnauthorized = "Unlock your phone and tap “Allow” on the debugging prompt (tick “Always allow”). If "
                                 "none appears, pair the phone again: Developer options → Wireless debugging → Pair "
                                 "device with pairing code.";
const QString wifiOffline = "Device is offline. Check that the phone is on the same Wi-Fi network as this computer "
                            "and that Wireless debugging is still on, then connect again.";
const QString usbPermission = "Your user account may not use the phone's USB connection yet. Two steps allow it, once:";
// The two permission steps, each with its command on a second line.
const QStringList usbPermissionSteps{
    "Install Android's device rules:\nsudo apt install android-sdk-platform-tools-common",
    "Add yourself to the “plugdev” group, then log out and in again and re-plug the phone:\nsudo usermod -aG plugdev "
    "$USER"};

// A device whose serial is a plain identifier, which the expected texts treat as USB.
OptionalDevice usb(const QString &state)
{
    return AndroidDevice{"0123456789ABCDEF", state, ""};
}

// A host:port serial, which the expected texts treat as a Wi-Fi connection.
OptionalDevice wifi(const QString &state)
{
    return AndroidDevice{"192.168.1.5:41235", state, ""};
}

} // namespace

// The device state picks the message ahead of any listing error, so an unauthorized phone with the
// listing error "x" still gets the unlock text. Only a ready phone passes its listing error
// through unchanged, and with no device there is no message. Wi-Fi is recognised from a host:port
// serial or from an mDNS service name.
void TextsTest::phonePaneError_data()
{
    QTest::addColumn<OptionalDevice>("device");
    QTest::addColumn<std::optional<QString>>("listing");
    QTest::addColumn<std::optional<QString>>("expected");
    const std::optional<QString> none;
    QTest::newRow("unauthorized") << usb("unauthorized") << std::optional<QString>("x") << std::optional(usbUnauthorized);
    QTest::newRow("offline") << usb("offline") << none
                             << std::optional<QString>("Device is offline. Re-plug the cable or restart USB debugging.");
    // For the permission state, the error carries the lead text and both steps, numbered 1 and 2,
    // each on its own line.
    QTest::newRow("no permissions, with its steps")
        << usb("no permissions") << none
        << std::optional(usbPermission + "\n1. " + usbPermissionSteps.at(0) + "\n2. " + usbPermissionSteps.at(1));
    QTest::newRow("Wi-Fi, unauthorized") << wifi("unauthorized") << none << std::optional(wifiUnauthorized);
    QTest::newRow("Wi-Fi, offline") << wifi("offline") << none << std::optional(wifiOffline);
    QTest::newRow("mDNS, offline") << OptionalDevice(AndroidDevice{"adb-R58M-x1Y2._adb-tls-connect._tcp", "offline", ""})
                                   << none << std::optional(wifiOffline);
    QTest::newRow("ready shows the listing error") << usb("device") << std::optional<QString>("Permission denied")
                                                  << std::optional<QString>("Permission denied");
    QTest::newRow("no device") << OptionalDevice() << none << none;
}

void TextsTest::phonePaneError()
{
    QFETCH(OptionalDevice, device);
    QFETCH(std::optional<QString>, listing);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(Texts::phonePaneError(device, listing), expected);
}

// Only the "no permissions" state gets a guide, with a title, the same lead text the error uses
// and the two steps as a list. Every other state, and no device, gets none.
void TextsTest::phonePaneGuide_data()
{
    QTest::addColumn<OptionalDevice>("device");
    QTest::addColumn<std::optional<PaneGuide>>("expected");
    QTest::newRow("no permissions")
        << usb("no permissions") << std::optional(PaneGuide{"USB access needed", usbPermission, usbPermissionSteps});
    // addRow names each row after its state string.
    for (const char *state : {"device", "unauthorized", "offline", "recovery"})
        QTest::addRow("%s", state) << usb(state) << std::optional<PaneGuide>();
    QTest::newRow("no device") << OptionalDevice() << std::optional<PaneGuide>();
}

void TextsTest::phonePaneGuide()
{
    QFETCH(OptionalDevice, device);
    QFETCH(std::optional<PaneGuide>, expected);
    QCOMPARE(Texts::phonePaneGuide(device), expected);
}

// A state problem wins even when earlier info is at hand, and no phone has its own message. A
// ready phone has no problem while its info is still unread or when it named itself. A reply with
// nothing but a serial counts as the phone not answering.
void TextsTest::phoneInfoProblem_data()
{
    QTest::addColumn<OptionalDevice>("device");
    QTest::addColumn<std::optional<PhoneInfo>>("info");
    QTest::addColumn<std::optional<QString>>("expected");
    const std::optional<QString> none;
    // `answered` has a manufacturer and a model. `silent` has only the serial, which the last row
    // expects to be reported as no answer.
    PhoneInfo answered;
    answered.manufacturer = "Acme";
    answered.model = "EmuPhone 1";
    answered.serial = "127.0.0.1:6101";
    PhoneInfo silent;
    silent.serial = "127.0.0.1:6101";
    QTest::newRow("unauthorized") << usb("unauthorized") << std::optional<PhoneInfo>() << std::optional(usbUnauthorized);
    QTest::newRow("Wi-Fi, offline, with what it said before") << wifi("offline") << std::optional(answered)
                                                              << std::optional(wifiOffline);
    QTest::newRow("no phone") << OptionalDevice() << std::optional<PhoneInfo>() << std::optional<QString>("No phone is selected.");
    QTest::newRow("ready, not read yet") << usb("device") << std::optional<PhoneInfo>() << none;
    QTest::newRow("ready and answered") << usb("device") << std::optional(answered) << none;
    QTest::newRow("ready, said nothing") << usb("device") << std::optional(silent)
                                         << std::optional<QString>("The phone did not answer. Check that it is unlocked and connected, then open this again.");
}

void TextsTest::phoneInfoProblem()
{
    QFETCH(OptionalDevice, device);
    QFETCH(std::optional<PhoneInfo>, info);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(Texts::phoneInfoProblem(device, info), expected);
}

void TextsTest::percentIsClampedWholeNumber_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << "0%";
    QTest::newRow("fraction truncates") << 0.429 << "42%";
    QTest::newRow("over one") << 1.7 << "100%";
    QTest::newRow("negative") << -0.2 << "0%";
}

void TextsTest::percentIsClampedWholeNumber()
{
    QFETCH(double, progress);
    QFETCH(QString, expected);
    QCOMPARE(Texts::percent(progress), expected);
}

// Every symbol name the interface asks for must map to a theme name and draw a 16×16 pixmap, and
// the failure message names the symbol. An unknown name maps to an empty theme name.
void TextsTest::everySymbolResolvesInTheInstalledTheme()
{
    const QStringList symbols = {
        "laptopcomputer", "smartphone", "iphone", "sdcard", "photo.on.rectangle.angled",
        "square.and.arrow.down.on.square", "camera.viewfinder", "info.circle", "eye", "wifi",
        "arrow.triangle.2.circlepath", "arrow.right.circle.fill", "arrow.right.to.line.circle",
        "arrow.left.to.line.circle", "arrow.left.circle.fill", "arrow.right", "arrow.left",
        "checkmark.circle.fill", "slash.circle", "xmark.octagon.fill", "xmark.circle.fill",
        "arrow.clockwise.circle.fill", "folder.badge.plus", "magnifyingglass", "arrow.clockwise",
        "chevron.up", "star", "line.3.horizontal.decrease", "folder.fill", "doc",
        "exclamationmark.triangle", "tray", "internaldrive", "externaldrive", "house",
        "menubar.dock.rectangle", "arrow.down.circle", "photo", "film", "music.note", "camera",
        "message", "cable.connector", "battery.100.bolt", "battery.75", "lock.fill",
        "externaldrive.fill", "externaldrive.fill.badge.checkmark", "eject.fill"};
    for (const QString &symbol : symbols) {
        QVERIFY2(!Icons::themeName(symbol).isEmpty(), qPrintable(symbol));
        QVERIFY2(!Icons::icon(symbol).pixmap(16, 16).isNull(), qPrintable(symbol + " has no pixmap"));
    }
    QVERIFY(Icons::themeName("no.such.symbol").isEmpty());
}

// Tinting keeps each pixel's alpha, so the shape is unchanged, and paints every fully opaque pixel
// exactly in the accent colour. Partly transparent edge pixels are checked only for alpha. A
// nonzero `painted` proves the icon had opaque pixels to check.
void TextsTest::tintedIconKeepsTheShapeInOneColour()
{
    const QColor accent(0x1e, 0x6f, 0xd9);
    const QImage plain = Icons::icon("folder.fill").pixmap(32, 32).toImage();
    const QImage tinted = Icons::tinted("folder.fill", accent).pixmap(32, 32).toImage();
    QCOMPARE(tinted.size(), plain.size());
    int painted = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QColor before = plain.pixelColor(x, y);
            const QColor after = tinted.pixelColor(x, y);
            QCOMPARE(after.alpha(), before.alpha());
            if (after.alpha() == 255) {
                QCOMPARE(after.rgb(), accent.rgb());
                ++painted;
            }
        }
    }
    QVERIFY(painted > 0);
}

// In every row the popover's top is 2 px below the anchor's bottom unless it must move up, and it
// is centred on the anchor horizontally before being kept inside the window when it fits there,
// and inside the screen.
void TextsTest::popoverPlacement_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");
    const QRect window(100, 50, 1000, 640);
    const QRect screen(0, 0, 1920, 1080);
    QTest::newRow("centred below the anchor")
        << QRect(500, 60, 28, 24) << QSize(300, 200) << window << screen << QPoint(364, 86);
    QTest::newRow("at the right edge it keeps inside the window")
        << QRect(1060, 60, 28, 24) << QSize(300, 200) << window << screen << QPoint(800, 86);
    QTest::newRow("at the left edge it keeps inside the window")
        << QRect(104, 60, 28, 24) << QSize(300, 200) << window << screen << QPoint(100, 86);
    QTest::newRow("wider than the window it stays centred on the screen")
        << QRect(1060, 60, 28, 24) << QSize(1200, 200) << window << screen << QPoint(474, 86);
    QTest::newRow("the screen wins over the window")
        << QRect(1800, 60, 28, 24) << QSize(300, 200) << QRect(1500, 50, 1000, 640) << screen << QPoint(1620, 86);
    QTest::newRow("near the screen's bottom it moves up")
        << QRect(500, 1000, 28, 24) << QSize(300, 200) << QRect(100, 400, 1000, 680) << screen << QPoint(364, 880);
}

void TextsTest::popoverPlacement()
{
    QFETCH(QRect, anchor);
    QFETCH(QSize, size);
    QFETCH(QRect, window);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    QCOMPARE(popoverPosition(anchor, size, window, screen), expected);
}

// Runs every slot of a fresh TextsTest with the given arguments and returns qExec's result, which
// is nonzero when a test failed.
int runTextsTests(int argc, char **argv)
{
    TextsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TextsTest.moc"
