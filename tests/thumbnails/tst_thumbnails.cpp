// Phone thumbnails against the real adb and an emulated phone: a screenful of photos costs
// one adb run, a photo without a preview is read whole only when small, a folder opened again
// costs none, and no read starts while the phone is busy with a copy.
#include "PhoneFixture.h"
#include "Patience.h"

#include "SamplePhoto.h"

#include "bridge/ADB.h"
#include "thumbnails/PhoneThumbnailCache.h"
#include "thumbnails/ThumbnailLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The phone folder every test writes its photos into; addPhotos reaches it on the computer through
// hostPath.
const QString camera = QStringLiteral("/storage/emulated/0/DCIM/Camera");

// Makes missing parent folders, then writes and checks that every byte went out. QVERIFY and
// QCOMPARE return only from this helper, so the caller goes on after a failed write.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// The loader's answers by key.
struct Answers
{
    // The loader is the connection's context, so the lambda stops once the loader is destroyed. A
    // later answer for a key replaces an earlier one, so images.size() counts distinct keys; a
    // null image counts too, as an answer of "no thumbnail".
    explicit Answers(ThumbnailLoader &loader)
    {
        QObject::connect(&loader, &ThumbnailLoader::ready, &loader,
                         [this](const QString &key, const QImage &image) { images.insert(key, image); });
    }
    QHash<QString, QImage> images;
};

} // namespace

class ThumbnailsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void screenfulIsOneRun();
    void photoWithoutPreview();
    void reopenedFolderCostsNoRun();
    void busyPhoneIsNotRead();

private:
    // Photos on the phone, listed as a pane lists them.
    QList<FileEntry> addPhotos(int count, const SamplePhotoOptions &options, const QString &prefix);
    // The adb runs that read heads so far (every run goes through a logging wrapper).
    int headRuns() const;
    std::shared_ptr<PhoneThumbnailCache> newCache() const;

    std::unique_ptr<PhoneFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_serial;
};

// Skips where phones cannot run. The wrapper appends its arguments, joined by spaces, as a line to
// the runs file, then execs the real adb with the same arguments. As ADB's only candidate, it
// carries every run the product makes.
void ThumbnailsTest::init()
{
    QString reason;
    if (!PhoneFixture::isSupported(&reason))
        QSKIP(qPrintable(reason));
    m_fixture = std::make_unique<PhoneFixture>();
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->errorString()));
    m_serial = m_fixture->addPhone();
    QVERIFY2(!m_serial.isEmpty(), qPrintable(m_fixture->errorString()));
    m_dir = std::make_unique<QTemporaryDir>();
    // adb as the product runs it, each run logged first.
    const QString wrapper = m_dir->filePath(QStringLiteral("adb"));
    writeFile(wrapper, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\nexec '%2' \"$@\"\n")
                           .arg(m_dir->filePath(QStringLiteral("runs")), m_fixture->adbPath())
                           .toUtf8());
    QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ADB::shared().setCandidatesForTesting({wrapper});
}

void ThumbnailsTest::cleanup()
{
    // The real candidates come back first, then the fixture tears down its server and phones.
    // m_dir, holding the wrapper, the log and the cache, goes last.
    ADB::shared().setCandidatesForTesting(ADB::defaultCandidates());
    m_fixture.reset();
    m_dir.reset();
}

// Each photo is seeded with its index and named with a four-digit index: prefix "IMG" and index 7
// give "IMG_0007.jpg". The bytes go into the phone's backing folder, and the entry's size is their
// count.
QList<FileEntry> ThumbnailsTest::addPhotos(int count, const SamplePhotoOptions &options, const QString &prefix)
{
    QList<FileEntry> entries;
    for (int i = 0; i < count; ++i) {
        SamplePhotoOptions one = options;
        one.seed = i;
        const QString name = QStringLiteral("%1_%2.jpg").arg(prefix).arg(i, 4, 10, QLatin1Char('0'));
        const QByteArray bytes = samplePhoto(one);
        writeFile(m_fixture->hostPath(m_serial, camera + QLatin1Char('/') + name), bytes);
        entries.append(FileEntry{name, camera + QLatin1Char('/') + name, false, bytes.size(), QStringLiteral("2026-12-13 10:15")});
    }
    return entries;
}

// Counts " exec-out " in the log; a run that names it once counts once. A missing log means no run
// yet and gives 0.
int ThumbnailsTest::headRuns() const
{
    QFile log(m_dir->filePath(QStringLiteral("runs")));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return int(log.readAll().count(" exec-out "));
}

// Each call makes a new cache object over the same cache folder in m_dir.
std::shared_ptr<PhoneThumbnailCache> ThumbnailsTest::newCache() const
{
    return std::make_shared<PhoneThumbnailCache>(m_dir->filePath(QStringLiteral("cache")));
}

// Thirty 1,000,000-byte photos requested one at a time still take one exec-out run, and each
// 1200×900 photo comes back at 128×96. bytesRead is exactly 30 × headBytes rather than 30 MB.
void ThumbnailsTest::screenfulIsOneRun()
{
    SamplePhotoOptions options;
    options.width = 1200;
    options.height = 900;
    options.bytes = 1'000'000;
    const QList<FileEntry> photos = addPhotos(30, options, QStringLiteral("IMG_20261213"));
    ThumbnailLoader loader(m_serial, newCache());
    Answers answers(loader);
    for (const FileEntry &photo : photos)
        loader.request(photo);
    QTRY_COMPARE_WITH_TIMEOUT(answers.images.size(), photos.size(), kPatienceMs);
    for (const FileEntry &photo : photos)
        QCOMPARE(answers.images.value(ThumbnailLoader::key(photo)).size(), QSize(128, 96));
    QCOMPARE(headRuns(), 1);
    // The heads, not the photos, crossed the link.
    QCOMPARE(loader.bytesRead(), photos.size() * ThumbnailLoader::headBytes);
}

// Neither photo carries an EXIF preview, and the large one is 500000 bytes past smallWholeBytes.
// The bound below allows the small photo whole plus one head per photo, so the large one was not
// read past its head.
void ThumbnailsTest::photoWithoutPreview()
{
    SamplePhotoOptions small;
    small.preview = false;
    SamplePhotoOptions large = small;
    large.bytes = ThumbnailLoader::smallWholeBytes + 500000;
    const FileEntry smallPhoto = addPhotos(1, small, QStringLiteral("small")).first();
    const FileEntry largePhoto = addPhotos(1, large, QStringLiteral("large")).first();
    ThumbnailLoader loader(m_serial, newCache());
    Answers answers(loader);
    loader.setFolder({smallPhoto, largePhoto});
    QTRY_COMPARE_WITH_TIMEOUT(answers.images.size(), 2, kPatienceMs);
    // The small one was read whole and scaled; the large one keeps its icon and was not read.
    QCOMPARE(answers.images.value(ThumbnailLoader::key(smallPhoto)).size(), QSize(128, 96));
    QVERIFY(answers.images.value(ThumbnailLoader::key(largePhoto)).isNull());
    QVERIFY(loader.bytesRead() < smallPhoto.size + 2 * ThumbnailLoader::headBytes);
}

// The photo without a preview is one byte over smallWholeBytes, so it is answered with a null
// image. The second loader gets a new cache object over the same folder; an unchanged run count
// shows its answers, the null one included, came from disk. A new modified time means a new key
// and costs exactly one run.
void ThumbnailsTest::reopenedFolderCostsNoRun()
{
    SamplePhotoOptions options;
    QList<FileEntry> photos = addPhotos(6, options, QStringLiteral("IMG"));
    SamplePhotoOptions without;
    without.preview = false;
    without.bytes = ThumbnailLoader::smallWholeBytes + 1;
    photos += addPhotos(1, without, QStringLiteral("big"));
    const auto cache = newCache();
    {
        ThumbnailLoader loader(m_serial, cache);
        Answers answers(loader);
        loader.setFolder(photos);
        QTRY_COMPARE_WITH_TIMEOUT(answers.images.size(), photos.size(), kPatienceMs);
    }
    const int runs = headRuns();
    QVERIFY(runs >= 1);
    ThumbnailLoader again(m_serial, std::make_shared<PhoneThumbnailCache>(cache->folder()));
    Answers answers(again);
    again.setFolder(photos);
    QTRY_COMPARE_WITH_TIMEOUT(answers.images.size(), photos.size(), kPatienceMs);
    QCOMPARE(headRuns(), runs);
    QCOMPARE(answers.images.value(ThumbnailLoader::key(photos.first())).size(), QSize(128, 96));
    QVERIFY(answers.images.value(ThumbnailLoader::key(photos.last())).isNull());
    // A photo changed on the phone is read again.
    FileEntry changed = photos.first();
    changed.modified = QStringLiteral("2026-12-13 10:16");
    again.request(changed);
    QTRY_VERIFY_WITH_TIMEOUT(answers.images.contains(ThumbnailLoader::key(changed)), kPatienceMs);
    QCOMPARE(headRuns(), runs + 1);
}

// busy is captured by reference and read whenever the loader checks it. While the free loader
// completes a whole run, the busy one delivers nothing and the log holds only that run. After busy
// turns false, resume() lets it go on, and both photos, set and requested again, take one more
// run.
void ThumbnailsTest::busyPhoneIsNotRead()
{
    const QList<FileEntry> photos = addPhotos(2, SamplePhotoOptions(), QStringLiteral("IMG"));
    const QList<FileEntry> others = addPhotos(2, SamplePhotoOptions(), QStringLiteral("other"));
    ThumbnailLoader loader(m_serial, newCache());
    Answers answers(loader);
    bool busy = true;
    loader.setBusy([&busy] { return busy; });
    loader.setFolder(photos);
    for (const FileEntry &photo : photos)
        loader.request(photo);
    // A loader that may read goes through a whole run meanwhile; the busy one started none.
    ThumbnailLoader free(m_serial, newCache());
    Answers freeAnswers(free);
    free.setFolder(others);
    QTRY_COMPARE_WITH_TIMEOUT(freeAnswers.images.size(), others.size(), kPatienceMs);
    QVERIFY(answers.images.isEmpty());
    QCOMPARE(headRuns(), 1);
    busy = false;
    loader.resume();
    QTRY_COMPARE_WITH_TIMEOUT(answers.images.size(), photos.size(), kPatienceMs);
    QCOMPARE(headRuns(), 2);
}

QTEST_MAIN(ThumbnailsTest)
#include "tst_thumbnails.moc"
