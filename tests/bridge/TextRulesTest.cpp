/*
 * Table-driven Qt tests for the functions that turn adb and shell output into values: device
 * lists, escaped ls names and long listings, folder walks, storage volumes and df rows, phone
 * reports, sizes, install, copy and pairing failures, terminal escapes, host and port splitting,
 * and per-process io counters. Each _data slot adds named rows of input and expected result. The
 * slot of the same name fetches one row with QFETCH and compares the parser's answer. A few tests
 * go beyond text: one runs a quoted path through /bin/sh, another sizes a temporary tree on disk.
 */
#include "TextRulesTest.h"

#include "bridge/ADB.h"
#include "bridge/AdbVersion.h"
#include "bridge/CopyFailure.h"
#include "bridge/DeviceList.h"
#include "bridge/FolderWalk.h"
#include "bridge/HostAndPort.h"
#include "bridge/InstallOutcome.h"
#include "bridge/ListedName.h"
#include "bridge/Listing.h"
#include "bridge/ListingReader.h"
#include "bridge/PairingFailure.h"
#include "bridge/PairingSupport.h"
#include "bridge/PhoneReport.h"
#include "bridge/ProcessIo.h"
#include "bridge/ShellQuote.h"
#include "bridge/StatOutput.h"
#include "bridge/StorageLayout.h"
#include "bridge/TerminalText.h"
#include "common/NameOrder.h"
#include "model/Sizing.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using OptionalText = std::optional<QString>;
using OptionalSize = std::optional<qint64>;
using OptionalIo = std::optional<ProcessIo>;

// Each row pairs output with the line expected back. That is the last line that is neither blank
// nor a progress line like "[ 50%] path", trimmed at both ends, or "Transfer failed" when no such
// line is left.
void TextRulesTest::lastMeaningfulLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("empty") << QString() << "Transfer failed";
    // Progress lines joined by carriage returns count as separate lines, so a run of them with
    // nothing else still falls back to the default.
    QTest::newRow("progress only") << "[  5%] /sdcard/a\r[ 50%] /sdcard/a\r[100%] /sdcard/a\n" << "Transfer failed";
    QTest::newRow("error, empty line, blanks")
        << "adb: error: failed to stat remote object '/sdcard/nope': No such file or directory\n\n   "
        << "adb: error: failed to stat remote object '/sdcard/nope': No such file or directory";
    QTest::newRow("CRLF lines with blanks") << "  first line \r\n\tsecond line  \r\n" << "second line";
    // A progress line printed after the error does not hide it; the error line before it is
    // returned.
    QTest::newRow("progress after the reason") << "adb: error: boom\n[ 42%] /sdcard/x" << "adb: error: boom";
    // U+00A0 and U+2003 are treated as blanks, so a line holding only them is skipped like an
    // empty one.
    QTest::newRow("no-break space is a blank") << "reason\n\u00a0\u2003\n" << "reason";
}

void TextRulesTest::lastMeaningfulLine()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    QCOMPARE(ADB::lastMeaningfulLine(text), line);
}

// Paths holding characters a POSIX shell would act on: spaces, quotes, $ and backquote
// substitution, ; and *, a line feed, a leading dash, backslash, tab, tilde and !. Each path
// doubles as its row name.
void TextRulesTest::shellQuoteReachesShellAsOneWord_data()
{
    QTest::addColumn<QString>("path");
    for (const char *path : {"/sdcard/My Folder", "/sdcard/it's a test file é.txt", "/sdcard/$HOME", "/sdcard/`id`",
                             "/sdcard/$(echo x)", "/sdcard/a;b", "/sdcard/*", "/sdcard/line\nbreak",
                             "/sdcard/\"double\"", "'", "''", "-rf", "a\\b", "tab\there", "~user", "!event"})
        QTest::newRow(path) << QString::fromUtf8(path);
}

void TextRulesTest::shellQuoteReachesShellAsOneWord()
{
    QFETCH(QString, path);
    // The word must come out of a POSIX shell byte for byte, as one argument.
    QProcess sh;
    // printf '%s|' prints each word it gets followed by '|', and $# is 0 because sh -c gets no
    // further arguments. So "a b" quoted right prints "a b|0". A split word would print "a|b|0",
    // and an unquoted $HOME would print its value.
    sh.start(QStringLiteral("/bin/sh"),
             {QStringLiteral("-c"), QStringLiteral("printf '%s|' ") + shellQuote(path) + QStringLiteral("; printf '%s' \"$#\"")});
    QVERIFY(sh.waitForFinished());
    QCOMPARE(sh.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()), path + QStringLiteral("|0"));
}

void TextRulesTest::shellQuoteExamples()
{
    // Single quotes wrap the text, and an apostrophe becomes '\'' (close, escaped quote, reopen).
    // An empty string still yields two quotes, so the shell sees one empty word.
    QCOMPARE(shellQuote(QStringLiteral("/sdcard/My Folder")), QStringLiteral("'/sdcard/My Folder'"));
    QCOMPARE(shellQuote(QStringLiteral("/sdcard/it's")), QStringLiteral("'/sdcard/it'\\''s'"));
    QCOMPARE(shellQuote(QString()), QStringLiteral("''"));
}

// Rows of adb devices -l output and the AndroidDevice values expected: serial, state and the
// model: field, with the model left empty when that field is absent.
void TextRulesTest::deviceList_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QList<AndroidDevice>>("devices");
    QTest::newRow("heading only") << "List of devices attached\n" << QList<AndroidDevice>{};
    QTest::newRow("empty") << QString() << QList<AndroidDevice>{};
    // Serial and state may be split by several spaces or a tab. Fields such as usb:, product: and
    // transport_id: play no part apart from model:.
    QTest::newRow("usb, several spaces")
        << "List of devices attached\nR58M12ABCDE    device usb:1-1 product:prod1 model:Phone_One device:dev1 transport_id:2\n"
        << QList<AndroidDevice>{{"R58M12ABCDE", "device", "Phone_One"}};
    QTest::newRow("tab, unauthorized, no model")
        << "0123456789ABCDEF\tunauthorized usb:1-2 transport_id:3\n"
        << QList<AndroidDevice>{{"0123456789ABCDEF", "unauthorized", ""}};
    QTest::newRow("wifi")
        << "10.0.0.5:5555 device product:prod2 model:Phone_Two device:dev2 transport_id:4\n"
        << QList<AndroidDevice>{{"10.0.0.5:5555", "device", "Phone_Two"}};
    // Each state as adb 34 prints it in its long listing ("%-22s %s", then the fields).
    const struct
    {
        // One device line, starting with the serial padded to its column.
        const char *line;
        // The expected state, which may hold a space as "no permissions" does; the remarks after
        // it up to the fields are not part of the state.
        const char *state;
    } states[] = {
        {"0123456789ABCDEF       no permissions (missing udev rules? user is in the plugdev group); see "
         "[http://developer.android.com/tools/device.html] usb:1-1 transport_id:1",
         "no permissions"},
        {"0123456789ABCDEF       no permissions (user alice is not in the plugdev group); see "
         "[http://developer.android.com/tools/device.html] usb:3-2 transport_id:7",
         "no permissions"},
        {"0123456789ABCDEF       no permissions; see [http://developer.android.com/tools/device.html] usb:1-1",
         "no permissions"},
        {"0123456789ABCDEF       unauthorized usb:1-1 transport_id:2", "unauthorized"},
        {"0123456789ABCDEF       offline usb:1-1 transport_id:3", "offline"},
        {"0123456789ABCDEF       recovery usb:1-1 product:prod model:Phone_One device:dev transport_id:4", "recovery"},
        {"0123456789ABCDEF       sideload usb:1-1 product:prod model:Phone_One device:dev transport_id:5", "sideload"},
        {"0123456789ABCDEF       bootloader usb:1-1 transport_id:6", "bootloader"},
        {"0123456789ABCDEF       host usb:1-1 transport_id:7", "host"},
        {"192.168.1.5:37001      authorizing transport_id:8", "authorizing"},
        {"192.168.1.5:37001      connecting transport_id:9", "connecting"},
    };
    // Each row name is the state plus the line's last field, which keeps the three "no
    // permissions" rows apart. The expected serial is the line's first space-separated word, and a
    // model is expected only where model:Phone_One appears. A trailing empty line shows that blank
    // lines are dropped.
    for (const auto &state : states) {
        const QString line = QString::fromUtf8(state.line);
        const QString model = line.contains("model:Phone_One") ? "Phone_One" : "";
        QTest::addRow("%s: %s", state.state, qPrintable(line.section(' ', -1)))
            << "List of devices attached\n" + line + "\n\n"
            << QList<AndroidDevice>{{line.section(' ', 0, 0), QString::fromUtf8(state.state), model}};
    }
    // Several lines are dropped: server notices starting with "* ", the heading, a serial with no
    // state and a line of blanks. Devices come back in printed order, B before A, not sorted.
    QTest::newRow("server notices, lone serial, blanks, order kept")
        << "* daemon not running; starting now at tcp:5037\n* daemon started successfully\n"
           "List of devices attached\nLONESERIAL\n   \t \nB offline\nA device model:M\n\n"
        << QList<AndroidDevice>{{"B", "offline", ""}, {"A", "device", "M"}};
}

void TextRulesTest::deviceList()
{
    QFETCH(QString, output);
    QFETCH(QList<AndroidDevice>, devices);
    QCOMPARE(parseDeviceList(output), devices);
}

// displayName turns each underscore in the model into a space, keeping doubled and trailing ones.
// Without a model it falls back to the serial, and it adds any state other than "device" in
// parentheses.
void TextRulesTest::displayName_data()
{
    QTest::addColumn<AndroidDevice>("device");
    QTest::addColumn<QString>("name");
    QTest::newRow("model") << AndroidDevice{"S1", "device", "Pixel_4a__5G_"} << "Pixel 4a  5G ";
    QTest::newRow("no model") << AndroidDevice{"S1", "device", ""} << "S1";
    QTest::newRow("unauthorized") << AndroidDevice{"S1", "unauthorized", ""} << "S1 (unauthorized)";
    QTest::newRow("offline with model") << AndroidDevice{"S1", "offline", "Phone_Two"} << "Phone Two (offline)";
    QTest::newRow("no permissions") << AndroidDevice{"S1", "no permissions", ""} << "S1 (no permissions)";
}

// Several serials count as network connections: host:port with a numeric port, a bracketed IPv6
// address, a host name, or an mDNS name ending in ._adb-tls-connect._tcp. A USB serial, an
// emulator name and a colon followed by letters do not.
void TextRulesTest::overNetwork_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("network");
    QTest::newRow("usb") << "0123456789ABCDEF" << false;
    QTest::newRow("emulator") << "emulator-5554" << false;
    QTest::newRow("address") << "192.168.1.5:5555" << true;
    QTest::newRow("loopback") << "127.0.0.1:6037" << true;
    QTest::newRow("IPv6 address") << "[fe80::1c2d:3e4f]:41235" << true;
    QTest::newRow("host name") << "phone.local:5555" << true;
    QTest::newRow("mDNS, paired") << "adb-0123456789ABCDEF-AbCdEf._adb-tls-connect._tcp" << true;
    QTest::newRow("colon without a port") << "odd:serial" << false;
}

void TextRulesTest::overNetwork()
{
    QFETCH(QString, serial);
    QFETCH(bool, network);
    QCOMPARE((AndroidDevice{serial, "offline", ""}.overNetwork()), network);
}

void TextRulesTest::displayName()
{
    QFETCH(AndroidDevice, device);
    QFETCH(QString, name);
    QCOMPARE(device.displayName(), name);
}

void TextRulesTest::listedName_data()
{
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "it's é.txt" << "it's é.txt";
    QTest::newRow("spaces") << "\\ a\\ b\\ " << " a b ";
    QTest::newRow("backslashes") << "a\\\\b\\\\\\\\" << "a\\b\\\\";
    QTest::newRow("controls by letter") << "\\a\\b\\e\\f\\n\\r\\t\\v" << "\a\b\x1b\f\n\r\t\v";
    QTest::newRow("controls in octal") << "x\\001\\177y" << "x\x01\x7fy";
    // Three escaped octal bytes that form one UTF-8 character together decode to that character,
    // here U+FFFE.
    QTest::newRow("a character written as its bytes") << "u\\357\\277\\276" << "u\uFFFE";
    // Characters printed as they are, a combining accent included, pass through unchanged.
    QTest::newRow("multibyte characters as printed") << "日本😀 e\u0301" << "日本😀 e\u0301";
    QTest::newRow("a byte that is not text") << "inv\\377alid" << "inv\uFFFDalid";
    QTest::newRow("a control character of U+0080 to U+009F") << "nel\\205x" << "nel\uFFFDx";
    QTest::newRow("a lone byte that would join the one before")
        << "\\303\\205" << "\uFFFD\uFFFD";
    // The backslash of an unknown escape becomes U+FFFD and the character after it stays. So
    // "a\q\0" gives a, U+FFFD, q, U+FFFD, 0, since \0 lacks the three octal digits.
    QTest::newRow("escapes toybox never writes") << "a\\q\\0" << "a\uFFFDq\uFFFD0";
    QTest::newRow("NUL and slash") << "\\000\\057" << "\uFFFD\uFFFD";
    QTest::newRow("backslash at the end") << "end\\" << "end\uFFFD";
}

void TextRulesTest::listedName()
{
    QFETCH(QString, printed);
    QFETCH(QString, name);
    QCOMPARE(unescapeListedName(printed), name);
}

// Rows for a name-only listing: each line is one escaped name, and a last line "tessary-ls-status
// N" carries the exit status. Names are compared as a set, so their order is not checked.
void TextRulesTest::nameList_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<std::optional<int>>("status");
    QTest::newRow("escaped names") << "a.txt\n\\ lead\ntrail\\ \ntwo\\nlines\n.hidden\n"
                                   << QStringList{"a.txt", " lead", "trail ", "two\nlines", ".hidden"}
                                   << std::optional<int>();
    QTest::newRow("status line") << "a\ntessary-ls-status\\ 1\ntessary-ls-status 0\n"
                                 << QStringList{"a", "tessary-ls-status 1"} << std::optional<int>(0);
    QTest::newRow("ls could not read it all") << "a\ntessary-ls-status 1\r\n" << QStringList{"a"}
                                              << std::optional<int>(1);
    // A status line that is not last is neither a name nor a status, so the result is just "b" and
    // no status.
    QTest::newRow("status line not last") << "tessary-ls-status 0\nb\n" << QStringList{"b"} << std::optional<int>();
    QTest::newRow("blanks around lines, CRLF") << "  spaced\\ name \t\r\nx\r\n" << QStringList{"spaced name", "x"} << std::optional<int>();
    QTest::newRow("error lines") << "ls: /sdcard/x/: No such file or directory\nls:colon\\ name\n"
                                 << QStringList{"ls:colon name"} << std::optional<int>();
    QTest::newRow("escaped backslash before a blank") << "a\\\\ \nb\\\\\\ \n" << QStringList{"a\\", "b\\ "} << std::optional<int>();
    // U+2028 is not a line break and U+00A0 is not a trimmed blank here, so both stay inside the
    // name.
    QTest::newRow("line separator unescaped") << "ls\u2028sep\n" << QStringList{"ls\u2028sep"} << std::optional<int>();
    QTest::newRow("no-break space is part of a name") << "\u00a0nbsp\u00a0\n" << QStringList{"\u00a0nbsp\u00a0"} << std::optional<int>();
}

void TextRulesTest::nameList()
{
    QFETCH(QString, output);
    QFETCH(QStringList, names);
    QFETCH(std::optional<int>, status);
    QCOMPARE(parseNameList(output), QSet<QString>(names.begin(), names.end()));
    QCOMPARE(nameListStatus(output), status);
}

// Rows of single ls -l lines, read with "/sdcard/" as the folder and hidden names shown. A
// FileEntry holds the name, full path, folder flag, size in bytes and date-time text. Lines that
// are not entries give an empty list.
void TextRulesTest::listingLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<FileEntry>>("entries");
    const QString d = QStringLiteral("/sdcard/");
    QTest::newRow("total") << "total 24" << QList<FileEntry>{};
    QTest::newRow("file with spaces and parentheses")
        << "-rw-rw---- 1 u0_a123 media_rw 1234 2024-05-01 13:45 My File (1).txt"
        << QList<FileEntry>{{"My File (1).txt", d + "My File (1).txt", false, 1234, "2024-05-01 13:45"}};
    QTest::newRow("folder")
        << "drwxrws--- 2 u0_a123 media_rw 3452 2024-05-01 13:45 Alarms"
        << QList<FileEntry>{{"Alarms", d + "Alarms", true, 3452, "2024-05-01 13:45"}};
    // A trailing + after the mode string is accepted and plays no part.
    QTest::newRow("access marker")
        << "-rw-rw----+ 1 u0_a123 media_rw 10 2024-05-01 13:45 notes.txt"
        << QList<FileEntry>{{"notes.txt", d + "notes.txt", false, 10, "2024-05-01 13:45"}};
    // For a link the name stops at " -> " and the target is dropped. The entry is not a folder,
    // and its size is the link's own, 21.
    QTest::newRow("dangling link")
        << "lrwxrwxrwx 1 root root 21 2024-05-01 13:45 old -> /storage/missing"
        << QList<FileEntry>{{"old", d + "old", false, 21, "2024-05-01 13:45"}};
    // A month-name date is not read, so this line gives no entry.
    QTest::newRow("month name date") << "-rw-rw---- 1 u0_a123 media_rw 1234 May  1 13:45 a.txt" << QList<FileEntry>{};
    QTest::newRow("error line") << "ls: /storage/emulated/0/x: Permission denied" << QList<FileEntry>{};
    QTest::newRow("carriage returns around")
        << "\r-rw-r--r-- 1 shell everybody 13 2026-12-10 01:41 it's a test file é.txt\r"
        << QList<FileEntry>{{"it's a test file é.txt", d + "it's a test file é.txt", false, 13, "2026-12-10 01:41"}};
    // The arrow is cut only from links; a regular file keeps " -> " in its name.
    QTest::newRow("arrow in a file name stays")
        << "-rw-r--r-- 1 shell everybody 1 2026-12-10 01:41 a -> b"
        << QList<FileEntry>{{"a -> b", d + "a -> b", false, 1, "2026-12-10 01:41"}};
    QTest::newRow("escaped spaces, leading and trailing")
        << "-rw-r--r-- 1 shell everybody 1 2026-12-10 01:41 \\ lead\\ and\\ trail\\ "
        << QList<FileEntry>{{" lead and trail ", d + " lead and trail ", false, 1, "2026-12-10 01:41"}};
    // A line feed inside a name arrives escaped as \n, so each raw line is still one entry.
    QTest::newRow("line break in a name is one entry")
        << "-rw-r--r-- 1 shell everybody 1 2026-12-10 01:41 two\\nlines\n"
           "-rw-r--r-- 1 shell everybody 2 2026-12-10 01:41 next"
        << QList<FileEntry>{{"two\nlines", d + "two\nlines", false, 1, "2026-12-10 01:41"},
                            {"next", d + "next", false, 2, "2026-12-10 01:41"}};
    // Even a name holding an escaped line feed and a whole listing line yields one entry, because
    // that text is escaped.
    QTest::newRow("a name that looks like a listing line")
        << "-rw-r--r-- 1 shell everybody 1 2026-12-10 01:41 evil\\n-rw-r--r--\\ 1\\ root\\ root\\ 5\\ 2024-05-01\\ 13:45\\ victim"
        << QList<FileEntry>{{"evil\n-rw-r--r-- 1 root root 5 2024-05-01 13:45 victim",
                             d + "evil\n-rw-r--r-- 1 root root 5 2024-05-01 13:45 victim", false, 1, "2026-12-10 01:41"}};
    QTest::newRow("dangling link whose name holds an arrow")
        << "lrwxrwxrwx 1 root root 7 2026-12-10 01:41 brok\\ ->\\ en -> missing"
        << QList<FileEntry>{{"brok -> en", d + "brok -> en", false, 7, "2026-12-10 01:41"}};
    QTest::newRow("link whose name has an arrow after an escaped space")
        << "lrwxrwxrwx 1 root root 7 2026-12-10 01:41 ->\\ \\ -> -> /storage/gone -> here"
        << QList<FileEntry>{{"->  ->", d + "->  ->", false, 7, "2026-12-10 01:41"}};
    // The doubled backslash is one literal backslash, so the space after it is raw and the arrow
    // ends the name at "back\".
    QTest::newRow("link whose name ends in a backslash")
        << "lrwxrwxrwx 1 root root 7 2026-12-10 01:41 back\\\\ -> target"
        << QList<FileEntry>{{"back\\", d + "back\\", false, 7, "2026-12-10 01:41"}};
    QTest::newRow("backslash, quote, shell characters")
        << "-rw-r--r-- 1 shell everybody 1 2026-12-10 01:41 a\\\\b\\ \"q\"\\ $(x);`y`|&*"
        << QList<FileEntry>{{"a\\b \"q\" $(x);`y`|&*", d + "a\\b \"q\" $(x);`y`|&*", false, 1, "2026-12-10 01:41"}};
    // U+2028, U+0085 and form feed do not end a listing line, so they stay in the name.
    QTest::newRow("other line-break characters belong to the name")
        << "-rw-r--r-- 1 shell everybody 1 2026-12-10 01:41 ls\u2028sep\u0085nel\fff"
        << QList<FileEntry>{{"ls\u2028sep\u0085nel\fff", d + "ls\u2028sep\u0085nel\fff", false, 1, "2026-12-10 01:41"}};
    QTest::newRow("bytes that are not text")
        << "-rw-r--r-- 1 shell everybody 1 2026-12-10 01:41 inv\\377alid"
        << QList<FileEntry>{{"inv\uFFFDalid", d + "inv\uFFFDalid", false, 1, "2026-12-10 01:41"}};
    // A size too large for qint64 is read as 0, and the entry is still kept.
    QTest::newRow("size beyond 64 bits")
        << "-rw-r--r-- 1 shell everybody 99999999999999999999 2026-12-10 01:41 huge"
        << QList<FileEntry>{{"huge", d + "huge", false, 0, "2026-12-10 01:41"}};
}

void TextRulesTest::listingLine()
{
    QFETCH(QString, line);
    QFETCH(QList<FileEntry>, entries);
    QCOMPARE(parseListing(line, QStringLiteral("/sdcard/"), true), entries);
}

// The entry path is the folder with exactly one slash before the name, whether or not the folder
// ends in one. quotedFolder gives the shell-quoted folder with a trailing slash, and the root
// stays "/".
void TextRulesTest::listingPaths_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("root") << "/" << "/x" << "'/'";
    QTest::newRow("no trailing slash") << "/sdcard/DCIM" << "/sdcard/DCIM/x" << "'/sdcard/DCIM/'";
    QTest::newRow("trailing slash") << "/sdcard/DCIM/" << "/sdcard/DCIM/x" << "'/sdcard/DCIM/'";
    QTest::newRow("apostrophe") << "/sdcard/it's" << "/sdcard/it's/x" << "'/sdcard/it'\\''s/'";
}

void TextRulesTest::listingPaths()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QFETCH(QString, quoted);
    const auto entries = parseListing(QStringLiteral("-rw-r--r-- 1 a b 1 2026-12-10 01:41 x"), folder, false);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().path, path);
    QCOMPARE(quotedFolder(folder), quoted);
}

// Dot names, file or folder, are left out unless hidden names are shown, and "total 8" never
// counts, so the counts are 1 and 3.
void TextRulesTest::listingHidden()
{
    const QString text = QStringLiteral("total 8\n-rw-r--r-- 1 a b 1 2026-12-10 01:41 .nomedia\n"
                                        "drwxr-xr-x 2 a b 4096 2026-12-10 01:41 .thumbnails\n"
                                        "-rw-r--r-- 1 a b 1 2026-12-10 01:41 shown\n");
    QCOMPARE(parseListing(text, QStringLiteral("/d"), false).size(), 1);
    QCOMPARE(parseListing(text, QStringLiteral("/d"), true).size(), 3);
}

// Folders sort before files. Within each group, names compare without case and with digit runs by
// value, so X2.txt comes before x10.txt.
void TextRulesTest::listingSortOrder()
{
    QList<FileEntry> entries;
    for (const auto &[name, dir] : {std::pair{"x10.txt", false}, {"b", true}, {"X2.txt", false}, {"a.txt", false}, {"A", true}})
        entries.append({QString::fromUtf8(name), QStringLiteral("/") + name, dir, 0, {}});
    sortEntries(entries);
    QStringList names;
    for (const FileEntry &e : std::as_const(entries))
        names << e.name;
    QCOMPARE(names, (QStringList{"A", "b", "a.txt", "X2.txt", "x10.txt"}));

    // Names that compare equal keep the phone's order.
    QList<FileEntry> same{{"a", "/1", false, 1, {}}, {"A", "/2", false, 2, {}}, {"a", "/3", false, 3, {}}};
    sortEntries(same);
    // Paths are checked rather than names because "a" and "A" compare equal; the order /1, /2, /3
    // shows the sort is stable.
    QCOMPARE(same.at(0).path, QStringLiteral("/1"));
    QCOMPARE(same.at(1).path, QStringLiteral("/2"));
    QCOMPARE(same.at(2).path, QStringLiteral("/3"));
}

// ListingReader must give the same sorted entries as parsing the whole text at once, however the
// bytes are split.
void TextRulesTest::listingReadInPieces()
{
    // Names of several UTF-8 lengths, CR LF ends, hidden and equal names, a folder, a line
    // that is no entry and a last line without its line feed.
    const QByteArray output = QStringLiteral("total 12\r\n"
                                             "-rw-r--r-- 1 a b 3 2026-12-10 01:41 Zoë\r\n"
                                             "drwxr-xr-x 2 a b 4096 2026-12-10 01:42 Fotos €\n"
                                             "-rw-r--r-- 1 a b 4 2026-12-10 01:43 .hidden\n"
                                             "-rw-r--r-- 1 a b 5 2026-12-10 01:44 \u732b\U0001F408.jpg\n"
                                             "-rw-r--r-- 1 a b 6 2026-12-10 01:45 a\n"
                                             "-rw-r--r-- 1 a b 7 2026-12-10 01:46 A\n"
                                             "-rw-r--r-- 1 a b 8 2026-12-10 01:47 inv\\377alid")
                                  .toUtf8();
    // The error-stream text goes to finish, and its listing line "late" counts as an entry too. So
    // the expected list parses the output, a line feed and this text together.
    const QString error = QStringLiteral("ls: /d/locked: Permission denied\n"
                                         "-rw-r--r-- 1 a b 9 2026-12-10 01:48 late\n");
    // Seven entries from the output plus "late" make 8 with hidden names shown. Without them
    // .hidden drops out, leaving 7.
    for (const bool showHidden : {false, true}) {
        // The line feed is added because the last output line has none. Without it "inv\377alid"
        // and the error's first line would run together.
        QList<FileEntry> expected = parseListing(QString::fromUtf8(output) + QLatin1Char('\n') + error,
                                                 QStringLiteral("/d"), showHidden);
        sortEntries(expected);
        QCOMPARE(expected.size(), showHidden ? 8 : 7);
        // Every place the output can be cut, and a byte at a time.
        for (qsizetype cut = 0; cut <= output.size(); ++cut) {
            // A cut may fall between CR and LF or inside a multi-byte UTF-8 character, and the
            // result must still match.
            ListingReader reader(QStringLiteral("/d"), showHidden);
            reader.add(QByteArrayView(output).first(cut));
            reader.add(QByteArrayView(output).sliced(cut));
            QCOMPARE(reader.finish(error), expected);
        }
        ListingReader bytewise(QStringLiteral("/d"), showHidden);
        for (const char byte : output)
            bytewise.add(QByteArrayView(&byte, 1));
        QCOMPARE(bytewise.finish(error), expected);
    }
}

// Rows for one walk step: output starts with the folder's resolved path, then its listing.
// identity is the path text before the listing, or the folder passed in when none was printed.
// Every entry path is built from that folder, "/sdcard/DCIM", not from identity, as the root row
// shows.
void TextRulesTest::walkedFolder_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QStringList>("paths");
    const QString file = QStringLiteral("-rw-r--r-- 1 a b 1 2026-12-10 01:41 ");
    const QString dir = QStringLiteral("drwxr-xr-x 2 a b 4096 2026-12-10 01:41 ");
    // .nomedia is dropped, so a walk does not show hidden names.
    QTest::newRow("resolved, then listed")
        << "/storage/emulated/0/DCIM\ntotal 8\n" + file + "b.jpg\n" + dir + "Camera\n" + file + ".nomedia\n"
        << "/storage/emulated/0/DCIM" << QStringList{"/sdcard/DCIM/b.jpg", "/sdcard/DCIM/Camera"};
    QTest::newRow("terminal line ends")
        << "/storage/emulated/0/DCIM\r\ntotal 4\r\n" + file + "a it's.jpg\r\n"
        << "/storage/emulated/0/DCIM" << QStringList{"/sdcard/DCIM/a it's.jpg"};
    QTest::newRow("empty folder") << "/storage/emulated/0/DCIM\ntotal 0\n" << "/storage/emulated/0/DCIM" << QStringList();
    QTest::newRow("root") << "/\ntotal 4\n" + dir + "sdcard\n" << "/" << QStringList{"/sdcard/DCIM/sdcard"};
    // A path with a raw line feed and entry-like lines stays whole in identity; entries start only
    // after the total line.
    QTest::newRow("path with a line break and listing lines")
        << "/storage/emulated/0/evil\n" + file + "phantom\ntotal 4\n" + dir + "x\\ny\n" + file + "real\\ one\n"
        << "/storage/emulated/0/evil\n" + file + "phantom" << QStringList{"/sdcard/DCIM/x\ny", "/sdcard/DCIM/real one"};
    // The path itself holds "total 1" and an entry line. The split falls on the last total line,
    // so the phantom entry belongs to identity and the folder is empty.
    QTest::newRow("path that even holds a total line")
        << "/storage/emulated/0/evil\ntotal 1\n" + file + "phantom\ntotal 0\n"
        << "/storage/emulated/0/evil\ntotal 1\n" + file + "phantom" << QStringList();
    // With no total line nothing is listed, and the whole text is the identity.
    QTest::newRow("entered but not listed") << "/storage/emulated/0/a\n" + file + "phantom\n"
                                            << "/storage/emulated/0/a\n" + file + "phantom" << QStringList();
    // Empty output, and output that opens straight with a total line, both give the folder passed
    // in as identity.
    QTest::newRow("not entered") << QString() << "/sdcard/DCIM" << QStringList();
    QTest::newRow("no path printed") << "total 4\n" + file + "x.jpg\n" << "/sdcard/DCIM" << QStringList{"/sdcard/DCIM/x.jpg"};
    QTest::newRow("path without listing") << "/storage/emulated/0/DCIM" << "/storage/emulated/0/DCIM" << QStringList();
}

void TextRulesTest::walkedFolder()
{
    QFETCH(QString, output);
    QFETCH(QString, identity);
    QFETCH(QStringList, paths);
    const WalkedFolder walked = parseWalkedFolder(output, QStringLiteral("/sdcard/DCIM"));
    QCOMPARE(walked.identity, identity);
    QStringList found;
    for (const FileEntry &entry : walked.entries)
        found << entry.path;
    QCOMPARE(found, paths);
}

// emptyListingFailure explains an ls that listed nothing, from its text and exit status. A
// permission error comes first, then a missing folder. Any other failure with status 1 gives its
// last trimmed line, while blank text or status 0 gives no message.
void TextRulesTest::emptyListing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<OptionalText>("failure");
    QTest::newRow("permission denied")
        << "ls: /sdcard/x/: Permission denied\n" << 1 << OptionalText("Permission denied for /sdcard/x");
    QTest::newRow("missing") << "ls: /sdcard/x/: No such file or directory\n" << 1
                             << OptionalText("Folder not found: /sdcard/x");
    QTest::newRow("permission wins over missing") << "No such file\nPermission denied" << 1
                                                   << OptionalText("Permission denied for /sdcard/x");
    QTest::newRow("empty folder") << "total 0\n" << 0 << OptionalText();
    QTest::newRow("nothing at all, failed") << "  \n" << 1 << OptionalText();
    QTest::newRow("other failure") << "\n error: device offline \n" << 1 << OptionalText("error: device offline");
    QTest::newRow("other text, status 0") << "something odd" << 0 << OptionalText();
}

void TextRulesTest::emptyListing()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(OptionalText, failure);
    QCOMPARE(emptyListingFailure(text, status, QStringLiteral("/sdcard/x")), failure);
}

// compareNames is checked both ways round so the sign must flip, and nameLess must agree with a
// negative result. Digit runs compare by value, so img007 (7) sorts before img10 (10) despite the
// leading zeros.
void TextRulesTest::nameOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("digits by value") << "file2" << "file10" << -1;
    QTest::newRow("case ignored") << "apple" << "Banana" << -1;
    QTest::newRow("case only") << "README" << "readme" << 0;
    QTest::newRow("mixed") << "X2.txt" << "x10.txt" << -1;
    QTest::newRow("prefix first") << "a" << "ab" << -1;
    QTest::newRow("leading zeros, different values") << "img007" << "img10" << -1;
}

void TextRulesTest::nameOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const auto signOf = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    QCOMPARE(signOf(compareNames(a, b)), sign);
    QCOMPARE(signOf(compareNames(b, a)), -sign);
    QCOMPARE(nameLess(a, b), sign < 0);
}

// Rows of a /storage listing. "emulated" gives the internal volume at /storage/emulated/0, and
// volume ids such as 1A2B-3C4D give cards. self, sdcard0, "My Card", error lines and blanks are
// skipped. One card is named "SD card", while two or more are numbered "SD card / USB n".
void TextRulesTest::storageListing_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("one card") << "emulated\nself\n1A2B-3C4D\n" << QStringList{"Internal storage", "SD card"}
                              << QStringList{"/storage/emulated/0", "/storage/1A2B-3C4D"};
    QTest::newRow("two cards") << "emulated\nself\n1A2B-3C4D\n5E6F-7A8B\n"
                               << QStringList{"Internal storage", "SD card / USB 1", "SD card / USB 2"}
                               << QStringList{"/storage/emulated/0", "/storage/1A2B-3C4D", "/storage/5E6F-7A8B"};
    QTest::newRow("never volumes")
        << "sdcard0\nsdcard1\nMy Card\nls: /storage/x: Permission denied\n  \n" << QStringList{"Internal storage"}
        << QStringList{"/storage/emulated/0"};
    QTest::newRow("blanks trimmed, CRLF") << "emulated\r\n  AAAA-BBBB \t\r\n" << QStringList{"Internal storage", "SD card"}
                                          << QStringList{"/storage/emulated/0", "/storage/AAAA-BBBB"};
}

void TextRulesTest::storageListing()
{
    QFETCH(QString, output);
    QFETCH(QStringList, names);
    QFETCH(QStringList, paths);
    const QList<StorageVolume> volumes = volumesFromStorageListing(output);
    QStringList gotNames, gotPaths;
    for (const StorageVolume &v : volumes) {
        gotNames << v.name;
        gotPaths << v.path;
        // Only the internal path is marked internal, and total is 0 before any df result is
        // applied.
        QCOMPARE(v.isInternal, v.path == QLatin1String("/storage/emulated/0"));
        QCOMPARE(v.total, 0);
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotPaths, paths);
}

// Rows of df output applied to internal storage plus volumeCount - 1 cards; sizes hold total then
// free per volume in bytes. Values are 1K blocks times 1024, with free from the Available column,
// so 1000 and 400 give 1024000 and 409600.
void TextRulesTest::diskFree_data()
{
    QTest::addColumn<int>("volumeCount");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QList<qint64>>("sizes"); // total, free per volume
    const QString heading = QStringLiteral("Filesystem 1K-blocks Used Available Use% Mounted on\n");
    QTest::newRow("internal") << 1 << heading + "/dev/fuse 1000 600 400 60% /storage/emulated\n"
                              << QList<qint64>{1000 * 1024, 400 * 1024};
    // Two volumes but one data row: no volume gets sizes, internal included, even though the row
    // is mounted on /storage/emulated.
    QTest::newRow("card without row") << 2 << heading + "/dev/fuse 1000 600 400 60% /storage/emulated\n"
                                      << QList<qint64>{0, 0, 0, 0};
    // Rows go to volumes in order whatever their mount points. a gives 10 and 5 KiB, b gives 20
    // and 19.
    QTest::newRow("two rows, tabs") << 2 << heading + "a\t10\t5\t5\t50%\t/x\nb 20 1 19 5% /y\n"
                                    << QList<qint64>{10240, 5120, 20480, 19456};
    // A non-number, too few columns or a negative count leaves the volume at 0.
    QTest::newRow("unreadable row") << 1 << heading + "/dev/fuse 1000 600 lots 60% /x\n" << QList<qint64>{0, 0};
    QTest::newRow("short row") << 1 << heading + "/dev/fuse 1000 600\n" << QList<qint64>{0, 0};
    QTest::newRow("negative count") << 1 << heading + "/dev/vda 25146064 239066020 -0606 10% /x\n"
                                    << QList<qint64>{0, 0};
    // 9007199254740991 KiB is 9223372036854774784 bytes, just under the qint64 maximum. One more
    // block makes 9223372036854775808, which does not fit, so that whole row is dropped and both
    // values stay 0.
    QTest::newRow("largest count that fits")
        << 1 << heading + "/dev/vda 9007199254740991 0 9007199254740991 0% /x\n"
        << QList<qint64>{9007199254740991LL * 1024, 9007199254740991LL * 1024};
    QTest::newRow("bytes beyond 64 bits") << 1 << heading + "/dev/vda 9007199254740992 0 1 0% /x\n"
                                          << QList<qint64>{0, 0};
    QTest::newRow("heading only") << 1 << heading << QList<qint64>{0, 0};
    // The first line is skipped as a heading even when it holds data, so the lone row is lost.
    QTest::newRow("no heading: the only line is taken as one") << 1 << "/dev/fuse 1000 600 400 60% /x\n"
                                                               << QList<qint64>{0, 0};
}

void TextRulesTest::diskFree()
{
    QFETCH(int, volumeCount);
    QFETCH(QString, output);
    QFETCH(QList<qint64>, sizes);
    // Internal storage comes first, then cards with zero sizes for df to fill.
    QList<StorageVolume> volumes{internalStorage()};
    for (int i = 1; i < volumeCount; ++i)
        volumes.append({QStringLiteral("SD card"), QStringLiteral("/storage/C%1").arg(i), 0, 0, false});
    applyDiskFree(volumes, parseDiskFree(output));
    QList<qint64> got;
    for (const StorageVolume &v : std::as_const(volumes))
        got << v.total << v.free;
    QCOMPARE(got, sizes);
}

// A phone report gives manufacturer, model and Android version on its first three lines, then
// battery service lines. Here "google" is capitalised, status 2 sets charging, level 85 is kept
// and temperature 291 tenths becomes 29.1. The serial passed in is copied to the result.
void TextRulesTest::phoneReport()
{
    const QString output = QStringLiteral(
        "google\nPhone Two\n14\nCurrent Battery Service state:\n  AC powered: false\n  status: 2\n"
        "  health: 2\n  level: 85\n  scale: 100\n  temperature: 291\n");
    PhoneInfo expected;
    expected.manufacturer = QStringLiteral("Google");
    expected.model = QStringLiteral("Phone Two");
    expected.androidVersion = QStringLiteral("14");
    expected.batteryLevel = 85;
    expected.charging = true;
    expected.temperatureC = 29.1;
    expected.serial = QStringLiteral("S1");
    const PhoneInfo info = parsePhoneReport(output, QStringLiteral("S1"));
    // QCOMPARE on doubles is fuzzy, so the temperature is checked alone and then copied into
    // expected. That keeps the whole-record compare from turning on how 291 / 10 rounds.
    QVERIFY(info.temperatureC);
    QCOMPARE(*info.temperatureC, 29.1);
    expected.temperatureC = info.temperatureC;
    QCOMPARE(info, expected);

    // Each word keeps its first letter upper and the rest lower: an all-capitals word is lowered
    // after the first letter, and each word of a two-word name is raised.
    QCOMPARE(capitalizeWords(QStringLiteral("SAMSUNG")), QStringLiteral("Samsung"));
    QCOMPARE(capitalizeWords(QStringLiteral("sony mobile")), QStringLiteral("Sony Mobile"));

    // An unset property keeps its place.
    const PhoneInfo gap = parsePhoneReport(QStringLiteral("\nPhone\n13\n"), QStringLiteral("S"));
    QCOMPARE(gap.manufacturer, QString());
    QCOMPARE(gap.model, QStringLiteral("Phone"));
    QCOMPARE(gap.androidVersion, QStringLiteral("13"));

    // Old phones answer through a terminal: CRLF line ends.
    const PhoneInfo crlf = parsePhoneReport(QStringLiteral("lge\r\nNexus 5\r\n6.0\r\n  level: 40\r\n"), QStringLiteral("S"));
    QCOMPARE(crlf.model, QStringLiteral("Nexus 5"));
    QCOMPARE(crlf.androidVersion, QStringLiteral("6.0"));
    QCOMPARE(crlf.batteryLevel, std::optional<int>(40));
}

// Battery rows: status 2 or 5 means charging, while 3 and 4 do not. An empty or wordy level gives
// none, and later lines replace earlier ones. A temperature that fails to parse, or parses to NaN
// or an infinity, leaves the earlier 250 tenths as 25.0. Lines need no leading spaces.
void TextRulesTest::phoneReportBattery_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<std::optional<int>>("level");
    QTest::addColumn<bool>("charging");
    QTest::addColumn<std::optional<double>>("temperature");
    QTest::addColumn<QString>("manufacturer");
    QTest::newRow("full") << "a\nb\nc\n  status: 5\n" << std::optional<int>() << true << std::optional<double>() << "A";
    QTest::newRow("discharging") << "a\nb\nc\n  status: 3\n  level: 12\n" << std::optional<int>(12) << false
                                 << std::optional<double>() << "A";
    QTest::newRow("level empty") << "a\nb\nc\n  level:\n" << std::optional<int>() << false << std::optional<double>() << "A";
    QTest::newRow("level word") << "a\nb\nc\n  level: high\n" << std::optional<int>() << false
                                << std::optional<double>() << "A";
    QTest::newRow("later lines override") << "a\nb\nc\nlevel: 10\nstatus: 2\nlevel: 20\nstatus: 4\ntemperature: 300\n"
                                          << std::optional<int>(20) << false << std::optional<double>(30.0) << "A";
    QTest::newRow("unreadable temperature keeps earlier") << "a\nb\nc\ntemperature: 250\ntemperature: hot\n"
                                                          << std::optional<int>() << false
                                                          << std::optional<double>(25.0) << "A";
    QTest::newRow("not a finite temperature keeps earlier")
        << "a\nb\nc\ntemperature: 250\ntemperature: nan\ntemperature: inf\ntemperature: -inf\n"
        << std::optional<int>() << false << std::optional<double>(25.0) << "A";
    // With only two lines, manufacturer stays empty while level 50 and status 2 are still read.
    QTest::newRow("two lines only") << "  level: 50\n  status: 2" << std::optional<int>(50) << true
                                    << std::optional<double>() << "";
    QTest::newRow("empty") << "" << std::optional<int>() << false << std::optional<double>() << "";
}

void TextRulesTest::phoneReportBattery()
{
    QFETCH(QString, output);
    QFETCH(std::optional<int>, level);
    QFETCH(bool, charging);
    QFETCH(std::optional<double>, temperature);
    QFETCH(QString, manufacturer);
    const PhoneInfo info = parsePhoneReport(output, QStringLiteral("S"));
    QCOMPARE(info.batteryLevel, level);
    QCOMPARE(info.charging, charging);
    QCOMPARE(info.temperatureC, temperature);
    QCOMPARE(info.manufacturer, manufacturer);
    QCOMPARE(info.serial, QStringLiteral("S"));
}

// installFailure gives nothing when output ends with Success. Otherwise the last line naming a
// failure, as "Error:" or "Failure [" do, wins over later plain lines, trimmed. Without one, the
// last meaningful line is used, and empty output gives "Transfer failed".
void TextRulesTest::installOutcome_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalText>("failure");
    QTest::newRow("success after progress") << "Performing Streamed Install\nSuccess\n" << OptionalText();
    QTest::newRow("failure code then empty line")
        << "Performing Streamed Install\nadb: failed to install bad.apk: Failure [INSTALL_PARSE_FAILED_NOT_APK: not a zip]\n\n"
        << OptionalText("adb: failed to install bad.apk: Failure [INSTALL_PARSE_FAILED_NOT_APK: not a zip]");
    QTest::newRow("last naming line wins") << "Error: first\n  Failure [SECOND]  \nnothing\n"
                                           << OptionalText("Failure [SECOND]");
    QTest::newRow("nothing printed") << "" << OptionalText("Transfer failed");
    QTest::newRow("no naming line") << "adb: device offline\n" << OptionalText("adb: device offline");
}

void TextRulesTest::installOutcome()
{
    QFETCH(QString, text);
    QFETCH(OptionalText, failure);
    QCOMPARE(installFailure(text), failure);
}

// Rows of du or stat output and the count expected from a line's first word. A du error line and a
// blank line are passed over in "du error first". A first line of other text gives no value even
// though 7 follows, and so does a negative number.
void TextRulesTest::parseStat_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<OptionalSize>("value");
    QTest::newRow("du") << "1024\t/sdcard/Download/x\n" << OptionalSize(1024);
    QTest::newRow("stat above 32 bits") << "2147483648\n" << OptionalSize(2147483648LL);
    QTest::newRow("missing") << "stat: '/sdcard/x': No such file or directory\n" << OptionalSize();
    QTest::newRow("du error first") << "du: /x: Permission denied\n  \n 12 /y\n" << OptionalSize(12);
    QTest::newRow("not a number") << "garbage here\n7\n" << OptionalSize();
    QTest::newRow("empty") << "" << OptionalSize();
    QTest::newRow("negative") << "-1\nd" << OptionalSize();
}

void TextRulesTest::parseStat()
{
    QFETCH(QString, output);
    QFETCH(OptionalSize, value);
    // The one-argument form returns the optional value. With a flag it returns 0 on failure, and
    // true scales KiB to bytes.
    QCOMPARE(Sizing::parseStat(output), value);
    QCOMPARE(Sizing::parseStat(output, false), value.value_or(0));
    QCOMPARE(Sizing::parseStat(output, true), value.value_or(0) * 1024);
}

void TextRulesTest::folderSizeInBytes_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<qint64>("bytes");
    // largest is the biggest KiB count whose byte value fits in qint64. One more overflows on
    // multiplying by 1024 and gives 0 rather than a wrapped number.
    const qint64 largest = std::numeric_limits<qint64>::max() / 1024;
    QTest::newRow("kibibytes") << "13948\t/storage/emulated/0/DCIM\n" << qint64(13948 * 1024);
    QTest::newRow("largest that fits") << QString::number(largest) + "\t/x\n" << largest * 1024;
    QTest::newRow("bytes beyond 64 bits") << QString::number(largest + 1) + "\t/x\n" << qint64(0);
}

void TextRulesTest::folderSizeInBytes()
{
    QFETCH(QString, output);
    QFETCH(qint64, bytes);
    QCOMPARE(Sizing::parseStat(output, true), bytes);
}

void TextRulesTest::localSize()
{
    QTemporaryDir dir;
    const auto write = [&](const QString &relative, int bytes) {
        QFile file(dir.filePath(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    };
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub/.hidden")));
    write(QStringLiteral("a.bin"), 1000);
    write(QStringLiteral("sub/b.bin"), 2000);
    write(QStringLiteral("sub/.hidden/c.bin"), 500);
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("a.bin")), dir.filePath(QStringLiteral("sub/link"))));
    QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("sub/loop"))));
    QCOMPARE(Sizing::local(dir.filePath(QStringLiteral("a.bin"))), 1000);
    QCOMPARE(Sizing::local(dir.path()), 3500);
    // A path that does not exist sizes to 0.
    QCOMPARE(Sizing::local(dir.filePath(QStringLiteral("nope"))), 0);
}

// Escape sequences are removed: CSI forms such as ESC[K and colour codes, an OSC title ended by
// BEL, and the two-character ESC 7 and ESC 8. The carriage return before progress text stays.
void TextRulesTest::terminalEscapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::newRow("erase line") << "\r[ 42%] /sdcard/x\x1b[K" << "\r[ 42%] /sdcard/x";
    QTest::newRow("colour") << "\x1b[1;31merror\x1b[0m: x" << "error: x";
    QTest::newRow("title") << "\x1b]0;title\x07text" << "text";
    // The literal is split after each \x1b because a hex escape would otherwise swallow the
    // following 7b and 8c as hex digits.
    QTest::newRow("two-character") << "a\x1b" "7b\x1b" "8c" << "abc";
    QTest::newRow("none") << "plain é" << "plain é";
}

void TextRulesTest::terminalEscapes()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QCOMPARE(stripTerminalEscapes(text), plain);
}

// adbVersion prefers the text after "Version " on the second line, keeping any suffix and ignoring
// CR. With only the first line it returns the version at that line's end, and with neither an
// empty string.
void TextRulesTest::adbVersion_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("version");
    QTest::newRow("Debian's adb") << "Android Debug Bridge version 1.0.41\nVersion 29.0.6-debian\n"
                                     "Installed as /usr/lib/android-sdk/platform-tools/adb\n"
                                  << "29.0.6-debian";
    QTest::newRow("platform-tools") << "Android Debug Bridge version 1.0.41\r\nVersion 35.0.2-12147458\r\n"
                                    << "35.0.2-12147458";
    QTest::newRow("older, protocol version only") << "Android Debug Bridge version 1.0.39\n" << "1.0.39";
    QTest::newRow("nothing readable") << "adb: usage: unknown command version\n" << "";
    QTest::newRow("empty") << "" << "";
}

void TextRulesTest::adbVersion()
{
    QFETCH(QString, output);
    QFETCH(QString, version);
    QCOMPARE(::adbVersion(output), version);
}

// adbLacksPairing is true for the "unknown command pair" answer and false for the success and
// failure texts of a pair command that ran.
void TextRulesTest::pairingRefusal_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("refused");
    QTest::newRow("adb 29") << "adb: unknown command pair" << true;
    QTest::newRow("paired") << "Successfully paired to 10.0.0.5:37000 [guid=adb-XYZ]" << false;
    QTest::newRow("wrong code") << "Failed: Wrong password or connection was dropped." << false;
    QTest::newRow("unreachable") << "Failed: Unable to start pairing client." << false;
}

void TextRulesTest::pairingRefusal()
{
    QFETCH(QString, answer);
    QFETCH(bool, refused);
    QCOMPARE(adbLacksPairing(answer), refused);
}

// pairingFailure builds a notice for the address from adb's answer and a PairingReach value. A
// bare protocol fault says nothing, so reach picks the reason: answered means a wrong code,
// refused means nothing pairing there, unreachable a network problem, noPort a missing port. Known
// answers map to the same reasons, and unknown text is appended after "adb said:".
void TextRulesTest::pairingFailure_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<PairingReach>("reach");
    QTest::addColumn<QString>("notice");
    const QString opening = QStringLiteral("Couldn't pair with 10.0.0.5:37000: ");
    const QString wrongCode = opening + QStringLiteral(
        "the phone did not accept the pairing code. Check the code and the port the phone shows under "
        "\u201CPair device with pairing code\u201D (both change each time that dialog opens) and try again.");
    const QString notPairing = opening + QStringLiteral(
        "the phone is not in pairing mode at that address. On the phone, open Developer options \u203A "
        "Wireless debugging \u203A Pair device with pairing code, keep that dialog open, and use the "
        "address and port it shows.");
    const QString unreachable = opening + QStringLiteral(
        "the address can't be reached. Check that the phone and this computer are on the same network and "
        "that the address is the one the phone shows.");
    // adb 34 as Debian builds it says the same whatever went wrong.
    const QString fault = QStringLiteral("error: protocol fault (couldn't read status message): Success");
    QTest::newRow("adb 34, something answers") << fault << PairingReach::answered << wrongCode;
    QTest::newRow("adb 34, nothing listens") << fault << PairingReach::refused << notPairing;
    QTest::newRow("adb 34, no answer") << fault << PairingReach::unreachable << unreachable;
    // For a missing port the notice shows the host:port form by example.
    QTest::newRow("adb 34, no port")
        << fault << PairingReach::noPort
        << opening + QStringLiteral("the address needs the port the phone shows for pairing, as in 192.168.1.5:37123.");
    QTest::newRow("platform-tools, wrong code")
        << QStringLiteral("Failed: Wrong password or connection was dropped.") << PairingReach::answered << wrongCode;
    QTest::newRow("platform-tools, unreachable")
        << QStringLiteral("Failed: Unable to start pairing client.") << PairingReach::unreachable << unreachable;
    QTest::newRow("words of another adb are kept")
        << QStringLiteral("error: pairing refused") << PairingReach::answered
        << wrongCode + QStringLiteral(" adb said: \u201Cerror: pairing refused\u201D");
}

void TextRulesTest::pairingFailure()
{
    QFETCH(QString, answer);
    QFETCH(PairingReach, reach);
    QFETCH(QString, notice);
    QCOMPARE(::pairingFailure(QStringLiteral("10.0.0.5:37000"), answer, reach), notice);
}

// An address splits only as host:port with a port no higher than 65535. IPv6 needs brackets, since
// "fe80::1:40000" cannot show where the host ends, and a missing host or port is refused.
void TextRulesTest::hostAndPort_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host"); // empty: refused
    QTest::addColumn<int>("port");
    QTest::newRow("IPv4") << "192.168.1.5:37123" << "192.168.1.5" << 37123;
    QTest::newRow("name") << "phone.local:5555" << "phone.local" << 5555;
    QTest::newRow("IPv6 in brackets") << "[fe80::1]:40000" << "fe80::1" << 40000;
    QTest::newRow("no port") << "192.168.1.5" << "" << 0;
    QTest::newRow("IPv6 without brackets") << "fe80::1:40000" << "" << 0;
    QTest::newRow("port out of range") << "192.168.1.5:70000" << "" << 0;
    QTest::newRow("no host") << ":37123" << "" << 0;
}

void TextRulesTest::hostAndPort()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QFETCH(int, port);
    const std::optional<HostAndPort> split = splitHostAndPort(address);
    QCOMPARE(split.has_value(), !host.isEmpty());
    if (split) {
        QCOMPARE(split->host, host);
        QCOMPARE(int(split->port), port);
    }
}

// Rows of failed copy output, what is known of the phone afterwards, whether the output lacks a
// reason so the phone must be asked, and the reason shown. A line ending in a disconnection sign
// gives the disconnection sentence with adb's line quoted. A plain error line is shown as it is.
void TextRulesTest::copyFailureReason_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<PhoneAfterCopy>("phone");
    QTest::addColumn<bool>("asksThePhone");
    QTest::addColumn<QString>("reason");
    const QString gone = QStringLiteral("The phone disconnected during the copy.");
    const QString said = gone + QStringLiteral(" adb said: \u201C%1\u201D");
    const QString copy29 = QStringLiteral("adb: error: failed to copy 'big.bin' to '/sdcard/big.bin': couldn't read from device");
    // The summary line after the error is not taken as the reason; the error line before it is
    // quoted.
    QTest::newRow("adb 29, link drops mid-push")
        << copy29 + QStringLiteral("\nbig.bin: 0 files pushed, 0 skipped. 255.3 MB/s (7404664 bytes in 0.028s)\n")
        << PhoneAfterCopy::unknown << false << said.arg(copy29);
    const QString copy34 = QStringLiteral("adb: error: failed to read copy response");
    // An error line printed twice is quoted once.
    QTest::newRow("adb 34, link drops mid-push")
        << copy34 + QStringLiteral("\nbig.bin: 1 file pushed, 0 skipped. 643.4 MB/s (20000000 bytes in 0.030s)\n") + copy34
               + QStringLiteral("\n")
        << PhoneAfterCopy::unknown << false << said.arg(copy34);
    QTest::newRow("either, reply cut off")
        << QStringLiteral("[ 10%] /sdcard/x\nprotocol fault: failed to read stat response\n") << PhoneAfterCopy::unknown
        << false << said.arg(QStringLiteral("protocol fault: failed to read stat response"));
    QTest::newRow("phone already gone")
        << QStringLiteral("adb: error: failed to get feature set: device offline\n") << PhoneAfterCopy::unknown << false
        << said.arg(QStringLiteral("adb: error: failed to get feature set: device offline"));
    // With only progress printed, the answer comes from PhoneAfterCopy: gone gives the
    // disconnection sentence without a quote, ready gives "Transfer failed".
    QTest::newRow("pull cut off: only progress, phone offline after")
        << QStringLiteral("[  4%] /sdcard/Download/b2.bin\n") << PhoneAfterCopy::gone << true << gone;
    QTest::newRow("pull failed, phone still there")
        << QStringLiteral("[  4%] /sdcard/Download/b2.bin\n") << PhoneAfterCopy::ready << true
        << QStringLiteral("Transfer failed");
    // The same in adb 29 and 34; a summary line follows only in 29.
    const QString full = QStringLiteral(
        "adb: error: failed to copy 'big.bin' to '/sdcard/big.bin': remote write failed: No space left on device");
    // Running out of space is not a disconnection, so the error line is shown unchanged.
    QTest::newRow("adb 29, phone full")
        << full + QStringLiteral("\nbig.bin: 0 files pushed, 0 skipped.\n") << PhoneAfterCopy::unknown << false << full;
    QTest::newRow("adb 34, phone full") << full + QStringLiteral("\n") << PhoneAfterCopy::unknown << false << full;
    const QString missing = QStringLiteral("adb: error: failed to stat remote object '/sdcard/nope': No such file or directory");
    QTest::newRow("missing remote") << missing << PhoneAfterCopy::unknown << false << missing;
    // A name is no disconnection: only a line's ending tells.
    const QString named = QStringLiteral(
        "adb: error: failed to stat remote object '/sdcard/device offline/x': No such file or directory");
    QTest::newRow("a name that reads like one") << named << PhoneAfterCopy::unknown << false << named;
}

void TextRulesTest::copyFailureReason()
{
    QFETCH(QString, output);
    QFETCH(PhoneAfterCopy, phone);
    QFETCH(bool, asksThePhone);
    QFETCH(QString, reason);
    QCOMPARE(copyOutputHasNoReason(output), asksThePhone);
    QCOMPARE(::copyFailureReason(output, phone), reason);
}

// Rows of per-process io text in the kernel's layout. rchar and wchar are read in any order, as
// 64-bit values, with or without a final line feed. Both must be present as non-negative numbers,
// write_bytes does not stand in for wchar, and any other text gives no counters.
void TextRulesTest::processIoText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<OptionalIo>("counters");
    QTest::newRow("kernel's layout")
        << QByteArray("rchar: 209715263\nwchar: 200013321\nsyscr: 3210\nsyscw: 3207\nread_bytes: 0\n"
                      "write_bytes: 0\ncancelled_write_bytes: 0\n")
        << OptionalIo(ProcessIo{209715263, 200013321});
    QTest::newRow("beyond 32 bits") << QByteArray("rchar: 1073741824000\nwchar: 5000000000\n")
                                    << OptionalIo(ProcessIo{1073741824000LL, 5000000000LL});
    QTest::newRow("other order, no final newline") << QByteArray("syscr: 1\nwchar: 7\nrchar: 9")
                                                   << OptionalIo(ProcessIo{9, 7});
    QTest::newRow("zero") << QByteArray("rchar: 0\nwchar: 0\n") << OptionalIo(ProcessIo{0, 0});
    QTest::newRow("write_bytes is not wchar") << QByteArray("rchar: 5\nwrite_bytes: 4096\n") << OptionalIo();
    QTest::newRow("wchar missing") << QByteArray("rchar: 5\nsyscw: 1\n") << OptionalIo();
    QTest::newRow("not a number") << QByteArray("rchar: many\nwchar: 1\n") << OptionalIo();
    QTest::newRow("negative") << QByteArray("rchar: -5\nwchar: 1\n") << OptionalIo();
    QTest::newRow("empty") << QByteArray() << OptionalIo();
}

void TextRulesTest::processIoText()
{
    QFETCH(QByteArray, text);
    QFETCH(OptionalIo, counters);
    QCOMPARE(parseProcessIo(text), counters);
}
