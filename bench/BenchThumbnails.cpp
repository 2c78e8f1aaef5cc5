// Figure 16: the phone pane's thumbnails of a folder of 1,000 camera photos of 3 MB each, with
// EXIF previews, over a link throttled to USB 2's rate: how soon the rows in view and then all
// of them have their thumbnails, how many bytes that read from the phone, the main thread's
// worst stall and the memory it took.
#include "Bench.h"

#include "StallMeter.h"
#include "Wait.h"

#include "SamplePhoto.h"

#include "bridge/ADB.h"
#include "thumbnails/PhoneThumbnailCache.h"
#include "thumbnails/ThumbnailLoader.h"
#include "PhoneFixture.h"
#include "ui/FilePane.h"
#include "ui/FileTableModel.h"
#include "ui/FileTableView.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int photoCount = 1000;
constexpr qint64 photoBytes = 3'000'000;
constexpr int waitMs = 120000;

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^VmRSS:\\s+(\\d+) kB"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// Whether every image row the table shows has its thumbnail.
bool rowsInViewDone(const FilePane &pane)
{
    FileTableView *table = pane.table();
    const int first = table->rowAt(0);
    const int last = table->rowAt(table->viewport()->height() - 1);
    if (first < 0)
        return false;
    for (int row = first; row <= (last < 0 ? table->model()->rowCount() - 1 : last); ++row) {
        const int source = pane.model()->items().indexOf(
            table->model()->index(row, 0).data(FileTableModel::EntryRole).value<FileEntry>());
        if (source < 0 || !pane.model()->hasThumbnail(source))
            return false;
    }
    return true;
}

} // namespace

QList<FigureRow> Bench::thumbnailFigures()
{
    PhoneOptions options;
    options.model = QStringLiteral("Camera 35");
    options.throttleMBps = 35;
    const QString serial = m_fixture->addPhone(options);
    if (serial.isEmpty())
        throw std::runtime_error(m_fixture->errorString().toStdString());
    const int count = int(shrunk(photoCount));
    const qint64 size = shrunk(photoBytes);
    const QString folder = QStringLiteral("/storage/emulated/0/DCIM/Camera");
    const QString onHost = m_fixture->hostPath(serial, folder);
    QDir().mkpath(onHost);
    // Twenty real photos, each written fifty times: the head of each file is a whole camera
    // JPEG with its preview; the rest, up to 3 MB, is a hole the phone reads as zeros.
    QList<QByteArray> photos;
    for (int i = 0; i < 20; ++i) {
        SamplePhotoOptions photo;
        photo.seed = i;
        photo.width = 2000;
        photo.height = 1500;
        photos << samplePhoto(photo);
    }
    for (int i = 0; i < count; ++i) {
        QFile file(onHost + QStringLiteral("/IMG_20261213_%1.jpg").arg(100000 + i));
        if (!file.open(QIODevice::WriteOnly) || file.write(photos.at(i % photos.size())) < 0 || !file.resize(size))
            throw std::runtime_error("could not write the photos");
    }
    const QList<FileEntry> rows = QCoro::waitFor(ADB::shared().list(serial, folder, false));
    if (rows.size() != count)
        throw std::runtime_error("the phone did not list every photo");
    const qint64 folderBytes = qint64(count) * size;

    QList<double> visible, all, shares, stalls, grown;
    for (int run = 0; run < m_options.runs; ++run) {
        QTemporaryDir cache;
        ThumbnailLoader loader(serial, std::make_shared<PhoneThumbnailCache>(cache.path()));
        int answered = 0;
        QObject::connect(&loader, &ThumbnailLoader::ready, &loader, [&answered] { ++answered; });
        FilePane pane(FilePane::Side::android, FilePaneActions());
        pane.setGridShown(false);
        pane.resize(900, 700);
        pane.show();
        spin(200);
        const qint64 before = residentKiB();
        QElapsedTimer timer;
        timer.start();
        pane.setThumbnailLoader(&loader);
        pane.setItems(rows);
        // Handing over the rows is figure 13's; the stall measured here is while thumbnails come.
        StallMeter stall;
        stall.start();
        if (!waitUntil(loader, [&] { return rowsInViewDone(pane); }, waitMs))
            throw std::runtime_error("the rows in view got no thumbnails");
        visible << elapsedSeconds(timer);
        if (!waitUntil(loader, [&] { return answered >= count; }, waitMs))
            throw std::runtime_error("not every photo got its thumbnail");
        all << elapsedSeconds(timer);
        stall.stop();
        stalls << stall.worst();
        shares << double(loader.bytesRead()) / double(folderBytes);
        grown << double(residentKiB() - before) / 1024.0;
        std::fprintf(stderr, "figure 16: run %d/%d: in view %s, all %s, %.1f %% read, stall %s, +%.0f MB\n", run + 1,
                     m_options.runs, qPrintable(secondsText(visible.last())), qPrintable(secondsText(all.last())),
                     shares.last() * 100, qPrintable(secondsText(stalls.last())), grown.last());
    }
    m_fixture->stopPhone(serial);
    const double share = median(shares);
    const double memory = median(grown);
    return {limitRow(QStringLiteral("16a"), QStringLiteral("thumbnails of the rows in view, 1,000 × 3 MB photos at 35 MB/s"),
                     secondsText(median(visible)), median(visible) * 1000, QStringLiteral("—"), 1000, QStringLiteral("ms")),
            limitRow(QStringLiteral("16b"), QStringLiteral("thumbnails of all 1,000 photos"), secondsText(median(all)),
                     median(all), QStringLiteral("—"), 10, QStringLiteral("s")),
            limitRow(QStringLiteral("16c"), QStringLiteral("bytes read from the phone, share of the folder"),
                     QStringLiteral("%1 %").arg(share * 100, 0, 'f', 1), share * 100, QStringLiteral("—"), 5, QStringLiteral("%")),
            limitRow(QStringLiteral("16d"), QStringLiteral("main-thread worst stall during figure 16b (10 ms timer)"),
                     secondsText(median(stalls)), median(stalls) * 1000, QStringLiteral("—"), 16, QStringLiteral("ms")),
            limitRow(QStringLiteral("16e"), QStringLiteral("resident set size added by the thumbnails"),
                     QStringLiteral("+%1 MB").arg(memory, 0, 'f', 0), memory, QStringLiteral("—"), 150, QStringLiteral("MB"))};
}
