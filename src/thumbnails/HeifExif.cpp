#include "thumbnails/HeifExif.h"

#include <QList>

#include <limits>
#include <optional>

namespace {

// Reads big-endian fields within [at, end); once a read would pass the end, every later one
// yields 0 and `ok` stays false.
struct Reader
{
    QByteArrayView bytes;
    qsizetype at = 0;
    qsizetype end = 0;
    bool ok = true;

    quint64 take(int width)
    {
        if (!ok || width < 0 || width > 8 || end - at < width) {
            ok = false;
            return 0;
        }
        quint64 value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | uchar(bytes.at(at + i));
        at += width;
        return value;
    }

    QByteArrayView takeType()
    {
        if (!ok || end - at < 4) {
            ok = false;
            return {};
        }
        at += 4;
        return bytes.sliced(at - 4, 4);
    }

    void skip(quint64 count)
    {
        if (!ok || count > quint64(end - at)) {
            ok = false;
            return;
        }
        at += qsizetype(count);
    }
};

struct Box
{
    QByteArrayView type;
    qsizetype body = 0; // first byte after the header
    qsizetype end = 0;  // one past the box's last byte
};

// The box at `at`, which must lie wholly before `end`. A size of 0 runs to `end`; 1 means a
// 64-bit size follows the type.
std::optional<Box> boxAt(QByteArrayView bytes, qsizetype at, qsizetype end)
{
    Reader reader{bytes, at, end};
    quint64 size = reader.take(4);
    const QByteArrayView type = reader.takeType();
    if (size == 1)
        size = reader.take(8);
    else if (size == 0)
        size = quint64(end - at);
    if (!reader.ok || size < quint64(reader.at - at) || size > quint64(end - at))
        return {};
    return Box{type, reader.at, at + qsizetype(size)};
}

// The boxes directly inside [begin, end), which they must fill exactly.
std::optional<QList<Box>> children(QByteArrayView bytes, qsizetype begin, qsizetype end)
{
    QList<Box> found;
    for (qsizetype at = begin; at < end;) {
        const std::optional<Box> box = boxAt(bytes, at, end);
        if (!box)
            return {};
        found.append(*box);
        at = box->end;
    }
    return found;
}

const Box *only(const QList<Box> &boxes, const char *type, bool &twice)
{
    const Box *found = nullptr;
    for (const Box &box : boxes) {
        if (box.type != QByteArrayView(type, 4))
            continue;
        twice = twice || found;
        found = &box;
    }
    return found;
}

bool isHeifBrand(QByteArrayView brand)
{
    for (const char *known : {"heic", "heix", "heim", "heis", "mif1", "msf1"})
        if (brand == QByteArrayView(known, 4))
            return true;
    return false;
}

bool hasHeifBrand(QByteArrayView bytes, const Box &ftyp)
{
    Reader reader{bytes, ftyp.body, ftyp.end};
    if (isHeifBrand(reader.takeType()))
        return true;
    reader.take(4); // minor version
    while (reader.ok && reader.at < reader.end)
        if (isHeifBrand(reader.takeType()))
            return true;
    return false;
}

// The ID of the first unprotected item of type "Exif" in `iinf`.
std::optional<quint32> exifItem(QByteArrayView bytes, const Box &iinf)
{
    Reader reader{bytes, iinf.body, iinf.end};
    const quint64 version = reader.take(1);
    reader.take(3);
    // Each entry is a box of at least 8 bytes, so the count cannot make this loop long.
    quint64 count = reader.take(version == 0 ? 2 : 4);
    std::optional<quint32> found;
    for (; reader.ok && count > 0; --count) {
        const std::optional<Box> infe = boxAt(bytes, reader.at, reader.end);
        if (!infe || infe->type != "infe")
            return {};
        reader.at = infe->end;
        Reader entry{bytes, infe->body, infe->end};
        const quint64 entryVersion = entry.take(1);
        entry.take(3);
        // Older entries carry no item type, so they never name the EXIF block.
        if (entryVersion < 2)
            continue;
        const quint64 id = entry.take(entryVersion == 2 ? 2 : 4);
        const quint64 protection = entry.take(2);
        const QByteArrayView type = entry.takeType();
        if (!entry.ok)
            return {};
        if (!found && protection == 0 && type == "Exif")
            found = quint32(id);
    }
    if (!reader.ok)
        return {};
    return found;
}

struct Extent
{
    quint64 offset = 0;
    quint64 length = 0;
};

struct Location
{
    quint64 method = 0; // 0: offsets in the file; 1: offsets in the `idat` box
    QList<Extent> extents;
};

// Where `item` lies, by `iloc`; nothing when it is not listed or its length is left open.
std::optional<Location> itemLocation(QByteArrayView bytes, const Box &iloc, quint32 item)
{
    Reader reader{bytes, iloc.body, iloc.end};
    const quint64 version = reader.take(1);
    reader.take(3);
    if (version > 2)
        return {};
    const quint64 sizes = reader.take(2);
    const int offsetSize = int(sizes >> 12);
    const int lengthSize = int((sizes >> 8) & 0xF);
    const int baseOffsetSize = int((sizes >> 4) & 0xF);
    const int indexSize = version == 0 ? 0 : int(sizes & 0xF);
    for (const int size : {offsetSize, lengthSize, baseOffsetSize, indexSize})
        if (size != 0 && size != 4 && size != 8)
            return {};
    const quint64 extentBytes = quint64(indexSize + offsetSize + lengthSize);
    // Each item takes at least 6 bytes, so the count cannot make this loop long.
    for (quint64 count = reader.take(version == 2 ? 4 : 2); reader.ok && count > 0; --count) {
        const quint64 id = reader.take(version == 2 ? 4 : 2);
        const quint64 method = version == 0 ? 0 : reader.take(2) & 0xF;
        const quint64 dataReference = reader.take(2);
        const quint64 baseOffset = reader.take(baseOffsetSize);
        const quint64 extentCount = reader.take(2);
        if (id != item) {
            reader.skip(extentCount * extentBytes);
            continue;
        }
        // Only this file's own bytes, with every extent's length given.
        if (dataReference != 0 || method > 1 || lengthSize == 0 || extentCount == 0)
            return {};
        Location location{method, {}};
        for (quint64 i = 0; i < extentCount; ++i) {
            reader.take(indexSize);
            const quint64 offset = reader.take(offsetSize);
            const quint64 length = reader.take(lengthSize);
            if (!reader.ok || offset > std::numeric_limits<quint64>::max() - baseOffset)
                return {};
            location.extents.append({baseOffset + offset, length});
        }
        return location;
    }
    return {};
}

} // namespace

QByteArray heifExifBlock(QByteArrayView head)
{
    const qsizetype size = head.size();
    const std::optional<Box> ftyp = boxAt(head, 0, size);
    if (!ftyp || ftyp->type != "ftyp" || !hasHeifBrand(head, *ftyp))
        return {};
    std::optional<Box> meta;
    for (qsizetype at = ftyp->end; at < size && !meta;) {
        const std::optional<Box> box = boxAt(head, at, size);
        if (!box)
            return {};
        if (box->type == "meta")
            meta = box;
        at = box->end;
    }
    // `meta` is a full box: its version and flags come before its children.
    if (!meta || meta->end - meta->body < 4)
        return {};
    const std::optional<QList<Box>> inside = children(head, meta->body + 4, meta->end);
    if (!inside)
        return {};
    bool twice = false;
    const Box *hdlr = only(*inside, "hdlr", twice);
    const Box *iinf = only(*inside, "iinf", twice);
    const Box *iloc = only(*inside, "iloc", twice);
    const Box *idat = only(*inside, "idat", twice);
    if (twice || !hdlr || !iinf || !iloc)
        return {};
    Reader handler{head, hdlr->body, hdlr->end};
    handler.take(8); // version, flags, pre_defined
    if (handler.takeType() != "pict" || !handler.ok)
        return {};

    const std::optional<quint32> item = exifItem(head, *iinf);
    if (!item)
        return {};
    const std::optional<Location> location = itemLocation(head, *iloc, *item);
    if (!location || (location->method == 1 && !idat))
        return {};
    const qsizetype origin = location->method == 1 ? idat->body : 0;
    const quint64 room = quint64((location->method == 1 ? idat->end : size) - origin);
    QByteArray block;
    for (const Extent &extent : location->extents) {
        // Overlapping extents could otherwise add up to far more than was read.
        if (extent.offset > room || extent.length > room - extent.offset
            || extent.length > quint64(size - block.size()))
            return {};
        block += head.sliced(origin + qsizetype(extent.offset), qsizetype(extent.length));
    }

    // The item starts with the offset of the TIFF header past its own four bytes, usually
    // over an "Exif\0\0" marker; a writer that put the marker there and counted 0 is met too.
    Reader start{block, 0, block.size()};
    const quint64 skipped = start.take(4);
    start.skip(skipped);
    if (!start.ok)
        return {};
    QByteArrayView tiff = QByteArrayView(block).sliced(start.at);
    if (tiff.startsWith(QByteArrayView("Exif\0\0", 6)))
        tiff = tiff.sliced(6);
    if (!tiff.startsWith(QByteArrayView("MM\0*", 4)) && !tiff.startsWith(QByteArrayView("II*\0", 4)))
        return {};
    return tiff.toByteArray();
}
