// A folder's tar stream on this computer: the header rules, the member names that may be
// written, what toybox's tar writes unpacked whole in pieces of any size, a hostile stream
// that never writes outside its folder, and a local folder written as a stream toybox's tar
// unpacks whole.
#include "bridge/TarPacker.h"
#include "bridge/TarUnpacker.h"
#include "model/transfer/TarHeader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// One header block with a correct checksum; `magic` "ustar\0" (with a prefix field) or GNU's.
QByteArray headerBlock(const QByteArray &name, char type, qint64 size, const QByteArray &link = {},
                       qint64 modified = 1600000000, int mode = 0644, const QByteArray &prefix = {})
{
    // Fields sit at the ustar offsets: name 0, mode 100, owner 108, group 116, size 124, time 136,
    // checksum 148, type 156, link 157, magic 257, prefix 345; numbers are zero-padded octal text.
    QByteArray block(tarBlockSize, '\0');
    auto put = [&block](int offset, const QByteArray &text) { block.replace(offset, text.size(), text); };
    put(0, name.left(100));
    // Mode 0644 is written as "0000644", seven digits before the field's closing zero byte.
    put(100, QByteArray::number(mode, 8).rightJustified(7, '0'));
    put(108, "0000000");
    put(116, "0000000");
    put(124, QByteArray::number(size, 8).rightJustified(11, '0'));
    put(136, QByteArray::number(modified, 8).rightJustified(11, '0'));
    block[156] = type;
    put(157, link.left(100));
    // With a prefix the block gets the POSIX magic and version "00"; without one, GNU's "ustar"
    // followed by two spaces and a NUL, so both header kinds are produced.
    put(257, prefix.isEmpty() ? QByteArray("ustar  ", 8) : QByteArray("ustar\0" "00", 8));
    put(345, prefix);
    // The checksum is summed with its own eight bytes set to spaces, as the tar format requires,
    // so this must come before the loop.
    put(148, "        ");
    int sum = 0;
    for (const char byte : std::as_const(block))
        sum += static_cast<unsigned char>(byte);
    // Six octal digits, then NUL and space, fill the eight-byte checksum field.
    put(148, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    return block;
}

// The data is followed by zeros up to tarPaddedSize of its length, so the next header starts where
// a reader expects it.
QByteArray member(const QByteArray &name, char type, const QByteArray &data = {}, const QByteArray &link = {})
{
    QByteArray bytes = headerBlock(name, type, data.size(), link) + data;
    bytes.append(QByteArray(tarPaddedSize(data.size()) - data.size(), '\0'));
    return bytes;
}

// Two zero blocks are tar's end mark; streams without them are refused below.
QByteArray endOfStream()
{
    return QByteArray(2 * tarBlockSize, '\0');
}

// A file that cannot be opened reads as empty.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each entry below `root` with its kind, bytes, mode and modification time, sorted.
QStringList detailsOf(const QString &root)
{
    // Each line is "path folder mode time" or "path file <hex bytes> mode time", or "path link to
    // target" for a symbolic link; paths are relative to root.
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat status {};
        // lstat describes a link itself instead of following it; an entry gone since it was listed
        // is skipped.
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        // Cutting root's length plus one drops the root and its slash.
        const QString relative = path.mid(root.size() + 1);
        const QString kind = S_ISDIR(status.st_mode) ? QStringLiteral("folder")
                                                     : QStringLiteral("file ") + QString::fromLatin1(contentsOf(path).toHex());
        // A link is told by where it points; its own mode and date mean nothing.
        if (S_ISLNK(status.st_mode))
            entries << relative + QStringLiteral(" link to ") + QFileInfo(path).symLinkTarget().mid(root.size() + 1);
        else
            entries << QStringLiteral("%1 %2 %3 %4").arg(relative, kind).arg(status.st_mode & 0777, 0, 8).arg(qint64(status.st_mtime));
    }
    // Sorting makes two trees compare equal whatever order the walk took.
    entries.sort();
    return entries;
}

void writeFile(const QString &path, const QByteArray &bytes, int mode, qint64 modified)
{
    // Missing parent folders are made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // The mode is set after writing, so the umask at creation has no say in it.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    const timespec times[2] = {{time_t(modified), 0}, {time_t(modified), 0}};
    // Access and modification times both become `modified`, with zero nanoseconds.
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

// Making entries inside a folder moves its time, so this is called only after the folder's
// contents exist.
void setFolderDate(const QString &path, qint64 modified)
{
    const timespec times[2] = {{time_t(modified), 0}, {time_t(modified), 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

} // namespace

class TarStreamTest : public QObject
{
    Q_OBJECT

private slots:
    void headerReadsItsFields_data();
    void headerReadsItsFields();
    void memberPathStaysInside_data();
    void memberPathStaysInside();
    void unpacksWhatToyboxWrites_data();
    void unpacksWhatToyboxWrites();
    void hostileStreamWritesNothingOutside_data();
    void hostileStreamWritesNothingOutside();
    void packedFolderUnpacksWhole();
    void packedListHoldsOnlyItsFiles();
};

// Invalid rows carry zeros in the other columns, which are never compared.
void TarStreamTest::headerReadsItsFields_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("modified");

    QTest::newRow("file") << headerBlock("./a.txt", '0', 5) << true << int(TarHeader::Type::file)
                          << QByteArray("./a.txt") << qint64(5) << qint64(1600000000);
    // A NUL type flag, as older tar writers leave it, is read as a regular file.
    QTest::newRow("old file flag") << headerBlock("a", '\0', 1) << true << int(TarHeader::Type::file)
                                   << QByteArray("a") << qint64(1) << qint64(1600000000);
    QTest::newRow("folder") << headerBlock("./d/", '5', 0) << true << int(TarHeader::Type::folder)
                            << QByteArray("./d/") << qint64(0) << qint64(1600000000);
    // The prefix and name are joined with a slash, giving "deep/er/b.txt"; the time 7 shows the
    // time field is read from the block.
    QTest::newRow("ustar prefix") << headerBlock("b.txt", '0', 0, {}, 7, 0644, "deep/er") << true
                                  << int(TarHeader::Type::file) << QByteArray("deep/er/b.txt") << qint64(0) << qint64(7);
    QTest::newRow("symbolic link") << headerBlock("l", '2', 0, "a") << true << int(TarHeader::Type::symbolicLink)
                                   << QByteArray("l") << qint64(0) << qint64(1600000000);
    // The header claims 99 bytes, but a hard link has no data blocks, so its size reads as 0.
    QTest::newRow("hard link carries no data") << headerBlock("h", '1', 99, "a") << true << int(TarHeader::Type::hardLink)
                                               << QByteArray("h") << qint64(0) << qint64(1600000000);
    // A long-name or pax header keeps its own data size, since that data holds the next member's
    // name or attributes.
    QTest::newRow("GNU long name") << headerBlock("././@LongLink", 'L', 300) << true << int(TarHeader::Type::longName)
                                   << QByteArray("././@LongLink") << qint64(300) << qint64(1600000000);
    QTest::newRow("pax") << headerBlock("PaxHeaders/a", 'x', 30) << true << int(TarHeader::Type::pax)
                         << QByteArray("PaxHeaders/a") << qint64(30) << qint64(1600000000);
    // Type '6' is a FIFO in ustar, read as special.
    QTest::newRow("pipe") << headerBlock("p", '6', 0) << true << int(TarHeader::Type::special)
                          << QByteArray("p") << qint64(0) << qint64(1600000000);
    QByteArray big = headerBlock("big", '0', 0);
    // 9 GiB in GNU's binary form; the checksum is made again over it.
    big.replace(124, 12, QByteArray("\x80\0\0\0\0\0\0\x02\x40\0\0\0", 12));
    // The size field changed, so the checksum is worked out again the same way headerBlock does
    // it.
    big.replace(148, 8, "        ");
    int sum = 0;
    for (const char byte : std::as_const(big))
        sum += static_cast<unsigned char>(byte);
    big.replace(148, 8, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    QTest::newRow("binary size") << big << true << int(TarHeader::Type::file) << QByteArray("big")
                                 << qint64(9) * 1024 * 1024 * 1024 << qint64(1600000000);
    QByteArray damaged = headerBlock("a", '0', 5);
    // One changed name byte with the old checksum makes the sum disagree.
    damaged[0] = 'b';
    QTest::newRow("wrong checksum") << damaged << false << 0 << QByteArray() << qint64(0) << qint64(0);
    QByteArray letters = headerBlock("a", '0', 5);
    // '9' and 'x' are not octal digits, so the size cannot be read.
    letters.replace(124, 3, "9x9");
    QTest::newRow("size not octal") << letters << false << 0 << QByteArray() << qint64(0) << qint64(0);
    // A block cut to 511 bytes is refused rather than read.
    QTest::newRow("short block") << headerBlock("a", '0', 5).left(511) << false << 0 << QByteArray() << qint64(0) << qint64(0);
}

void TarStreamTest::headerReadsItsFields()
{
    QFETCH(QByteArray, block);
    QFETCH(bool, valid);
    const std::optional<TarHeader> header = parseTarHeader(block);
    QCOMPARE(header.has_value(), valid);
    if (!valid)
        return;
    // QTEST compares the value with the current row's column of that name.
    QTEST(int(header->type), "type");
    QTEST(header->name, "name");
    QTEST(header->size, "size");
    QTEST(header->modified, "modified");
}

// An empty path means the folder itself and is kept; no value means the name is refused. "./",
// doubled slashes, "." parts and a trailing slash are dropped.
void TarStreamTest::memberPathStaysInside_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<std::optional<QByteArray>>("path");
    QTest::newRow("the folder itself") << QByteArray("./") << std::optional<QByteArray>(QByteArray());
    QTest::newRow("dot") << QByteArray(".") << std::optional<QByteArray>(QByteArray());
    QTest::newRow("file") << QByteArray("./a b/c 'd'.txt") << std::optional<QByteArray>("a b/c 'd'.txt");
    QTest::newRow("doubled slashes and dots") << QByteArray(".//a/./b/") << std::optional<QByteArray>("a/b");
    // Only ".." as a whole part counts as a parent; "..a" and "b.." are ordinary names.
    QTest::newRow("dots in a name") << QByteArray("./..a/b..") << std::optional<QByteArray>("..a/b..");
    QTest::newRow("parent") << QByteArray("../x") << std::optional<QByteArray>();
    // The path is refused although "a/.." would first come back to the folder, since it then
    // leaves it.
    QTest::newRow("parent inside") << QByteArray("./a/../../x") << std::optional<QByteArray>();
    QTest::newRow("absolute") << QByteArray("/etc/passwd") << std::optional<QByteArray>();
}

void TarStreamTest::memberPathStaysInside()
{
    QFETCH(QByteArray, name);
    QTEST(tarMemberPath(name), "path");
}

// A piece of 1 splits every header; 777 is not a multiple of the block size, so headers straddle
// pieces; 65536 holds several members at once.
void TarStreamTest::unpacksWhatToyboxWrites_data()
{
    QTest::addColumn<int>("piece");
    QTest::newRow("a byte at a time") << 1;
    QTest::newRow("odd pieces") << 777;
    QTest::newRow("large pieces") << 65536;
}

void TarStreamTest::unpacksWhatToyboxWrites()
{
    QFETCH(int, piece);
    const QString toybox = QStandardPaths::findExecutable(QStringLiteral("toybox"));
    // Without toybox the test is skipped, not failed.
    if (toybox.isEmpty())
        QSKIP("toybox is needed (Debian package toybox)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("phone"));
    writeFile(source + "/a.txt", "alpha", 0644, 1500000000);
    writeFile(source + "/with space 'and' \"quotes\".txt", "q", 0600, 1500000100);
    // A 150-letter name does not fit the 100-byte name field, so tar must use a longer-name form
    // for it.
    writeFile(source + "/sub/" + QString(150, QLatin1Char('n')) + ".bin", QByteArray(70000, 'z'), 0640, 1500000200);
    writeFile(source + "/sub/deeper/empty.txt", {}, 0644, 1500000300);
    QVERIFY(QFile::link(QStringLiteral("a.txt"), source + "/link to a"));
    // "hard" shares a.txt's inode, so it has the same bytes, mode and time.
    QVERIFY(::link(QFile::encodeName(source + "/a.txt").constData(), QFile::encodeName(source + "/hard").constData()) == 0);
    QVERIFY(QDir().mkpath(source + "/empty"));
    // Folder times are set last, after their contents exist.
    setFolderDate(source + "/empty", 1400000000);
    setFolderDate(source + "/sub/deeper", 1400000100);
    setFolderDate(source + "/sub", 1400000200);

    QProcess tar;
    tar.setWorkingDirectory(source);
    // -c creates, -h follows symbolic links, -f - writes the stream to standard output, and "."
    // names the members "./...".
    tar.start(toybox, {QStringLiteral("tar"), QStringLiteral("-chf"), QStringLiteral("-"), QStringLiteral(".")});
    QVERIFY(tar.waitForFinished(30000));
    QCOMPARE(tar.exitCode(), 0);
    const QByteArray stream = tar.readAllStandardOutput();

    const QString copy = dir.filePath(QStringLiteral("copy"));
    std::optional<QString> failure;
    {
        TarUnpacker unpacker(copy);
        // The stream is fed in slices of `piece` bytes; the last slice holds whatever remains.
        for (qsizetype at = 0; at < stream.size(); at += piece)
            unpacker.add(QByteArrayView(stream).sliced(at, std::min<qsizetype>(piece, stream.size() - at)));
        // finish returns a failure message, or nothing when the stream was accepted.
        failure = unpacker.finish();
    }
    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
    // The link is followed, as adb pull follows it: a file with what it points at.
    QVERIFY(QFile::remove(source + "/link to a"));
    // tar -h stored the link as a copy of a.txt, so the source link is replaced by the same bytes,
    // mode and time before the trees are compared.
    writeFile(source + "/link to a", "alpha", 0644, 1500000000);
    QCOMPARE(detailsOf(copy), detailsOf(source));
}

void TarStreamTest::hostileStreamWritesNothingOutside_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("tree");

    // `tree` is what is left under root afterwards, folders ending in '/'; a refused stream may
    // keep members written before the bad one, as "ok" shows in the next row.
    QTest::newRow("plain") << member("./", '5') + member("./d/f", '0', "x") + endOfStream() << true
                           << QStringList{"d/", "d/f"};
    QTest::newRow("parent") << member("./ok", '0', "x") + member("../escaped", '0', "x") + endOfStream() << false
                            << QStringList{"ok"};
    QTest::newRow("parent inside") << member("./a/../../escaped", '0', "x") + endOfStream() << false << QStringList{};
    QTest::newRow("absolute") << member("/tmp/escaped", '0', "x") + endOfStream() << false << QStringList{};
    // The long name names the following member, so "harmless" would be written at ../escaped.
    QTest::newRow("long name leading out") << member("././@LongLink", 'L', QByteArray("../escaped\0", 11))
            + member("harmless", '0', "x") + endOfStream() << false << QStringList{};
    // A pax record starts with its own length: "19 path=../escaped\n" is 2 + 1 + 5 + 10 + 1 = 19
    // bytes.
    QTest::newRow("pax path leading out") << member("PaxHeaders/x", 'x', "19 path=../escaped\n")
            + member("harmless", '0', "x") + endOfStream() << false << QStringList{};
    // The link points to root's parent, so a file written through it would land beside the copy.
    QTest::newRow("symbolic link out, then a file through it")
        << member("./l", '2', {}, "..") + member("./l/escaped", '0', "x") + endOfStream() << false << QStringList{};
    QTest::newRow("hard link to a file outside") << member("./h", '1', {}, "../../etc/passwd") + endOfStream()
                                                 << false << QStringList{};
    QTest::newRow("hard link inside") << member("./f", '0', "x") + member("./h", '1', {}, "./f") + endOfStream()
                                      << true << QStringList{"f", "h"};
    // A second member with the same name is refused, and the first one's file stays.
    QTest::newRow("a file twice") << member("./f", '0', "x") + member("./f", '0', "y") + endOfStream() << false
                                  << QStringList{"f"};
    // This keeps the header and two of the three data bytes, so the data ends early.
    QTest::newRow("cut short") << member("./f", '0', "xyz").left(tarBlockSize + 2) << false << QStringList{"f"};
    // Without the two zero blocks the stream is refused, although its file was already written.
    QTest::newRow("no end mark") << member("./f", '0', "x") << false << QStringList{"f"};
    // Blocks of 'g' bytes cannot pass the header checksum.
    QTest::newRow("garbage") << QByteArray(2048, 'g') << false << QStringList{};
}

void TarStreamTest::hostileStreamWritesNothingOutside()
{
    QFETCH(QByteArray, stream);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Root sits two levels down, so anything written beside it or above it shows in the checks at
    // the end.
    const QString root = dir.filePath(QStringLiteral("deep/copy"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("deep"))));
    // Root is not made beforehand; the last checks expect "copy" in every row, so the unpacker
    // makes it itself.
    TarUnpacker unpacker(root);
    unpacker.add(stream);
    // A stream counts as accepted when finish reports no failure.
    QCOMPARE(!unpacker.finish().has_value(), accepted);
    QStringList tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree << path.mid(root.size() + 1) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
    }
    tree.sort();
    QTEST(tree, "tree");
    // Nothing beside or above the copy.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("deep"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("copy")});
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("deep")});
}

// The stream goes the other way: TarPacker writes it here and toybox's tar unpacks it, the way the
// phone would.
void TarStreamTest::packedFolderUnpacksWhole()
{
    const QString toybox = QStandardPaths::findExecutable(QStringLiteral("toybox"));
    if (toybox.isEmpty())
        QSKIP("toybox is needed (Debian package toybox)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("computer"));
    writeFile(source + "/a.txt", "alpha", 0644, 1500000000);
    writeFile(source + "/with space 'and' \"quotes\".txt", "q", 0600, 1500000100);
    // 700000 bytes span many pieces from next(), and the 150-letter name again needs a longer-name
    // form.
    writeFile(source + "/sub/" + QString(150, QLatin1Char('n')) + ".bin", QByteArray(700000, 'z'), 0640, 1500000200);
    writeFile(source + "/sub/deeper/empty.txt", {}, 0644, 1500000300);
    // A 120-letter link name also passes the 100-byte field; its target "../a.txt" shows as
    // "a.txt" in detailsOf.
    QVERIFY(QFile::link(QStringLiteral("../a.txt"), source + "/sub/" + QString(120, QLatin1Char('l'))));
    QVERIFY(QDir().mkpath(source + "/empty"));
    setFolderDate(source + "/empty", 1400000000);
    setFolderDate(source + "/sub/deeper", 1400000100);
    setFolderDate(source + "/sub", 1400000200);

    TarPacker packer(source);
    QByteArray stream;
    // next() yields pieces until an empty one; a failure is checked only after the loop.
    for (QByteArray piece = packer.next(); !piece.isEmpty(); piece = packer.next())
        stream += piece;
    QVERIFY2(!packer.failure(), qPrintable(packer.failure().value_or(QString())));

    const QString copy = dir.filePath(QStringLiteral("phone"));
    QVERIFY(QDir().mkpath(copy));
    QProcess tar;
    tar.setWorkingDirectory(copy);
    tar.start(toybox, {QStringLiteral("tar"), QStringLiteral("-xof"), QStringLiteral("-")});
    QVERIFY(tar.waitForStarted());
    tar.write(stream);
    // Closing the write side gives tar the end of its input so it can finish.
    tar.closeWriteChannel();
    QVERIFY(tar.waitForFinished(30000));
    QVERIFY2(tar.exitCode() == 0, tar.readAllStandardError().constData());
    // Every name, byte, mode and time must match, the link's target included.
    QCOMPARE(detailsOf(copy), detailsOf(source));
}

// Packed from a list, the stream holds the listed files and the folders that lead to them,
// nothing else of the folder; a listed file that is gone ends it with a failure.
void TarStreamTest::packedListHoldsOnlyItsFiles()
{
    const QString toybox = QStandardPaths::findExecutable(QStringLiteral("toybox"));
    if (toybox.isEmpty())
        QSKIP("toybox is needed (Debian package toybox)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("computer"));
    writeFile(source + "/a.txt", "alpha", 0644, 1500000000);
    writeFile(source + "/not listed.txt", "no", 0644, 1500000000);
    writeFile(source + "/sub/deeper/b.bin", QByteArray(700000, 'b'), 0640, 1500000200);
    writeFile(source + "/sub/c.txt", "no", 0644, 1500000000);
    writeFile(source + "/other/d.txt", "no", 0644, 1500000000);

    // Listed paths start with '/' and are taken below source.
    TarPacker packer(source, {QStringLiteral("/sub/deeper/b.bin"), QStringLiteral("/a.txt")});
    QByteArray stream;
    for (QByteArray piece = packer.next(); !piece.isEmpty(); piece = packer.next())
        stream += piece;
    QVERIFY2(!packer.failure(), qPrintable(packer.failure().value_or(QString())));
    const QString copy = dir.filePath(QStringLiteral("phone"));
    QVERIFY(QDir().mkpath(copy));
    QProcess tar;
    tar.setWorkingDirectory(copy);
    tar.start(toybox, {QStringLiteral("tar"), QStringLiteral("-xof"), QStringLiteral("-")});
    QVERIFY(tar.waitForStarted());
    tar.write(stream);
    tar.closeWriteChannel();
    QVERIFY(tar.waitForFinished(30000));
    QVERIFY2(tar.exitCode() == 0, tar.readAllStandardError().constData());
    QStringList folders;
    QStringList files;
    // Folder lines hold " folder "; the first space-separated part is the path.
    for (const QString &entry : detailsOf(copy)) {
        if (entry.contains(QStringLiteral(" folder ")))
            folders << entry.section(QLatin1Char(' '), 0, 0);
        else
            files << entry;
    }
    // Only the folders leading to a listed file appear: "other" is absent, and "sub" holds no
    // c.txt.
    QCOMPARE(folders, (QStringList{QStringLiteral("sub"), QStringLiteral("sub/deeper")}));
    QCOMPARE(files, (QStringList{QStringLiteral("a.txt file %1 644 1500000000").arg(QString::fromLatin1(QByteArray("alpha").toHex())),
                                 QStringLiteral("sub/deeper/b.bin file %1 640 1500000200")
                                     .arg(QString::fromLatin1(QByteArray(700000, 'b').toHex()))}));

    // A listed file that does not exist must end the stream with a failure.
    TarPacker broken(source, {QStringLiteral("/a.txt"), QStringLiteral("/gone.txt")});
    // Pieces are drained to the end, since the failure is read only after next() returns empty.
    while (!broken.next().isEmpty()) {
    }
    QVERIFY(broken.failure().has_value());
}

QTEST_GUILESS_MAIN(TarStreamTest)
#include "tst_tarstream.moc"
