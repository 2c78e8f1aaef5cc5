/*
 * Reads and writes the 512-byte header blocks of tar streams. parseTarHeader checks a block's
 * checksum and decodes its fields. parseTarPaxRecords and applyTarPaxRecords let a pax extended
 * header replace the name, link, size and time. tarMemberPath turns a member name into a relative
 * path or refuses it. tarHeaderBlocks writes a GNU-style header, preceded by long-name records
 * when a name exceeds 100 bytes. A member's data takes tarPaddedSize(size) bytes after its header.
 */
#include "model/transfer/TarHeader.h"

#include <algorithm>
#include <limits>

namespace {

// A header's text field: its bytes up to the first NUL.
QByteArray textField(QByteArrayView block, qsizetype offset, qsizetype length)
{
    const QByteArrayView field = block.sliced(offset, length);
    // A field with no NUL is read whole, as a name filling all 100 bytes is.
    const qsizetype end = field.indexOf('\0');
    return (end < 0 ? field : field.first(end)).toByteArray();
}

// A numeric field: octal digits between blanks and NULs, or, with the first byte's high bit
// set, a big-endian binary number (how GNU tar writes sizes above 8 GiB).
std::optional<qint64> numberField(QByteArrayView block, qsizetype offset, qsizetype length)
{
    const QByteArrayView field = block.sliced(offset, length);
    // Base-256 sizes are accepted only with a first byte of exactly 0x80. Any other first byte
    // with the high bit set, as in negative values, is refused.
    if (static_cast<unsigned char>(field.front()) & 0x80) {
        if (static_cast<unsigned char>(field.front()) != 0x80)
            return std::nullopt;
        quint64 value = 0;
        for (qsizetype i = 1; i < field.size(); ++i) {
            // Overflow is checked before each shift, so a 12-byte field fits only when its leading
            // value bytes are zero.
            if (value > (std::numeric_limits<quint64>::max() >> 8))
                return std::nullopt;
            value = (value << 8) | static_cast<unsigned char>(field[i]);
        }
        // A value past qint64's range is refused rather than wrapped.
        if (value > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(value);
    }
    qsizetype i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    qint64 value = 0;
    bool digits = false;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '7'; ++i) {
        // Overflow is checked before each multiply.
        if (value > (std::numeric_limits<qint64>::max() >> 3))
            return std::nullopt;
        value = value * 8 + (field[i] - '0');
        digits = true;
    }
    // Only blanks and NULs may follow the digits: "0000644 " and "0000644\0" read as 420, while
    // "12a" is refused.
    for (; i < field.size(); ++i) {
        if (field[i] != ' ' && field[i] != '\0')
            return std::nullopt;
    }
    // A field of blanks and NULs alone reads as 0.
    return digits ? std::optional<qint64>(value) : std::optional<qint64>(0);
}

TarHeader::Type typeOf(char flag)
{
    switch (flag) {
    case '\0':
    // A NUL flag is how old writers marked a regular file, and '7' is a contiguous file, so both
    // read as file.
    case '0':
    case '7':
        return TarHeader::Type::file;
    case '1':
        return TarHeader::Type::hardLink;
    case '2':
        return TarHeader::Type::symbolicLink;
    case '5':
        return TarHeader::Type::folder;
    case 'L':
        return TarHeader::Type::longName;
    case 'K':
        return TarHeader::Type::longLinkName;
    case 'x':
        return TarHeader::Type::pax;
    case 'g':
        return TarHeader::Type::globalPax;
    default:
        // Any other flag, such as a device or a FIFO, reads as special.
        return TarHeader::Type::special;
    }
}

std::optional<qint64> decimal(const QByteArray &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // Empty text, non-digits and negative numbers are all refused.
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

qint64 tarPaddedSize(qint64 size)
{
    // Rounds up to whole blocks: 0 gives 0, 1 gives 512, 512 gives 512 and 513 gives 1024.
    return (size + tarBlockSize - 1) / tarBlockSize * tarBlockSize;
}

bool isTarEndBlock(QByteArrayView block)
{
    // A block that is all NULs marks the archive's end; an empty view counts as one too.
    for (const char byte : block) {
        if (byte != '\0')
            return false;
    }
    return true;
}

std::optional<TarHeader> parseTarHeader(QByteArrayView block)
{
    if (block.size() != tarBlockSize)
        return std::nullopt;
    // The checksum counts the checksum field itself as eight blanks; old writers summed
    // signed bytes, so either sum is taken.
    qint64 unsignedSum = 0;
    qint64 signedSum = 0;
    for (qsizetype i = 0; i < tarBlockSize; ++i) {
        // The eight checksum bytes (148 to 155) count as blanks, adding 8 × 32 = 256 to either
        // sum.
        const bool inChecksum = i >= 148 && i < 156;
        unsignedSum += inChecksum ? ' ' : static_cast<unsigned char>(block[i]);
        signedSum += inChecksum ? ' ' : static_cast<signed char>(block[i]);
    }
    const std::optional<qint64> checksum = numberField(block, 148, 8);
    // A block whose stored checksum matches neither sum is refused whole.
    if (!checksum || (*checksum != unsignedSum && *checksum != signedSum))
        return std::nullopt;

    const std::optional<qint64> mode = numberField(block, 100, 8);
    const std::optional<qint64> size = numberField(block, 124, 12);
    const std::optional<qint64> modified = numberField(block, 136, 12);
    // A malformed mode, size or time refuses the header.
    if (!mode || !size || !modified)
        return std::nullopt;

    TarHeader header;
    header.type = typeOf(block[156]);
    header.name = textField(block, 0, 100);
    header.linkName = textField(block, 157, 100);
    // Keeps only the permission and set-id bits of the mode; any file-type bits are dropped.
    header.mode = int(*mode & 07777);
    header.size = *size;
    header.modified = *modified;
    // Only ustar's magic ("ustar\0"; GNU's "ustar  " keeps the field for other things) has
    // a prefix to put before the name.
    if (block.sliced(257, 6) == QByteArrayView("ustar\0", 6)) {
        const QByteArray prefix = textField(block, 345, 155);
        if (!prefix.isEmpty())
            header.name = prefix + '/' + header.name;
    }
    // A folder, or a link, has no data, whatever its size field says.
    if (header.type == TarHeader::Type::folder || header.type == TarHeader::Type::hardLink
        || header.type == TarHeader::Type::symbolicLink)
        header.size = 0;
    // Old writers marked a folder as a regular file whose name ends in "/".
    if (header.type == TarHeader::Type::file && header.name.endsWith('/'))
        header.type = TarHeader::Type::folder;
    return header;
}

std::optional<QMap<QByteArray, QByteArray>> parseTarPaxRecords(QByteArrayView data)
{
    QMap<QByteArray, QByteArray> records;
    while (!data.isEmpty()) {
        // A NUL marks padding after the last record.
        if (data.front() == '\0')
            break;
        const qsizetype blank = data.indexOf(' ');
        // Each record reads "<length> <key>=<value>\n", where length counts the whole record
        // including its own digits. "12 path=a/b\n" is 12 bytes.
        if (blank <= 0)
            return std::nullopt;
        const std::optional<qint64> length = decimal(data.first(blank).toByteArray());
        // The length must pass the digits and the blank, fit within the data left, and end on the
        // newline.
        if (!length || *length <= blank + 1 || *length > data.size() || data[*length - 1] != '\n')
            return std::nullopt;
        // The record runs from after the blank up to, but not including, the newline.
        const QByteArrayView record = data.sliced(blank + 1, *length - blank - 2);
        const qsizetype equals = record.indexOf('=');
        // A record with no "=" or with an empty key refuses the whole set.
        if (equals <= 0)
            return std::nullopt;
        // A key given twice keeps its later value.
        records.insert(record.first(equals).toByteArray(), record.sliced(equals + 1).toByteArray());
        // Moves to the next record; the loop ends when the data runs out or meets a NUL.
        data = data.sliced(*length);
    }
    return records;
}

bool applyTarPaxRecords(const QMap<QByteArray, QByteArray> &records, TarHeader &header)
{
    // path and linkpath replace the header's names whole, with no 100-byte limit.
    if (records.contains("path"))
        header.name = records.value("path");
    if (records.contains("linkpath"))
        header.linkName = records.value("linkpath");
    if (records.contains("size")) {
        const std::optional<qint64> size = decimal(records.value("size"));
        if (!size)
            return false;
        header.size = *size;
    }
    if (records.contains("mtime")) {
        const QByteArray text = records.value("mtime");
        // The fraction of mtime is dropped, so "123.75" reads as 123. A negative time is refused.
        const std::optional<qint64> seconds = decimal(text.left(text.indexOf('.') < 0 ? text.size() : text.indexOf('.')));
        if (!seconds)
            return false;
        header.modified = *seconds;
    }
    // Keys not present leave the header's values as they were. A false return can leave path and
    // linkpath already changed.
    return true;
}

std::optional<QByteArray> tarMemberPath(const QByteArray &name)
{
    // An absolute name is refused.
    if (name.startsWith('/'))
        return std::nullopt;
    QByteArrayList kept;
    for (const QByteArray &component : name.split('/')) {
        // Empty and "." components are dropped, so "./a//b/" gives "a/b" and "./" gives an empty
        // path. A ".." anywhere refuses the whole name.
        if (component.isEmpty() || component == ".")
            continue;
        if (component == "..")
            return std::nullopt;
        kept << component;
    }
    return kept.join('/');
}

namespace {

char flagOf(TarHeader::Type type)
{
    switch (type) {
    case TarHeader::Type::file:
        return '0';
    case TarHeader::Type::hardLink:
        return '1';
    case TarHeader::Type::symbolicLink:
        return '2';
    case TarHeader::Type::folder:
        return '5';
    case TarHeader::Type::longName:
        return 'L';
    case TarHeader::Type::longLinkName:
        return 'K';
    case TarHeader::Type::pax:
        return 'x';
    case TarHeader::Type::globalPax:
        return 'g';
    case TarHeader::Type::special:
        break;
    }
    // A special entry is written with flag '6', tar's FIFO.
    return '6';
}

// An octal field of `length` bytes: digits, then a NUL.
QByteArray octal(qint64 value, qsizetype length)
{
    // Digits are padded to length − 1 and closed with a NUL: mode 0644 in 8 bytes is "0000644\0".
    return QByteArray::number(value, 8).rightJustified(length - 1, '0') + '\0';
}

QByteArray oneBlock(const TarHeader &header)
{
    QByteArray block(tarBlockSize, '\0');
    const auto put = [&block](qsizetype offset, const QByteArray &bytes) { block.replace(offset, bytes.size(), bytes); };
    // Only the first 100 bytes of the name fit here; tarHeaderBlocks puts a long-name record first
    // for anything longer.
    put(0, header.name.left(100));
    put(100, octal(header.mode & 07777, 8));
    // uid and gid are written as 0.
    put(108, octal(0, 8));
    put(116, octal(0, 8));
    // Below 2^33 (8^11) a size needs at most 11 octal digits, which fit the 12-byte field with its
    // NUL.
    if (header.size < (qint64(1) << 33)) {
        put(124, octal(header.size, 12));
    } else {
        QByteArray binary(12, '\0');
        binary[0] = char(0x80);
        for (int i = 0; i < 8; ++i)
            binary[11 - i] = char((header.size >> (8 * i)) & 0xff);
        put(124, binary);
    }
    // A negative time is written as 0.
    put(136, octal(std::max<qint64>(header.modified, 0), 12));
    block[156] = flagOf(header.type);
    put(157, header.linkName.left(100));
    // GNU's magic, with a NUL as its eighth byte. The reader takes a prefix only under "ustar\0",
    // so the prefix field is left empty.
    put(257, QByteArray("ustar  ", 8));
    // The checksum field must read as blanks while summing, matching how parseTarHeader counts it.
    put(148, QByteArray(8, ' '));
    qint64 sum = 0;
    for (const char byte : std::as_const(block))
        sum += static_cast<unsigned char>(byte);
    // The checksum is written as six octal digits, then a NUL and a blank.
    put(148, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    return block;
}

QByteArray longRecord(TarHeader::Type type, const QByteArray &text)
{
    TarHeader record;
    record.type = type;
    // "././@LongLink" is the name GNU tar gives these records.
    record.name = "././@LongLink";
    // The text plus its closing NUL. A 150-byte name makes size 151, which pads to 512: one header
    // block and one data block.
    record.size = text.size() + 1;
    QByteArray blocks = oneBlock(record) + text + '\0';
    blocks.append(QByteArray(tarPaddedSize(record.size) - record.size, '\0'));
    return blocks;
}

} // namespace

QByteArray tarHeaderBlocks(const TarHeader &header)
{
    QByteArray blocks;
    // A name of exactly 100 bytes fills the field without a NUL, which textField reads whole, so
    // it needs no record.
    if (header.name.size() > 100)
        blocks += longRecord(TarHeader::Type::longName, header.name);
    if (header.linkName.size() > 100)
        blocks += longRecord(TarHeader::Type::longLinkName, header.linkName);
    // The long name comes first, then the long link name, then the entry's own header.
    return blocks + oneBlock(header);
}
