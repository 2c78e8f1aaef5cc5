/*
 * Runs Qt tests of renames and new folders in the phone pane against a fake phone from
 * PhoneFixture, whose storage is a folder on the computer reached through hostPath. init starts
 * the fixture and one phone for each test and points adb at the fixture's adb. Each test first
 * calls showDownload, which writes files and folders on the host side, creates the model and waits
 * until its pane lists them; waitForReloadAfter then runs one model action and waits for the
 * reload it triggers. Names the phone refuses must give a message without reaching the phone, and
 * a name already in use must fail with an error and leave every item as it was.
 */
#include "ModelTests.h"
#include "Patience.h"

#include "PhoneFixture.h"

#include "bridge/ADB.h"
#include "model/AppModel.h"
#include "model/TypedName.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// Every test works in the phone's Download folder.
const QString download = QStringLiteral("/storage/emulated/0/Download");

// Row names only, in listing order.
QStringList names(const QList<FileEntry> &rows)
{
    QStringList result;
    for (const FileEntry &row : rows)
        result.append(row.name);
    return result;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    // Creates parent folders first, so a key such as Movies/film.mkv makes its folder; mkpath's
    // result is not checked, and a failure shows up as a failed open.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

// Naming items on the phone: a typed name stays inside its folder, and neither a rename nor
// a new folder ever takes the place of what is already there.
class PhoneNamesTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void namesThatLeaveTheFolderAreRefused_data();
    void namesThatLeaveTheFolderAreRefused();
    void renameOntoAnExistingNameIsRefused_data();
    void renameOntoAnExistingNameIsRefused();
    void newFolderWithAnExistingNameIsRefused_data();
    void newFolderWithAnExistingNameIsRefused();

private:
    // A phone whose Download folder holds `files` (name -> content) and `folders`, and the
    // model showing that folder.
    void showDownload(const QMap<QString, QByteArray> &files, const QStringList &folders);
    // Maps a path on this test's phone to the file on the computer that holds it.
    QString host(const QString &phonePath) const { return m_fixture->hostPath(m_serial, phonePath); }
    // Waits until a command's reload has shown the phone's folder again.
    void waitForReloadAfter(const std::function<void()> &command);

    std::unique_ptr<PhoneFixture> m_fixture;
    std::unique_ptr<AppModel> m_model;
    QString m_serial;
};

void PhoneNamesTest::init()
{
    // A new fixture for each test, so no files carry over between table rows.
    m_fixture = std::make_unique<PhoneFixture>();
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->errorString()));
    ADB::shared().setCandidatesForTesting({m_fixture->adbPath()});
    m_serial = m_fixture->addPhone();
    QVERIFY2(!m_serial.isEmpty(), qPrintable(m_fixture->errorString()));
}

void PhoneNamesTest::cleanup()
{
    // The model is dropped first, while the phone it talks to still exists.
    m_model.reset();
    m_fixture.reset();
}

void PhoneNamesTest::showDownload(const QMap<QString, QByteArray> &files, const QStringList &folders)
{
    // A failing QVERIFY here marks the test failed but only returns from this helper; the caller
    // keeps running.
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        QVERIFY(writeFile(host(download + QLatin1Char('/') + file.key()), file.value()));
    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(host(download + QLatin1Char('/') + folder)));
    m_model = std::make_unique<AppModel>();
    // Waits for a ready device before opening Download.
    QTRY_COMPARE_WITH_TIMEOUT(m_model->readyDevice().has_value(), true, kPatienceMs);
    m_model->goAndroid(download);
    QStringList expected = folders;
    // Only the first part of each key is listed in Download, so Movies/film.mkv is expected as
    // Movies.
    for (const QString &file : files.keys())
        expected.append(file.section(QLatin1Char('/'), 0, 0));
    // Waits for a finished listing of Download that holds every expected name; extra rows do not
    // matter.
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->androidLoading() && m_model->androidPath() == download
                                 && [&] {
                                        const QStringList shown = names(m_model->androidItems());
                                        return std::all_of(expected.cbegin(), expected.cend(),
                                                           [&](const QString &n) { return shown.contains(n); });
                                    }(),
                             kPatienceMs);
}

void PhoneNamesTest::waitForReloadAfter(const std::function<void()> &command)
{
    // Attached before the command, so a loading change that starts and ends quickly is still
    // recorded; requiring at least one signal keeps an idle model from passing before its reload
    // has begun.
    QSignalSpy loading(m_model.get(), &AppModel::androidLoadingChanged);
    command();
    QTRY_VERIFY_WITH_TIMEOUT(!loading.isEmpty() && !m_model->androidLoading(), kPatienceMs);
}

void PhoneNamesTest::namesThatLeaveTheFolderAreRefused_data()
{
    QTest::addColumn<bool>("rename"); // else a new folder
    QTest::addColumn<QString>("name");
    for (const bool rename : {false, true}) {
        const char *operation = rename ? "rename" : "new folder";
        // A path on the phone outside its storage, checked below to stay absent.
        QTest::addRow("%s: absolute", operation) << rename << "/data/local/tmp/x";
        QTest::addRow("%s: into a subfolder", operation) << rename << "Sub/x";
        QTest::addRow("%s: up", operation) << rename << "../x";
        QTest::addRow("%s: dot", operation) << rename << ".";
        QTest::addRow("%s: dot dot", operation) << rename << "..";
        // What the phone's storage refuses is refused with a sentence, not sent.
        QTest::addRow("%s: colon", operation) << rename << "10:30";
        // The question mark is refused by the phone's rule only, like the colon.
        QTest::addRow("%s: question mark", operation) << rename << "why?";
    }
}

void PhoneNamesTest::namesThatLeaveTheFolderAreRefused()
{
    QFETCH(bool, rename);
    QFETCH(QString, name);
    showDownload({{"a.txt", "a"}}, {"Sub"});
    if (rename)
        m_model->renameAndroid(download + QStringLiteral("/a.txt"), name);
    else
        m_model->newAndroidFolder(name);

    // Refused at once: nothing is sent to the phone.
    QCOMPARE(m_model->message(), phoneNameRefusal(name));
    // A refusal must exist: the phone rule refuses every name in the table.
    QVERIFY(m_model->message().has_value());
    QCOMPARE(readFile(host(download + QStringLiteral("/a.txt"))), QByteArray("a"));
    // With a slash, or as . and .., a name would resolve to a folder that exists anyway, so only
    // other names are checked for a new item.
    if (!name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.')))
        QVERIFY(!QFileInfo::exists(host(download + QLatin1Char('/') + name)));
    QVERIFY(QDir(host(download + QStringLiteral("/Sub"))).isEmpty());
    // The places a leaving name would reach: the absolute target, the storage root above Download,
    // and inside Sub.
    QVERIFY(!QFileInfo::exists(host(QStringLiteral("/data/local/tmp/x"))));
    QVERIFY(!QFileInfo::exists(host(QStringLiteral("/storage/emulated/0/x"))));
    QVERIFY(!QFileInfo::exists(host(download + QStringLiteral("/Sub/x"))));
}

void PhoneNamesTest::renameOntoAnExistingNameIsRefused_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("file onto a file") << "readme 3.txt" << "readme.txt";
    QTest::newRow("folder onto a folder") << "Movies" << "Music";
    QTest::newRow("file onto a folder") << "readme 3.txt" << "Music";
    QTest::newRow("folder onto a file") << "Movies" << "readme.txt";
    // An apostrophe in both names must not change the outcome.
    QTest::newRow("apostrophes") << "it's 3.txt" << "it's.txt";
}

void PhoneNamesTest::renameOntoAnExistingNameIsRefused()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    // Movies and Music are folders made through their files' paths, so even folder rows have
    // content to check.
    const QMap<QString, QByteArray> contents{
        {"readme.txt", "the old readme"}, {"readme 3.txt", "the third"}, {"it's.txt", "first"},
        {"it's 3.txt", "third"},          {"Movies/film.mkv", "film"},   {"Music/song.mp3", "song"}};
    showDownload(contents, {});

    // The clash is reported as "File exists." after the quoted old name, and the pane reloads
    // afterwards.
    waitForReloadAfter([&] { m_model->renameAndroid(download + QLatin1Char('/') + from, to); });
    QCOMPARE(m_model->message(),
             QStringLiteral("Couldn't rename \u201C") + from + QStringLiteral("\u201D: File exists."));
    // Both items are as they were: nothing replaced, nothing moved into the other.
    for (auto item = contents.cbegin(); item != contents.cend(); ++item)
        QCOMPARE(readFile(host(download + QLatin1Char('/') + item.key())), item.value());
    // A rename onto an existing folder must not nest the item inside it.
    QVERIFY(!QFileInfo::exists(host(download + QStringLiteral("/Music/Movies"))));
    QVERIFY(!QFileInfo::exists(host(download + QStringLiteral("/Music/readme 3.txt"))));
    QVERIFY(names(m_model->androidItems()).contains(from));
    QVERIFY(names(m_model->androidItems()).contains(to));

    // A free name is still taken as asked.
    m_model->setMessage(std::nullopt);
    waitForReloadAfter([&] { m_model->renameAndroid(download + QLatin1Char('/') + from, QStringLiteral("fresh name")); });
    QCOMPARE(m_model->message(), std::nullopt);
    const bool folder = from == QLatin1String("Movies");
    // For Movies this reads fresh name/film.mkv and expects film; for readme 3.txt it reads fresh
    // name itself and expects the third.
    QCOMPARE(readFile(host(download + QStringLiteral("/fresh name") + (folder ? "/film.mkv" : ""))),
             contents.value(folder ? QStringLiteral("Movies/film.mkv") : from));
    // The old name is gone, so the item was renamed rather than copied.
    QVERIFY(!QFileInfo::exists(host(download + QLatin1Char('/') + from)));
}

void PhoneNamesTest::newFolderWithAnExistingNameIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a folder") << "Music";
    QTest::newRow("a file") << "notes.txt";
    QTest::newRow("apostrophe") << "it's mine";
}

void PhoneNamesTest::newFolderWithAnExistingNameIsRefused()
{
    QFETCH(QString, name);
    // The names in use: a file, a folder, and a folder with an apostrophe, the folders made
    // through their files.
    showDownload({{"notes.txt", "notes"}, {"Music/song.mp3", "song"}, {"it's mine/x", "x"}}, {});

    waitForReloadAfter([&] { m_model->newAndroidFolder(name); });
    QCOMPARE(m_model->message(),
             QStringLiteral("Couldn't create \u201C") + name + QStringLiteral("\u201D: File exists."));
    // Each existing item keeps its content after the refused create.
    QCOMPARE(readFile(host(download + QStringLiteral("/notes.txt"))), QByteArray("notes"));
    QCOMPARE(readFile(host(download + QStringLiteral("/Music/song.mp3"))), QByteArray("song"));
    QCOMPARE(readFile(host(download + QStringLiteral("/it's mine/x"))), QByteArray("x"));

    // A new name is made.
    m_model->setMessage(std::nullopt);
    // Appending " 2" gives a free name, such as Music 2.
    waitForReloadAfter([&] { m_model->newAndroidFolder(name + QStringLiteral(" 2")); });
    QCOMPARE(m_model->message(), std::nullopt);
    QVERIFY(QFileInfo(host(download + QLatin1Char('/') + name + QStringLiteral(" 2"))).isDir());
    QVERIFY(names(m_model->androidItems()).contains(name + QStringLiteral(" 2")));
}

int runPhoneNamesTests(int argc, char **argv)
{
    PhoneNamesTest test;
    // Returns QTest's exit status for the whole class.
    return QTest::qExec(&test, argc, argv);
}

#include "PhoneNamesTest.moc"
