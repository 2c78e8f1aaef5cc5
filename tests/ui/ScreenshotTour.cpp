// Opens the window against emulated phones and a read-only disk image and saves PNGs of the
// views worth looking at. Run by scripts/screenshots under a virtual X server; needs root
// for the disk image.
#include "PhoneFixture.h"
#include "bridge/ADB.h"
#include "diagnostics/TestDiskImage.h"
#include "model/AppModel.h"
#include "SamplePhoto.h"
#include "ui/FilePane.h"
#include "ui/FileTableModel.h"
#include "ui/FileTableView.h"
#include "ui/Icons.h"
#include "ui/MainWindow.h"
#include "ui/Popover.h"
#include "ui/Prompts.h"
#include "ui/TransferSummaryLine.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Polls `done` until it holds or `ms` runs out, and returns false on timeout. Between polls it
// lets the event loop run for up to 50 ms and then sleeps 20 ms, so queued signals, adb replies
// and repaints still arrive while the tour waits. The tour ignores the result, so a wait that
// times out still lets the next shot be taken.
bool waitUntil(const std::function<bool()> &done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

// A predicate that never holds turns waitUntil into a plain pause that keeps processing events for
// `ms`. Layouts, fades and late repaints can then finish before a shot.
void settle(int ms = 600)
{
    waitUntil([] { return false; }, ms);
}

// Creates missing parent folders, then writes `size` bytes of 'x' in 64 KiB chunks, with the last
// chunk cut short. For example, 182'000 bytes are two full chunks of 65'536 and one of 50'928. If
// the file cannot be opened, nothing is written and the caller is not told.
void writeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QByteArray chunk(64 * 1024, 'x');
    for (qint64 left = size; left > 0; left -= chunk.size())
        file.write(chunk.constData(), qMin<qint64>(left, chunk.size()));
}

// The screen area of the window and whatever floats over it.
void shoot(QWidget *window, const QString &file, const QRect &extra = {})
{
    // frameGeometry includes the window decorations. Grabbing from the screen (window id 0) rather
    // than from the widget also catches alerts and popovers that are separate top-level windows.
    // The union widens the area when one of them reaches past the frame.
    QRect area = window->frameGeometry();
    if (extra.isValid())
        area = area.united(extra);
    const QPixmap shot = window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const bool saved = shot.save(file);
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(file));
}

// The screen area of one widget.
void shootWidget(QWidget *widget, const QString &file)
{
    // The widget's top-left corner, mapped to screen coordinates, plus the widget's own size gives
    // the rectangle to grab from the screen.
    const QRect area(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    const QPixmap shot = widget->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const bool saved = shot.save(file);
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(file));
}

// Writes `count` sample JPEGs named by the prefix plus a two-digit index, so 3 becomes "…03.jpg".
void writePhotos(const QString &folder, const QString &prefix, int count)
{
    QDir().mkpath(folder);
    for (int i = 1; i <= count; ++i) {
        SamplePhotoOptions options;
        // The seed mixes the index with the prefix length, so two folders get different pictures
        // whenever their prefixes differ in length.
        options.seed = i + prefix.size();
        // Every fifth, as some cameras and editors write them, has no preview of its own.
        options.preview = i % 5 != 0;
        QFile file(folder + QStringLiteral("/%1%2.jpg").arg(prefix).arg(i, 2, 10, QLatin1Char('0')));
        if (file.open(QIODevice::WriteOnly))
            file.write(samplePhoto(options));
    }
}

// Whether every image the pane lists has its thumbnail.
bool thumbnailsShown(FilePane *pane)
{
    const QList<FileEntry> &items = pane->model()->items();
    // An empty listing counts as not shown, so a wait on this cannot succeed before the pane has
    // loaded its folder.
    if (items.isEmpty())
        return false;
    for (int row = 0; row < items.size(); ++row) {
        // Only names ending in ".jpg" need a thumbnail. Folders and other files, such as the .gpx
        // track, are skipped.
        if (items.at(row).name.endsWith(QLatin1String(".jpg")) && !pane->model()->hasThumbnail(row))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Icons::installTheme();
    // Shots go to the folder given as the first argument, else to the current folder, which is
    // created if needed.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    // HOME points at a throwaway folder, so the computer side starts from a known Downloads
    // holding only the files written below. The folder is removed when `home` goes out of scope at
    // exit.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    const QString downloads = home.filePath(QStringLiteral("Downloads"));
    writeFile(downloads + QStringLiteral("/holiday-photo.jpg"), 3'400'000);
    writeFile(downloads + QStringLiteral("/boarding-pass.pdf"), 182'000);
    writeFile(downloads + QStringLiteral("/notes.txt"), 4'200);
    writeFile(downloads + QStringLiteral("/app-release.apk"), 24'500'000);
    writeFile(downloads + QStringLiteral("/Invoices/2026-01.pdf"), 90'000);
    writeFile(downloads + QStringLiteral("/Screenshots/a.png"), 900'000);

    // Without the emulated adb server there is nothing to show, so the tour stops with exit status
    // 1.
    PhoneFixture fixture;
    if (!fixture.start()) {
        std::printf("FAILED adb server: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    // From here on ADB looks only at the fixture's adb, so the window talks to the emulated
    // phones.
    ADB::shared().setCandidatesForTesting({fixture.adbPath()});

    // A read-only drive, as a freshly plugged stick that cannot be written.
    TestDiskImage image;
    // `&&` leaves attach untried when create fails. Either failure sets haveDrive to false, and
    // every drive shot below is then skipped.
    const bool haveDrive = QCoro::waitFor(image.create()).code == 0
        && QCoro::waitFor(image.attach(true)).code == 0;
    if (!haveDrive)
        std::printf("no read-only drive (needs root and exFAT): the drive shots are skipped\n");

    AppModel model;
    MainWindow window(&model);
    window.move(40, 30);
    window.show();
    // With a drive attached, the wait also covers the model listing it, so it appears in the first
    // shot. That shot is taken before any phone is added, which is when the setup guide shows.
    waitUntil([&] { return window.isVisible() && (!haveDrive || !model.drives().isEmpty()); }, 15000);
    settle(1500);
    shoot(&window, out + QStringLiteral("/setup-guide.png"));

    PhoneOptions options;
    options.model = QStringLiteral("Pixel_7");
    options.manufacturer = QStringLiteral("Google");
    options.cards = {QStringLiteral("1A2B-3C4D")};
    // The throttle slows copies so the pull further down can be caught part-way. The card, battery
    // and temperature values give the info popover something to show.
    options.throttleMBps = 1.5;
    options.batteryLevel = 76;
    options.temperatureTenths = 312;
    const QString serial = fixture.addPhone(options);
    // An empty serial means the phone could not be added, and the tour stops with exit status 1.
    if (serial.isEmpty()) {
        std::printf("FAILED phone: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    // Maps a path on the phone to the host file that backs it, so writing there puts the file on
    // the emulated phone.
    auto phone = [&](const QString &path) { return fixture.hostPath(serial, path); };
    writeFile(phone(QStringLiteral("/storage/emulated/0/DCIM/Camera/PXL_20260301_101500.jpg")), 2'800'000);
    writeFile(phone(QStringLiteral("/storage/emulated/0/Download/notes.txt")), 4'200);
    writeFile(phone(QStringLiteral("/storage/emulated/0/Download/concert.mp4")), 48'000'000);
    writeFile(phone(QStringLiteral("/storage/emulated/0/Documents/cv.pdf")), 120'000);
    for (const QString &folder : {QStringLiteral("Music"), QStringLiteral("Movies"), QStringLiteral("Pictures")})
        QDir().mkpath(phone(QStringLiteral("/storage/emulated/0/") + folder));

    // First waits for a ready phone with a listed folder, then navigates. The next wait is for
    // Download to list both of the files written there.
    waitUntil([&] { return model.readyDevice().has_value() && !model.androidItems().isEmpty(); });
    model.goAndroid(QStringLiteral("/storage/emulated/0/Download"));
    waitUntil([&] { return model.androidItems().size() >= 2; });

    // The same name on both sides: the conflict question.
    model.enqueue({QStringLiteral("/storage/emulated/0/Download/notes.txt")}, TransferJob::Kind::toMac, downloads, false);
    // notes.txt also exists in the computer's Downloads, so the pull stops at the conflict
    // question. The shot widens to the alert's frame, and cancelling leaves both copies untouched
    // and the question closed.
    waitUntil([&] { return window.prompts()->conflictAlert() && window.prompts()->conflictAlert()->isVisible(); });
    settle(800);
    shoot(&window, out + QStringLiteral("/conflict.png"), window.prompts()->conflictAlert()->frameGeometry());
    model.answerConflict(ConflictResolution::cancel);

    // The phone information popover, filled with what the phone reports.
    window.showInfo();
    // The info and volumes are fetched straight from ADB, each call awaited, and pushed into the
    // model so the popover is filled before the shot.
    model.setPhoneInfo(QCoro::waitFor(ADB::shared().phoneInfo(serial)));
    model.setStorages(QCoro::waitFor(ADB::shared().storageVolumes(serial)));
    settle(800);
    shoot(&window, out + QStringLiteral("/phone-info.png"), window.infoPopover()->frameGeometry());
    // Hidden so the popover stays out of later shots.
    window.infoPopover()->hide();

    if (haveDrive) {
        // The pane opens the read-only mount, and the wait lasts until the model's path has
        // switched to it. Afterwards the pane goes back to Downloads and reloads it for the shots
        // that follow.
        model.openMac(image.mountPoint());
        waitUntil([&] { return model.macPath() == image.mountPoint(); });
        settle(800);
        shoot(&window, out + QStringLiteral("/drive-bar-read-only.png"));
        model.setMacPath(downloads);
        model.reloadMac();
    }


    // A finished copy, then a long pull that is still running.
    model.enqueue({downloads + QStringLiteral("/boarding-pass.pdf")}, TransferJob::Kind::toAndroid,
                  QStringLiteral("/storage/emulated/0/Download"), false);
    // The copy to the phone must finish first, so the next shot shows a done row next to the
    // running one.
    waitUntil([&] { return !model.transfers().isEmpty() && model.transfers().first().state == TransferJob::State::done(); });
    model.enqueue({QStringLiteral("/storage/emulated/0/Download/concert.mp4")}, TransferJob::Kind::toMac, downloads, false);
    // At the throttled rate, the 48,000,000-byte pull runs long enough to be caught past 8 % with
    // a detail text. The 60 s limit allows for the slow start.
    waitUntil([&] {
        return !model.transfers().isEmpty() && model.transfers().first().state == TransferJob::State::running()
            && model.transfers().first().progress > 0.08 && !model.transfers().first().detail.isEmpty();
    }, 60000);
    // A selected phone row puts the selection look into the same shot.
    model.setAndroidSelection({QStringLiteral("/storage/emulated/0/Download/notes.txt")});
    settle(800);
    shoot(&window, out + QStringLiteral("/browser-transfer.png"));
    // Cancelling, waiting for the cancel to land and clearing finished rows leaves the transfers
    // list empty for the batch.
    model.cancelAllTransfers();
    waitUntil([&] { return !model.hasActiveTransfers(); });
    model.clearFinishedTransfers();

    // Many photos copied in one go, part-way: the summary line over the batch, the running row
    // on top, the ones still to come below it.
    QStringList photos;
    for (int i = 1; i <= 400; ++i) {
        const QString path = downloads + QStringLiteral("/Holiday/IMG_%1.jpg").arg(4000 + i);
        // Sizes spread between 24'000 and 63'999 bytes. IMG_4001 is 24'000 + 7'919 = 31'919 bytes.
        // IMG_4006 is 24'000 + (47'514 mod 40'000) = 31'514 bytes.
        writeFile(path, 24'000 + (i * 7919) % 40'000);
        photos << path;
    }
    // Reloads so the computer pane lists the new Holiday folder before the batch starts.
    model.reloadMac();
    model.enqueue(photos, TransferJob::Kind::toAndroid, QStringLiteral("/storage/emulated/0/DCIM"), false);
    // The photos go as one adb run and settle together at its end: part-way is when the
    // summary line has a fifth of their bytes.
    const auto *summary = window.findChild<TransferSummaryLine *>();
    // findChild may return null. The first test keeps that from being dereferenced, and the wait
    // then simply runs out after 120 s.
    waitUntil([&] {
        return summary && summary->isVisible() && summary->progress() >= 0.2 && model.hasActiveTransfers();
    }, 120000);
    settle(800);
    shoot(&window, out + QStringLiteral("/transfer-batch.png"));
    model.cancelAllTransfers();
    waitUntil([&] { return !model.hasActiveTransfers(); });

    // Both panes as grids of photos: the phone's camera folder, the computer's pictures.
    writePhotos(phone(QStringLiteral("/storage/emulated/0/DCIM/Camera")), QStringLiteral("PXL_20260301_1016"), 11);
    const QString pictures = home.filePath(QStringLiteral("Pictures/Trip"));
    writePhotos(pictures, QStringLiteral("trip-"), 9);
    QDir().mkpath(pictures + QStringLiteral("/Edited"));
    writeFile(pictures + QStringLiteral("/route.gpx"), 40'000);
    model.clearFinishedTransfers();
    model.setAndroidSelection({});
    model.goAndroid(QStringLiteral("/storage/emulated/0/DCIM/Camera"));
    model.openMac(pictures);
    window.phonePane()->setGridShown(true);
    window.macPane()->setGridShown(true);
    // Both panes show grids. The wait lasts until each pane lists its folder and every JPEG in it
    // has a thumbnail, including the photos written without a preview of their own.
    waitUntil([&] { return thumbnailsShown(window.phonePane()) && thumbnailsShown(window.macPane()); }, 60000);
    settle(800);
    shoot(&window, out + QStringLiteral("/grid-both-panes.png"));
    shootWidget(window.phonePane(), out + QStringLiteral("/grid-phone.png"));
    shootWidget(window.macPane(), out + QStringLiteral("/grid-computer.png"));
    // Back to list views.
    window.phonePane()->setGridShown(false);
    window.macPane()->setGridShown(false);

    window.hide();
    // Clean-up of the disk image runs whether or not a drive came up.
    QCoro::waitFor(image.cleanUp());
    return 0;
}
