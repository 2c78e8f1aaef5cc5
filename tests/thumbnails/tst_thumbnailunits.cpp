/*
 * Unit tests of the thumbnail parts that need no phone: parsing the batched answer of a
 * head-reading run, building its shell command, finding the preview JPEG in a JPEG's EXIF block or
 * in a HEIF file's Exif item, turning by EXIF orientation, the freedesktop thumbnail cache, and
 * the size-capped cache of phone thumbnails. The helpers above the class build inputs byte by
 * byte. record() writes one answer record, and box(), fullBox() and heifPhoto() assemble ISO base
 * media boxes, so each HEIF row changes one HeifShape field from a file that works. heifExif
 * compares blocks cut from two separate photo(true) calls, so it relies on equal arguments giving
 * equal bytes.
 */
#include "thumbnails/ExifPreview.h"
#include "thumbnails/FreedesktopThumbnail.h"
#include "thumbnails/HeadBatch.h"
#include "thumbnails/HeifExif.h"
#include "thumbnails/ImageNames.h"
#include "thumbnails/LocalThumbnail.h"
#include "thumbnails/PhoneThumbnailCache.h"
#include "thumbnails/ThumbnailImage.h"

#include "bridge/FileEntry.h"

#include "SamplePhoto.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// One record as parseHeads reads it: headMarker, then index, file size and byte count separated by
// spaces, a newline, and the bytes. For example, record(2, 40, forty 'y' bytes) gives the marker,
// " 2 40 40", a newline and the forty bytes. A size of -1 with no bytes marks a missing file.
QByteArray record(int index, qint64 size, const QByteArray &bytes)
{
    return QByteArray(headMarker) + ' ' + QByteArray::number(index) + ' ' + QByteArray::number(size) + ' '
        + QByteArray::number(bytes.size()) + '\n' + bytes;
}

// Seed 3 fixes the content, and the default 640×480 keeps the 4:3 shape that scales to the 128×96
// thumbnails expected below.
QByteArray photo(bool preview, int width = 640, int height = 480)
{
    SamplePhotoOptions options;
    options.seed = 3;
    options.width = width;
    options.height = height;
    options.preview = preview;
    return samplePhoto(options);
}

// The offset of the EXIF block's TIFF header in a sample photo (after "Exif\0\0").
qsizetype tiffStart(const QByteArray &jpeg)
{
    // Without the marker, indexOf gives -1 and this returns 5 rather than failing; every caller
    // here passes a sample photo that has an EXIF block.
    return jpeg.indexOf(QByteArray("Exif\0\0", 6)) + 6;
}

// The TIFF structure of a sample photo's EXIF block: its APP1 segment follows the start of
// image, and its length counts itself and the "Exif\0\0" marker.
QByteArray tiffBlock(const QByteArray &jpeg)
{
    // Bytes 4 and 5 follow the start of image and the APP1 marker and hold the segment's
    // big-endian length. Taking off 2 for the length field and 6 for the marker leaves only the
    // TIFF bytes, so a length of 1000 yields 992 bytes from tiffStart.
    const int length = (uchar(jpeg.at(4)) << 8) | uchar(jpeg.at(5));
    return jpeg.mid(tiffStart(jpeg), length - 2 - 6);
}

// Writes the low width bytes of value, most significant first: bigEndian(12, 4) is 00 00 00 0C.
// Higher bytes are dropped, and width 0 gives nothing, which heifPhoto uses to leave out base
// offsets and extent indexes.
QByteArray bigEndian(quint64 value, int width)
{
    QByteArray bytes;
    for (int i = width - 1; i >= 0; --i)
        bytes += char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// A box's 32-bit size counts its 8-byte header, so a 20-byte payload gives size 28. With large,
// the size field holds 1 and a 64-bit size follows the type, counting a 16-byte header: 36 for the
// same payload.
QByteArray box(const char *type, const QByteArray &payload, bool large = false)
{
    if (large)
        return bigEndian(1, 4) + type + bigEndian(16 + payload.size(), 8) + payload;
    return bigEndian(8 + payload.size(), 4) + type + payload;
}

QByteArray fullBox(const char *type, int version, const QByteArray &payload)
{
    // A full box opens its payload with one byte of version and three bytes of flags, which are
    // zero here.
    return box(type, bigEndian(version, 1) + bigEndian(0, 3) + payload);
}

// How a synthetic HEIF photo's first bytes are laid out.
struct HeifShape
{
    // The first four characters become ftyp's major brand and the whole string its compatible
    // list, so "isommif1" counts as HEIF only through mif1 among the compatible brands.
    QByteArray brands = "heicmif1";
    int ilocVersion = 1;
    bool wide = false;      // 64-bit box sizes, 8-byte offsets and lengths, a base offset, extent indexes
    bool metaLast = false;  // the item's bytes before `meta`, which runs to the end (size 0)
    bool inIdat = false;    // the item inside `meta`'s own `idat` box
    bool marker = true;     // "Exif\0\0" before the TIFF header
    const char *itemType = "Exif";
    // The entry count iinf claims. The default matches the two infe boxes that are written, so a
    // larger value claims entries that are not there.
    quint64 infeCount = 2;
    // The four-byte value at the item's start gives the bytes to skip before the TIFF header; the
    // default 6 jumps exactly over "Exif\0\0".
    quint64 tiffOffset = 6;
    quint64 extraLength = 0; // added to the item's length as `iloc` gives it
};

// ftyp, meta (hdlr, iinf with a coded image and the EXIF item, iloc) and the item's bytes.
QByteArray heifPhoto(const QByteArray &tiff, const HeifShape &shape)
{
    // With marker false and tiffOffset 0, the TIFF header follows the offset at once. With the
    // marker and tiffOffset 2, the skip lands inside the marker, which the reader is expected to
    // refuse.
    const QByteArray item = bigEndian(shape.tiffOffset, 4) + (shape.marker ? QByteArray("Exif\0\0", 6) : QByteArray()) + tiff;
    const QByteArray ftyp = box("ftyp", shape.brands.left(4) + bigEndian(0, 4) + shape.brands);
    // Item IDs take four bytes in iloc version 2, paired with infe version 3; otherwise they take
    // two bytes, with infe version 2.
    const int idSize = shape.ilocVersion == 2 ? 4 : 2;
    const auto infe = [&](quint32 id, const char *type) {
        return fullBox("infe", idSize == 4 ? 3 : 2, bigEndian(id, idSize) + bigEndian(0, 2) + type + QByteArray(1, '\0'));
    };
    // iinf version 1 counts entries in 32 bits and version 0 in 16. Only the wide shape uses
    // version 1, so 0xFFFFFFFF fits only there.
    const QByteArray iinf = fullBox("iinf", shape.wide ? 1 : 0,
                                    bigEndian(shape.infeCount, shape.wide ? 4 : 2) + infe(1, "hvc1") + infe(2, shape.itemType));
    // Takes the absolute file offset of the Exif item's bytes, which iloc must point at. The
    // offset changes only field values, never field sizes, so meta(0).size() gives meta's final
    // length before the offset is known.
    const auto meta = [&](quint64 offset) {
        const int fieldSize = shape.wide ? 8 : 4;
        const int baseSize = shape.wide ? 4 : 0;
        const int indexSize = shape.wide && shape.ilocVersion > 0 ? 4 : 0;
        // In the wide shape the base offset sits 100 below the item and extents are stored
        // relative to it, so a reader has to add the two.
        const quint64 base = shape.wide ? offset - 100 : 0;
        const auto entry = [&](quint32 id, quint64 extentOffset, quint64 length) {
            // Field order of one iloc item: ID, construction method (versions 1 and 2 only; 1
            // places the bytes in idat), data reference index 0, base offset, one extent, extent
            // index, then the extent's offset and length.
            return bigEndian(id, idSize) + (shape.ilocVersion > 0 ? bigEndian(shape.inIdat ? 1 : 0, 2) : QByteArray())
                + bigEndian(0, 2) + bigEndian(base, baseSize) + bigEndian(1, 2) + bigEndian(0, indexSize)
                + bigEndian(extentOffset - base, fieldSize) + bigEndian(length, fieldSize);
        };
        // The first two bytes pack sizes in nibbles: offset and length, then base offset and
        // index. That is 0x44 and 0x00 for the plain shape, and 0x88 and 0x44 for wide with
        // version 1 or 2. Item 1, the coded image, gets a 20-byte extent at base + 10; item 2 is
        // the Exif item.
        const QByteArray iloc = fullBox("iloc", shape.ilocVersion,
                                        bigEndian(fieldSize << 4 | fieldSize, 1) + bigEndian(baseSize << 4 | indexSize, 1)
                                            + bigEndian(2, idSize) + entry(1, base + 10, 20)
                                            + entry(2, offset, item.size() + shape.extraLength));
        const QByteArray hdlr = fullBox("hdlr", 0, bigEndian(0, 4) + "pict" + QByteArray(13, '\0'));
        // The four zero bytes are meta's own version and flags. With inIdat the item sits in idat,
        // and its iloc offset of 0 counts from idat's payload.
        const QByteArray children = bigEndian(0, 4) + hdlr + iinf + iloc + (shape.inIdat ? box("idat", item) : QByteArray());
        if (shape.metaLast)
            return QByteArray("\0\0\0\0meta", 8) + children;
        return box("meta", children, shape.wide);
    };
    if (shape.inIdat)
        return ftyp + meta(0);
    const QByteArray mdat = box("mdat", item, shape.wide);
    const qsizetype header = shape.wide ? 16 : 8;
    if (shape.metaLast)
        return ftyp + mdat + meta(ftyp.size() + header);
    // Default layout is ftyp, meta, then mdat, with the item's bytes right after mdat's 8-byte
    // header (16 bytes when wide).
    return ftyp + meta(ftyp.size() + meta(0).size() + header) + mdat;
}

// Returns the permission bits of path, such as 0600, or -1 when stat fails, so a missing file
// never equals an expected mode.
int mode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

class ThumbnailUnitsTest : public QObject
{
    Q_OBJECT

private slots:
    void headsAnswer_data();
    void headsAnswer();
    void headCommandFitsOneRun();
    void exifPreview_data();
    void exifPreview();
    void orientationTurnsPreview();
    void heifExif_data();
    void heifExif();
    void heifNamesWanted();
    void freedesktopUri_data();
    void freedesktopUri();
    void freedesktopCurrent_data();
    void freedesktopCurrent();
    void freedesktopReadAndWrite();
    void phoneCacheKeepsAndForgets();
    void phoneCacheStaysBounded();
};

void ThumbnailUnitsTest::headsAnswer_data()
{
    // Each row is a raw answer and the number of files asked for, parsed with a limit of 100 bytes
    // per head.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QList<qint64>>("sizes"); // per record taken: the file's size
    QTest::addColumn<QList<int>>("lengths");  // per record taken: the bytes kept

    const QByteArray head(100, 'x');
    QTest::newRow("three files, one missing")
        << record(0, 5000, head) + record(1, -1, {}) + record(2, 40, QByteArray(40, 'y')) << 3
        << QList<qint64>{5000, -1, 40} << QList<int>{100, 0, 40};
    // Records must come with indexes 0, 1, 2 in turn. Here 2 follows 0 and reading stops, keeping
    // only the first record.
    QTest::newRow("an index out of order ends the reading")
        << record(0, 5000, head) + record(2, 5000, head) + record(1, 5000, head) << 3
        << QList<qint64>{5000} << QList<int>{100};
    QTest::newRow("more records than asked are not taken")
        << record(0, 5000, head) + record(1, 5000, head) << 1 << QList<qint64>{5000} << QList<int>{100};
    // Both 101 bytes against a limit of 100 and 20 bytes for a 10-byte file are refused, and
    // nothing of the record is taken.
    QTest::newRow("a count past the limit is refused")
        << record(0, 5000, QByteArray(101, 'x')) << 1 << QList<qint64>{} << QList<int>{};
    QTest::newRow("a count past the file's size is refused")
        << record(0, 10, QByteArray(20, 'x')) << 1 << QList<qint64>{} << QList<int>{};
    QTest::newRow("bytes for a missing file are refused")
        << QByteArray(headMarker) + " 0 -1 5\nxxxxx" << 1 << QList<qint64>{} << QList<int>{};
    QTest::newRow("a record cut short is left out")
        << record(0, 5000, head) + record(1, 5000, head).chopped(1) << 2 << QList<qint64>{5000} << QList<int>{100};
    // Anything before the first marker, such as a shell error line, loses the whole answer.
    QTest::newRow("text before the first header")
        << "sh: oops\n" + record(0, 5000, head) << 1 << QList<qint64>{} << QList<int>{};
    QTest::newRow("a header with a fifth field")
        << QByteArray(headMarker) + " 0 100 100 x\n" + head << 1 << QList<qint64>{} << QList<int>{};
    QTest::newRow("a number with a sign or a space")
        << QByteArray(headMarker) + " +0 100 100\n" + head << 1 << QList<qint64>{} << QList<int>{};
    // The header line never ends: 500 more digits follow with no newline.
    QTest::newRow("a header line without end")
        << QByteArray(headMarker) + " 0 100 100" + QByteArray(500, '0') << 1 << QList<qint64>{} << QList<int>{};
    // The first record's 100 bytes hold a fake record for index 1, padded with 'z'. The real
    // second record is still taken (size 5000, not 5), so a fake inside a head is passed over as
    // data.
    QTest::newRow("a head holding what looks like a header")
        << record(0, 5000, record(1, 5, "abcde").leftJustified(100, 'z')) + record(1, 5000, head) << 2
        << QList<qint64>{5000, 5000} << QList<int>{100, 100};
}

void ThumbnailUnitsTest::headsAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, asked);
    QFETCH(QList<qint64>, sizes);
    QFETCH(QList<int>, lengths);
    // 100 is the per-file limit the rows were written for, and the taken records must carry
    // indexes 0, 1, 2 in order.
    const QList<FileHead> heads = parseHeads(answer, asked, 100);
    QCOMPARE(heads.size(), sizes.size());
    for (qsizetype i = 0; i < heads.size(); ++i) {
        QCOMPARE(heads.at(i).index, i);
        QCOMPARE(heads.at(i).size, sizes.at(i));
        QCOMPARE(heads.at(i).bytes.size(), lengths.at(i));
    }
}

// Builds 200 paths, each holding an apostrophe. headsPerRun takes leading paths for one command:
// more than 30 but not all 200, and the command's UTF-8 length stays within headCommandBytes. An
// apostrophe becomes '\'' (close the quote, an escaped quote, reopen), as sh quoting needs. A
// single path over the bound still counts as 1, not 0.
void ThumbnailUnitsTest::headCommandFitsOneRun()
{
    QStringList paths;
    for (int i = 0; i < 200; ++i)
        paths << QStringLiteral("/storage/emulated/0/DCIM/Camera/IMG_20261213_1015%1 it's.jpg").arg(i, 3, 10, QLatin1Char('0'));
    const qsizetype taken = headsPerRun(paths, 131072);
    QVERIFY(taken > 30);
    QVERIFY(taken < paths.size());
    const QString command = headCommand(paths.first(taken), 131072);
    QVERIFY(command.toUtf8().size() <= headCommandBytes);
    // Each name is one quoted word: a quote inside it cannot end it.
    QVERIFY(command.contains(QStringLiteral("'/storage/emulated/0/DCIM/Camera/IMG_20261213_1015000 it'\\''s.jpg'")));
    // A single path longer than the bound still goes, alone.
    QCOMPARE(headsPerRun({QString(5000, QLatin1Char('a'))}, 131072), 1);
}

void ThumbnailUnitsTest::exifPreview_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("hasPreview");

    // Broken heads are made from one good photo by edits relative to the TIFF header: offset 0
    // holds the byte-order mark, offset 4 the first IFD's offset after the 42 magic, and the
    // directory entries come from offset 8.
    const QByteArray with = photo(true);
    const QByteArray without = photo(false);
    const qsizetype tiff = tiffStart(with);
    QTest::newRow("camera photo") << with << true;
    QTest::newRow("no preview") << without << false;
    // The head stops 400 bytes into the TIFF data, before the preview ends.
    QTest::newRow("head ending inside the preview") << with.first(tiff + 400) << false;
    QTest::newRow("not a JPEG") << QByteArray("GIF89a") + with.mid(6) << false;
    QTest::newRow("empty") << QByteArray() << false;
    QByteArray badOrder = with;
    badOrder.replace(tiff, 2, "XX"); // neither "II" nor "MM"
    QTest::newRow("byte order mark broken") << badOrder << false;
    QByteArray farOffset = with;
    // The first IFD's offset pointing far past the block.
    farOffset.replace(tiff + 4, 4, QByteArray("\xF0\xFF\xFF\x7F", 4));
    QTest::newRow("IFD offset past the block") << farOffset << false;
    QByteArray garbage = with;
    for (qsizetype i = tiff + 8; i < tiff + 200; ++i)
        garbage[i] = char(0xFF - (i % 7));
    QTest::newRow("directory entries of garbage") << garbage << false;
    QByteArray badSegment = with;
    // Bytes 4 and 5, the APP1 length, become 0xFFFF while the head is cut 300 bytes into the TIFF
    // data.
    badSegment[4] = char(0xFF); // an APP1 length far past the bytes given
    badSegment[5] = char(0xFF);
    QTest::newRow("segment length past the end") << badSegment.first(tiff + 300) << false;
}

void ThumbnailUnitsTest::exifPreview()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, hasPreview);
    // The raw finder and thumbnailFromHead must agree: a preview found means a 128×96 thumbnail,
    // and no preview means a null image.
    const ExifPreview preview = ::exifPreview(head);
    QCOMPARE(!preview.jpeg.isEmpty(), hasPreview);
    const QImage image = thumbnailFromHead(head);
    QCOMPARE(!image.isNull(), hasPreview);
    if (hasPreview) {
        QCOMPARE(image.size(), QSize(128, 96));
        // The preview, not the photo: only what lies in the EXIF block was needed.
        QVERIFY(preview.jpeg.size() < 64 * 1024);
    }
}

void ThumbnailUnitsTest::orientationTurnsPreview()
{
    // Orientations 6 and 8 are quarter turns, so width and height swap to 96×128; 1 (none) and 3
    // (a half turn) keep 128×96. The 4×2 test image comes back 2×4, not enlarged to thumbnail
    // size, with its red corner at x 1, y 0.
    const QByteArray preview = ::exifPreview(photo(true)).jpeg;
    QCOMPARE(scaledImage(preview, 1).size(), QSize(128, 96));
    QCOMPARE(scaledImage(preview, 6).size(), QSize(96, 128));
    QCOMPARE(scaledImage(preview, 8).size(), QSize(96, 128));
    QCOMPARE(scaledImage(preview, 3).size(), QSize(128, 96));
    // A quarter turn clockwise puts the top-left corner at the top right.
    QImage marked(4, 2, QImage::Format_RGB32);
    marked.fill(Qt::white);
    marked.setPixel(0, 0, qRgb(255, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    marked.save(&buffer, "png");
    const QImage turned = scaledImage(png, 6);
    QCOMPARE(turned.size(), QSize(2, 4));
    QCOMPARE(turned.pixel(1, 0), qRgb(255, 0, 0));
}

void ThumbnailUnitsTest::heifExif_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("hasPreview");

    // The TIFF bytes of a sample JPEG become the Exif item of each synthetic HEIF; shaped() starts
    // from the default shape and applies one change. Rows before "not HEIF" must yield exactly
    // those bytes, and the rest must yield nothing.
    const QByteArray tiff = tiffBlock(photo(true));
    const auto shaped = [&](auto change) {
        HeifShape shape;
        change(shape);
        return heifPhoto(tiff, shape);
    };
    const QByteArray plain = heifPhoto(tiff, {});
    QTest::newRow("HEIC photo") << plain << true;
    QTest::newRow("64-bit sizes, base offsets, item IDs of 4 bytes")
        << shaped([](HeifShape &s) { s.wide = true; s.ilocVersion = 2; }) << true;
    QTest::newRow("iloc version 0") << shaped([](HeifShape &s) { s.ilocVersion = 0; }) << true;
    QTest::newRow("meta last, running to the end") << shaped([](HeifShape &s) { s.metaLast = true; }) << true;
    QTest::newRow("item inside idat") << shaped([](HeifShape &s) { s.inIdat = true; }) << true;
    QTest::newRow("only a compatible brand") << shaped([](HeifShape &s) { s.brands = "isommif1"; }) << true;
    QTest::newRow("TIFF header right after the offset")
        << shaped([](HeifShape &s) { s.marker = false; s.tiffOffset = 0; }) << true;

    QTest::newRow("not HEIF") << shaped([](HeifShape &s) { s.brands = "isommp41"; }) << false;
    QTest::newRow("no Exif item") << shaped([](HeifShape &s) { s.itemType = "mime"; }) << false;
    // 0xFFFF claims 65535 entries where two exist; in the wide shape, 0xFFFFFFFF does the same in
    // 32 bits.
    QTest::newRow("infe count huge") << shaped([](HeifShape &s) { s.infeCount = 0xFFFF; }) << false;
    QTest::newRow("infe count huge, 32 bits")
        << shaped([](HeifShape &s) { s.wide = true; s.infeCount = 0xFFFFFFFF; }) << false;
    // Stretches the item's length past the head: by 16 bytes, or in the wide shape by a value near
    // the top of the signed 64-bit range, where adding the offset would overflow.
    QTest::newRow("iloc extent past the head") << shaped([](HeifShape &s) { s.extraLength = 16; }) << false;
    QTest::newRow("iloc extent past the head, 64 bits")
        << shaped([](HeifShape &s) { s.wide = true; s.extraLength = 0x7FFFFFFFFFFFFF00; }) << false;
    // The item lies at the end of the default layout, so cutting 500 bytes ends the head inside
    // it.
    QTest::newRow("head ending inside the Exif item") << plain.chopped(500) << false;
    QTest::newRow("TIFF offset past the item") << shaped([](HeifShape &s) { s.tiffOffset = 0xFFFFFFF0; }) << false;
    QTest::newRow("item holding no TIFF header") << shaped([](HeifShape &s) { s.tiffOffset = 2; }) << false;
    QByteArray far = plain;
    // The size field is the four bytes before the first "meta". 0x7FFFFFFF points far past the
    // end, and 4 is below the 8-byte header.
    const qsizetype metaAt = far.indexOf("meta") - 4;
    far.replace(metaAt, 4, bigEndian(0x7FFFFFFF, 4));
    QTest::newRow("box size past the end") << far << false;
    QByteArray small = plain;
    small.replace(metaAt, 4, bigEndian(4, 4));
    QTest::newRow("box size smaller than its header") << small << false;
    QByteArray stray = plain;
    // The first "hdlr" found is the box type; renaming it leaves meta without a handler box.
    stray.replace(stray.indexOf("hdlr"), 4, "pict");
    QTest::newRow("no hdlr") << stray << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void ThumbnailUnitsTest::heifExif()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, hasPreview);
    // The block must equal the TIFF bytes exactly, so the reader has applied both iloc's offset
    // and the item's own leading offset. The thumbnail then comes from the JPEG preview inside
    // that block.
    const QByteArray block = heifExifBlock(head);
    QCOMPARE(block == tiffBlock(photo(true)), hasPreview);
    QCOMPARE(block.isEmpty(), !hasPreview);
    const QImage image = thumbnailFromHead(head);
    QCOMPARE(!image.isNull(), hasPreview);
    if (hasPreview)
        QCOMPARE(image.size(), QSize(128, 96));
}

void ThumbnailUnitsTest::heifNamesWanted()
{
    // Names are judged by their last extension, in either case: HEIC and heif pass, while a name
    // that merely contains .heic does not.
    QVERIFY(isPhoneImageName(QStringLiteral("IMG_0001.HEIC")));
    QVERIFY(isPhoneImageName(QStringLiteral("PXL_20261213.heif")));
    QVERIFY(!isPhoneImageName(QStringLiteral("notes.heic.txt")));
}

void ThumbnailUnitsTest::freedesktopUri_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("uri");
    // Characters in the kept row pass through unchanged, those in the escaped row become %XX, and
    // é becomes its two UTF-8 bytes C3 A9.
    QTest::newRow("plain") << "/home/ann/Pictures/a.png" << "file:///home/ann/Pictures/a.png";
    QTest::newRow("space") << "/home/ann/My Photos/b c.jpg" << "file:///home/ann/My%20Photos/b%20c.jpg";
    QTest::newRow("kept punctuation") << "/tmp/a-b_c.d!~*'()@&=+$,:x" << "file:///tmp/a-b_c.d!~*'()@&=+$,:x";
    QTest::newRow("escaped punctuation") << "/tmp/#%?;[]{}|\\^\"<>`" << "file:///tmp/%23%25%3F%3B%5B%5D%7B%7D%7C%5C%5E%22%3C%3E%60";
    QTest::newRow("non-ASCII as UTF-8 bytes") << "/tmp/été.jpg" << "file:///tmp/%C3%A9t%C3%A9.jpg";
}

void ThumbnailUnitsTest::freedesktopUri()
{
    QFETCH(QString, path);
    QFETCH(QString, uri);
    QCOMPARE(FreedesktopThumbnail::uri(path), uri);
}

void ThumbnailUnitsTest::freedesktopCurrent_data()
{
    // A thumbnail counts as current only when Thumb::URI equals the file's URI and Thumb::MTime is
    // the file's time, 1700000000, in plain decimal. An older time, another URI, an empty field or
    // "17e8" all fail.
    QTest::addColumn<QString>("thumbUri");
    QTest::addColumn<QString>("thumbMTime");
    QTest::addColumn<bool>("current");
    QTest::newRow("both match") << "file:///a.png" << "1700000000" << true;
    QTest::newRow("older file") << "file:///a.png" << "1699999999" << false;
    QTest::newRow("other file") << "file:///b.png" << "1700000000" << false;
    QTest::newRow("no time") << "file:///a.png" << "" << false;
    QTest::newRow("no URI") << "" << "1700000000" << false;
    QTest::newRow("time not a number") << "file:///a.png" << "17e8" << false;
}

void ThumbnailUnitsTest::freedesktopCurrent()
{
    QFETCH(QString, thumbUri);
    QFETCH(QString, thumbMTime);
    QFETCH(bool, current);
    QCOMPARE(FreedesktopThumbnail::isCurrent(thumbUri, thumbMTime, QStringLiteral("file:///a.png"), 1700000000), current);
}

void ThumbnailUnitsTest::freedesktopReadAndWrite()
{
    QTemporaryDir home;
    // Points XDG_CACHE_HOME into the temporary folder, so thumbnails are written under it rather
    // than the user's own cache.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    const QString path = home.filePath(QStringLiteral("holiday photo.jpg"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The photo has no EXIF preview, so localThumbnail has to decode the 800×600 image, which
        // scales to 128×96.
        file.write(photo(false, 800, 600));
    }
    const QFileInfo info(path);
    const qint64 mtime = info.lastModified().toSecsSinceEpoch();
    const QString uri = FreedesktopThumbnail::uri(path);
    // The name other desktop programs look under: the MD5 of the URI.
    QCOMPARE(FreedesktopThumbnail::fileName(QStringLiteral("file:///home/jens/photos/me.png")),
             QStringLiteral("c6ee772d9e49320e97ec29a7eb5b1697.png"));

    // Missing: decoded and written as the standard has it.
    const QImage made = localThumbnail(path);
    QCOMPARE(made.size(), QSize(128, 96));
    const QString written = FreedesktopThumbnail::folder(QStringLiteral("normal")) + QLatin1Char('/')
        + FreedesktopThumbnail::fileName(uri);
    QVERIFY(QFileInfo::exists(written));
    // The thumbnail file is 0600 and both folders above it are 0700, owner only.
    QCOMPARE(mode(written), 0600);
    QCOMPARE(mode(FreedesktopThumbnail::folder(QStringLiteral("normal"))), 0700);
    QCOMPARE(mode(home.filePath(QStringLiteral("cache/thumbnails"))), 0700);
    const QImage stored(written, "png");
    QCOMPARE(stored.text(QStringLiteral("Thumb::URI")), uri);
    QCOMPARE(stored.text(QStringLiteral("Thumb::MTime")), QString::number(mtime));
    QCOMPARE(stored.text(QStringLiteral("Thumb::Size")), QString::number(info.size()));
    QCOMPARE(stored.size(), QSize(128, 96));
    // Exactly one file, hidden ones included, shows that nothing besides the thumbnail was left in
    // the folder.
    QVERIFY(QDir(FreedesktopThumbnail::folder(QStringLiteral("normal"))).entryList(QDir::Files | QDir::Hidden).size() == 1);

    // Present and current (as another program filled it): read, not decoded again.
    QImage other(100, 50, QImage::Format_RGB32);
    other.fill(Qt::green);
    other.setText(QStringLiteral("Thumb::URI"), uri);
    other.setText(QStringLiteral("Thumb::MTime"), QString::number(mtime));
    QVERIFY(other.save(written, "png"));
    // 100×50 is not the size localThumbnail made for this photo, so it returned the stored image,
    // even though that PNG carries no Thumb::Size.
    QCOMPARE(localThumbnail(path).size(), QSize(100, 50));
    // Stale (the file changed since): made again.
    other.setText(QStringLiteral("Thumb::MTime"), QString::number(mtime - 60));
    QVERIFY(other.save(written, "png"));
    // read() gives a null image for a stale entry, and localThumbnail then decodes the photo
    // again.
    QCOMPARE(FreedesktopThumbnail::read(path, mtime), QImage());
    QCOMPARE(localThumbnail(path).size(), QSize(128, 96));
    qunsetenv("XDG_CACHE_HOME");
}

void ThumbnailUnitsTest::phoneCacheKeepsAndForgets()
{
    QTemporaryDir dir;
    PhoneThumbnailCache cache(dir.filePath(QStringLiteral("thumbs")));
    FileEntry entry{QStringLiteral("a.jpg"), QStringLiteral("/sdcard/DCIM/a.jpg"), false, 3000000, QStringLiteral("2026-12-13 10:15")};
    // find() gives nothing for a key never stored, and the key changes with the serial, the size
    // and the modified time.
    const QString key = PhoneThumbnailCache::key(QStringLiteral("SERIAL1"), entry);
    QVERIFY(!cache.find(key));
    QImage image(128, 96, QImage::Format_RGB32);
    image.fill(Qt::blue);
    cache.store(key, image);
    QCOMPARE(cache.find(key)->size(), QSize(128, 96));
    QCOMPARE(mode(cache.folder()), 0700);
    // Another phone, a changed size or time: another file.
    QVERIFY(!cache.find(PhoneThumbnailCache::key(QStringLiteral("SERIAL2"), entry)));
    FileEntry changed = entry;
    changed.modified = QStringLiteral("2026-12-13 10:16");
    QVERIFY(!cache.find(PhoneThumbnailCache::key(QStringLiteral("SERIAL1"), changed)));
    changed = entry;
    changed.size += 1;
    QVERIFY(!cache.find(PhoneThumbnailCache::key(QStringLiteral("SERIAL1"), changed)));
    // Known to have none: a null image, not "never seen".
    const QString none = PhoneThumbnailCache::key(QStringLiteral("SERIAL1"), changed);
    // Storing a null image records that a photo has no thumbnail. find() then returns a present
    // but null image, unlike the empty result for a key never stored.
    cache.store(none, QImage());
    QVERIFY(cache.find(none));
    QVERIFY(cache.find(none)->isNull());
}

void ThumbnailUnitsTest::phoneCacheStaysBounded()
{
    QTemporaryDir dir;
    // Sets a 200 KiB cap for 100 thumbnails of noise, whose pixel values differ from their
    // neighbours.
    const qint64 cap = 200 * 1024;
    PhoneThumbnailCache cache(dir.filePath(QStringLiteral("thumbs")), cap);
    QImage noise(128, 96, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
    QStringList keys;
    for (int i = 0; i < 100; ++i) {
        FileEntry entry{QString::number(i), QStringLiteral("/sdcard/%1.jpg").arg(i), false, i, QString()};
        keys << PhoneThumbnailCache::key(QStringLiteral("S"), entry);
        cache.store(keys.last(), noise);
    }
    // Each file counts as at least 4096 bytes when the folder's total is checked against the cap.
    qint64 bytes = 0;
    for (const QFileInfo &info : QDir(cache.folder()).entryInfoList(QDir::Files))
        bytes += std::max<qint64>(info.size(), 4096);
    QVERIFY2(bytes <= cap, qPrintable(QString::number(bytes)));
    // The newest stay.
    QVERIFY(cache.find(keys.last()));
    QVERIFY(!cache.find(keys.first()));
}

QTEST_MAIN(ThumbnailUnitsTest)
#include "tst_thumbnailunits.moc"
