/*
 * Runs Qt tests of the rules for a typed name: typedNameRefusal for any folder, phoneNameRefusal
 * for the phone's storage, and the computer pane's rename and new-folder actions, which must
 * refuse the same names and change nothing on disk. Each refusal is the quoted name followed by a
 * fixed sentence, so the expected texts are built from the fragments and the quoting helper below.
 * In the tables an empty refusal marks a name that must be accepted. The last test runs the model
 * on temporary folders, with adb pointed at a missing path so no phone takes part.
 */
#include "ModelTests.h"

#include "bridge/ADB.h"
#include "model/AppModel.h"
#include "model/TypedName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Follows the quoted name for any name holding a slash, on the computer and on the phone alike.
const QString containsSlash = QStringLiteral(" can't be used as a name, because a name can't contain \u201C/\u201D.");
const QString dots = QStringLiteral(" can't be used as a name: \u201C.\u201D and \u201C..\u201D stand for the folder "
                                    "itself and the folder above it.");

// Wraps the name in the curly double quotes the messages use.
QString quoted(const QString &name)
{
    return QStringLiteral("\u201C") + name + QStringLiteral("\u201D");
}

QStringList entriesOf(const QString &folder)
{
    // Hidden entries are included so a stray dot-file is noticed; sorting gives a stable order to
    // compare against.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

// A typed name names one item inside its folder: the rule, and the computer pane, whose
// folder joins would take an absolute name as it is.
class NameGuardTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void refusal_data();
    void refusal();
    void phoneRefusal_data();
    void phoneRefusal();
    void computerRefusesNamesThatLeaveTheFolder_data();
    void computerRefusesNamesThatLeaveTheFolder();
};

void NameGuardTest::initTestCase()
{
    ADB::shared().setCandidatesForTesting({QStringLiteral("/nonexistent/tessary-test/adb")});
}

void NameGuardTest::refusal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal"); // empty: the name can be used
    QTest::newRow("plain") << "Photos" << QString();
    // Dots and spaces inside a longer name are accepted; only a whole name of . or .. is refused,
    // and three dots are an ordinary name.
    QTest::newRow("spaces and dots") << " my .. file . txt " << QString();
    QTest::newRow("hidden") << ".config" << QString();
    QTest::newRow("three dots") << "..." << QString();
    // A backslash passes the general rule; only the phone refuses it.
    QTest::newRow("backslash") << "a\\b" << QString();
    QTest::newRow("absolute") << "/tmp/x" << quoted("/tmp/x") + containsSlash;
    QTest::newRow("into a subfolder") << "a/b" << quoted("a/b") + containsSlash;
    QTest::newRow("up and over") << "../x" << quoted("../x") + containsSlash;
    QTest::newRow("trailing slash") << "Photos/" << quoted("Photos/") + containsSlash;
    QTest::newRow("the folder itself") << "." << quoted(".") + dots;
    QTest::newRow("the folder above") << ".." << quoted("..") + dots;
    // The empty name has its own sentence, without a quoted name.
    QTest::newRow("empty") << "" << "A name can't be empty.";
}

void NameGuardTest::refusal()
{
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    // The empty column becomes nullopt, so an accepted name is compared against no refusal at all.
    const std::optional<QString> expected = refusal.isEmpty() ? std::nullopt : std::optional<QString>(refusal);
    QCOMPARE(typedNameRefusal(name), expected);
}

// The phone's storage also refuses what a copy's Android-safe name replaces; the computer
// takes those characters.
void NameGuardTest::phoneRefusal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal"); // empty: the name can be used
    const QString refuses = QStringLiteral(" can't be used as a name on the phone, because its storage doesn't accept ");
    // Parentheses, an ampersand, a hash and a line break are all accepted on the phone.
    QTest::newRow("plain") << "Photos 2024 (best) & co. #1" << QString();
    QTest::newRow("a line break") << "two\nlines" << QString();
    // One refused character: 10:30 gives the quoted name, the phone sentence, then the quoted
    // colon and " in a name."
    QTest::newRow("colon") << "10:30" << quoted("10:30") + refuses + quoted(":") + " in a name.";
    QTest::newRow("several, each named once, in order")
        << "a?b*c?\"d" << quoted("a?b*c?\"d") + refuses + quoted("?") + ", " + quoted("*") + ", " + quoted("\"")
               + " in a name.";
    QTest::newRow("the rest") << "<>\\|" << quoted("<>\\|") + refuses + quoted("<") + ", " + quoted(">") + ", "
                                                + quoted("\\") + ", " + quoted("|") + " in a name.";
    // The slash check comes first, so the colon beside it is not mentioned.
    QTest::newRow("a slash is refused as anywhere") << "a:/b" << quoted("a:/b") + containsSlash;
}

void NameGuardTest::phoneRefusal()
{
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    const std::optional<QString> expected = refusal.isEmpty() ? std::nullopt : std::optional<QString>(refusal);
    QCOMPARE(phoneNameRefusal(name), expected);
    // A name without a slash must pass the general rule, so any refusal above came from the
    // phone's rule alone.
    if (!name.contains(QLatin1Char('/')))
        QCOMPARE(typedNameRefusal(name), std::nullopt);
}

void NameGuardTest::computerRefusesNamesThatLeaveTheFolder_data()
{
    QTest::addColumn<bool>("rename"); // else a new folder
    QTest::addColumn<QString>("name"); // "%1" stands for a folder outside the pane's
    for (const bool rename : {false, true}) {
        const char *operation = rename ? "rename" : "new folder";
        // Every name is tried both as a rename target and as a new folder's name.
        QTest::addRow("%s: absolute", operation) << rename << "%1/x";
        QTest::addRow("%s: into a subfolder", operation) << rename << "Sub/x";
        QTest::addRow("%s: up", operation) << rename << "../x";
        QTest::addRow("%s: dot", operation) << rename << ".";
        QTest::addRow("%s: dot dot", operation) << rename << "..";
    }
}

void NameGuardTest::computerRefusesNamesThatLeaveTheFolder()
{
    QFETCH(bool, rename);
    QFETCH(QString, name);
    // outside is a separate folder, the target of the absolute case, and must stay empty.
    QTemporaryDir outside;
    QTemporaryDir root;
    QVERIFY(outside.isValid() && root.isValid());
    const QString pane = root.filePath(QStringLiteral("pane"));
    QVERIFY(QDir().mkpath(pane + QStringLiteral("/Sub")));
    QFile file(pane + QStringLiteral("/a.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Fills in %1, so %1/x becomes the outside folder's path followed by /x.
    name.replace(QStringLiteral("%1"), outside.path());

    AppModel model;
    model.setMacPath(pane);
    // Reloads so the pane has listed its folder before the action runs.
    model.reloadMac();
    if (rename)
        model.renameMac(pane + QStringLiteral("/a.txt"), name);
    else
        model.newMacFolder(name);

    // The message must be exactly the general refusal, and the next check makes sure that refusal
    // is not nullopt.
    QCOMPARE(model.message(), typedNameRefusal(name));
    QVERIFY(model.message().has_value());
    // Nothing moved or made, in the pane's folder, above it or elsewhere.
    QCOMPARE(entriesOf(pane), (QStringList{"Sub", "a.txt"}));
    QCOMPARE(entriesOf(pane + QStringLiteral("/Sub")), QStringList());
    // root holding only pane shows that nothing landed above the pane's folder through ../x.
    QCOMPARE(entriesOf(root.path()), QStringList{"pane"});
    QCOMPARE(entriesOf(outside.path()), QStringList());
}

int runNameGuardTests(int argc, char **argv)
{
    NameGuardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NameGuardTest.moc"
