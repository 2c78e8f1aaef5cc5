// The window's questions answer by the button pressed, whatever its label reads: a desktop
// theme may add shortcut marks to the labels ("&Replace").
#include "UiTests.h"
#include "Patience.h"

#include "AlertButtons.h"
#include "PhoneFixture.h"
#include "bridge/ADB.h"
#include "model/AppModel.h"
#include "ui/MainWindow.h"
#include "ui/Prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Limit in milliseconds for waits on the emulated phone (device found, copy finished), kept apart
// from kPatienceMs, which the tests use for the window's own reactions.
constexpr int kPhoneWaitMs = 60000;
// The folder on the emulated phone that the files are written to and copied into; the fixture's
// hostPath maps it to a folder on this computer.
const QString phoneHome = QStringLiteral("/storage/emulated/0");

// Creates the parent folders first, then returns true only when the file opens and every byte of
// `content` is written; a failed mkpath shows up as a failed open.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file that cannot be opened reads as an empty array, so a missing file fails the content
// comparisons instead of stopping the test.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Marks every label of the alert with a shortcut, as such a theme does, and returns the
// button that read `label` before.
QAbstractButton *markShortcuts(QMessageBox *box, const QString &label)
{
    // Looked up before any label changes, since the lookup is by the old text.
    QAbstractButton *wanted = buttonLabelled(box, label);
    for (QAbstractButton *button : box->buttons())
        button->setText(QLatin1Char('&') + button->text());
    return wanted;
}

} // namespace

// Each test gets its own temporary HOME, phone fixture, model and window, built in init and
// makeWindow and torn down in cleanup.
class PromptAnswersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clashAnswerFollowsTheButton_data();
    void clashAnswerFollowsTheButton();
    void confirmationsFollowTheButton_data();
    void confirmationsFollowTheButton();

private:
    void makeWindow();

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<PhoneFixture> m_fixture;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<MainWindow> m_window;
    // HOME as it was before the first test, saved in initTestCase and put back by every cleanup.
    QByteArray m_previousHome;
};

void PromptAnswersTest::initTestCase()
{
    m_previousHome = qgetenv("HOME");
}

// HOME points at the fresh folder, and ADB at the fixture's adb, before makeWindow builds the
// model.
void PromptAnswersTest::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    QVERIFY(QDir(m_home->path()).mkpath("Downloads"));
    qputenv("HOME", m_home->path().toUtf8());
    m_fixture = std::make_unique<PhoneFixture>();
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->errorString()));
    ADB::shared().setCandidatesForTesting({m_fixture->adbPath()});
}

// The window goes before the model it was handed a raw pointer to, the phones before HOME is
// restored, and the temporary home last.
void PromptAnswersTest::cleanup()
{
    m_window.reset();
    m_model.reset();
    m_fixture.reset();
    qputenv("HOME", m_previousHome);
    m_home.reset();
}

// Kept out of init so a test can add phones and files before the model first looks at them.
void PromptAnswersTest::makeWindow()
{
    m_model = std::make_unique<AppModel>();
    m_window = std::make_unique<MainWindow>(m_model.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void PromptAnswersTest::clashAnswerFollowsTheButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("copies");
    // Holds what the phone's report.pdf must contain once the answer has run.
    QTest::addColumn<QByteArray>("original"); // the phone's report.pdf afterwards
    QTest::addColumn<QByteArray>("numbered"); // its "report 2.pdf"; empty: none
    QTest::newRow("Replace") << "Replace" << true << QByteArray("from the computer") << QByteArray();
    // Both files were written just now; the computer's, of another size, goes over the phone's.
    QTest::newRow("Update") << "Update" << true << QByteArray("from the computer") << QByteArray();
    // Keep Both leaves the phone's file untouched and puts the computer's copy beside it under the
    // numbered name.
    QTest::newRow("Keep Both") << "Keep Both" << true << QByteArray("on the phone") << QByteArray("from the computer");
    // Skip and Cancel both leave the phone's file as it was and queue nothing.
    QTest::newRow("Skip") << "Skip" << false << QByteArray("on the phone") << QByteArray();
    QTest::newRow("Cancel") << "Cancel" << false << QByteArray("on the phone") << QByteArray();
    // The keys the user may press by accident: Return keeps both, Escape cancels.
    QTest::newRow("Return key") << "Return" << true << QByteArray("on the phone") << QByteArray("from the computer");
    // Both key rows go through the keyboard branch of the test, not through a button click.
    QTest::newRow("Escape key") << "Escape" << false << QByteArray("on the phone") << QByteArray();
}

void PromptAnswersTest::clashAnswerFollowsTheButton()
{
    QFETCH(QString, button);
    QFETCH(bool, copies);
    QFETCH(QByteArray, original);
    QFETCH(QByteArray, numbered);
    // The phone's report.pdf is written through its folder on this computer before the window
    // exists, so the copy meets it as a clash.
    const QString serial = m_fixture->addPhone();
    QVERIFY2(!serial.isEmpty(), qPrintable(m_fixture->errorString()));
    QVERIFY(writeFile(m_fixture->hostPath(serial, phoneHome + "/report.pdf"), "on the phone"));
    const QString local = m_home->filePath("Downloads/report.pdf");
    QVERIFY(writeFile(local, "from the computer"));
    makeWindow();
    // Enqueuing before a device is ready would not reach the phone, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(m_model->readyDevice().has_value(), kPhoneWaitMs);

    m_model->enqueue({local}, TransferJob::Kind::toAndroid, phoneHome, false);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->prompts()->conflictAlert(), kPhoneWaitMs);
    QMessageBox *box = m_window->prompts()->conflictAlert();
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), kPatienceMs);
    if (button == "Return" || button == "Escape") {
        // Sent where the alert's keyboard focus is, as the user's key press would be.
        QWidget *focused = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(focused, button == "Return" ? Qt::Key_Return : Qt::Key_Escape);
    } else {
        QAbstractButton *answer = markShortcuts(box, button);
        QVERIFY(answer);
        // Proves the label now differs from `button`, so the answer can only follow the button
        // object, not its text.
        QCOMPARE(answer->text(), "&" + button);
        answer->click();
    }
    // The model's pending clash clears whichever way the alert was answered.
    QTRY_COMPARE_WITH_TIMEOUT(m_model->conflict(), std::nullopt, kPatienceMs);

    if (copies) {
        QTRY_COMPARE_WITH_TIMEOUT(m_model->transfers().size(), 1, kPhoneWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->hasActiveTransfers(), kPhoneWaitMs);
        // Exactly one transfer, finished as done, for every answer that copies.
        QVERIFY(m_model->transfers().first().state.value() == TransferJob::State::Case::done);
    } else {
        // The batch resumes from the event loop; let it run, then nothing may have been queued.
        QCoreApplication::processEvents();
        // Two passes give the resumed batch a chance to queue anything before the count is
        // checked.
        QCoreApplication::processEvents();
        QCOMPARE(m_model->transfers().size(), 0);
    }
    QCOMPARE(readFile(m_fixture->hostPath(serial, phoneHome + "/report.pdf")), original);
    const QString second = m_fixture->hostPath(serial, phoneHome + "/report 2.pdf");
    // The numbered copy exists exactly when the row expects one, e.g. only for Keep Both and
    // Return.
    QCOMPARE(QFileInfo::exists(second), !numbered.isEmpty());
    if (!numbered.isEmpty())
        QCOMPARE(readFile(second), numbered);
}

void PromptAnswersTest::confirmationsFollowTheButton_data()
{
    QTest::addColumn<bool>("backup");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("Move") << false << "Move" << true;
    QTest::newRow("Move cancelled") << false << "Cancel" << false;
    QTest::newRow("Back Up") << true << "Back Up" << true;
    QTest::newRow("Back up cancelled") << true << "Cancel" << false;
}

// The spies are made before the plan or request is set, so a signal sent while the alert is
// answered is counted.
void PromptAnswersTest::confirmationsFollowTheButton()
{
    QFETCH(bool, backup);
    QFETCH(QString, button);
    QFETCH(bool, confirmed);
    makeWindow();
    Prompts *prompts = m_window->prompts();
    QSignalSpy moves(prompts, &Prompts::moveConfirmed);
    QSignalSpy backups(prompts, &Prompts::backupConfirmed);
    if (backup) {
        BackupPlan plan;
        // One photo of 1 byte, one file scanned: the smallest plan that still brings up the backup
        // alert.
        plan.files = {BackupFile{phoneHome + "/DCIM/a.jpg", "DCIM/a.jpg", 1}};
        plan.scanned = 1;
        plan.destination = m_home->filePath("Pictures/Tessary Backup/EmuPhone 1");
        m_model->setBackupPlan(plan);
    } else {
        m_model->setMoveRequest(MoveRequest{{m_home->filePath("Downloads/a.txt")}, true, phoneHome});
    }
    // Taken without waiting: setting the plan or request makes its alert at once.
    QMessageBox *box = backup ? prompts->backupAlert() : prompts->moveAlert();
    QVERIFY(box);
    QAbstractButton *answer = markShortcuts(box, button);
    QVERIFY(answer);
    answer->click();
    QTRY_VERIFY_WITH_TIMEOUT(backup ? !prompts->backupAlert() : !prompts->moveAlert(), kPatienceMs);
    // Only the signal of the alert shown may fire, once when confirmed and not at all when
    // cancelled.
    QCOMPARE(backup ? backups.size() : moves.size(), confirmed ? 1 : 0);
    QCOMPARE(backup ? moves.size() : backups.size(), 0);
    if (!confirmed)
        QVERIFY(backup ? !m_model->backupPlan() : !m_model->moveRequest());
}

// Returns qExec's result, nonzero when any test of this class failed.
int runPromptAnswersTests(int argc, char **argv)
{
    PromptAnswersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PromptAnswersTest.moc"
