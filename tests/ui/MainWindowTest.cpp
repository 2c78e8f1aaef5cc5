/*
 * Drives the main window over a real AppModel, with a temporary HOME holding a Downloads folder
 * and a PhoneFixture whose adb the shared ADB is told to use, so each slot starts with an empty
 * computer folder and only the phones it adds itself. A slot first arranges phones and files, then
 * calls makeWindow, then either sets model state directly (selection, transfers, conflicts,
 * messages, plans) or acts on widgets (clicks, key presses, a spontaneous close), and checks both
 * what the window shows and what the model now holds. Results that arrive asynchronously are
 * awaited with the QTRY macros bounded by kPatienceMs. The close tests attach a CloseGuard whose
 * quit callback only counts calls, so the run keeps going. runMainWindowTests hands the whole
 * class to QTest::qExec.
 */
#include "UiTests.h"
#include "Patience.h"

#include "AlertButtons.h"
#include "PhoneFixture.h"
#include "ShownText.h"
#include "bridge/ADB.h"
#include "common/ByteCount.h"
#include "model/AppModel.h"
#include "model/LocalErrorText.h"
#include "ui/CloseGuard.h"
#include "ui/FilePane.h"
#include "ui/FileTableView.h"
#include "ui/MainWindow.h"
#include "ui/Popover.h"
#include "ui/Prompts.h"
#include "ui/QuickLinks.h"
#include "ui/SetupGuideView.h"
#include "ui/TransferSummaryLine.h"
#include "ui/TransfersView.h"
#include "ui/UnavailablePanel.h"

#include <QAction>
#include <QListView>
#include <QScrollBar>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QToolButton>

namespace {


// Returns the tooltips of the visible toolbar actions in toolbar order; callers compare whole
// lists or counts, so both order and number matter.
QStringList visibleActions(MainWindow &window)
{
    QStringList tips;
    for (QAction *action : window.toolbarActions())
        if (action->isVisible())
            tips << action->toolTip();
    return tips;
}

// One entry per transfer button, in the order transferButtons returns them; selecting computer
// rows turns on the first two entries and phone rows the last two, as selectionEnablesOneDirection
// checks.
QList<bool> enabledStates(MainWindow &window)
{
    QList<bool> states;
    for (QToolButton *button : window.transferButtons())
        states << button->isEnabled();
    return states;
}

} // namespace

// The window over the real model, with the real adb and emulated phones behind it.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noPhoneShowsSetupGuide();
    void rescanShortcutReloadsWithoutPhone();
    void windowHasItsSizes();
    void unauthorizedPhoneExplainsAndDisablesTransfers();
    void selectionEnablesOneDirection();
    void backupScanShowsSpinner();
    void transfersPanelFollowsTheList();
    void longBatchKeepsItsRunningRowInView();
    void conflictTextsAndClearing();
    void moveAndBackupPromptTexts();
    void messageAlertClearsOnOK();
    void conflictPromptAnswersAndCloses_data();
    void conflictPromptAnswersAndCloses();
    void textsSpeakOfThisComputer();
    void userCloseWithoutTray_data();
    void userCloseWithoutTray();
    void stopAndQuitCancelsTheTransfers();

private:
    void makeWindow();
    QString addPhone(const PhoneOptions &options = {});

    // Temporary folder used as HOME for one slot; it is deleted in cleanup only after HOME points
    // back to the saved value.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<PhoneFixture> m_fixture;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<MainWindow> m_window;
    // HOME as it was before the first slot, restored after every slot.
    QByteArray m_previousHome;
};

void MainWindowTest::initTestCase()
{
    // Read once, before any slot replaces HOME, so every cleanup restores the same original value.
    m_previousHome = qgetenv("HOME");
}

void MainWindowTest::init()
{
    // A fresh home per slot keeps files from one slot out of the next one's computer pane.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    QVERIFY(QDir(m_home->path()).mkpath("Downloads"));
    // Set here, before makeWindow builds the AppModel, so the model's computer path lands in this
    // folder's Downloads, as rescanShortcutReloadsWithoutPhone checks.
    qputenv("HOME", m_home->path().toUtf8());
    m_fixture = std::make_unique<PhoneFixture>();
    // A fixture that cannot start stops the slot and reports the fixture's own error text.
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->errorString()));
    // The fixture's adb is the single candidate given to the shared ADB, so the model talks to the
    // emulated phones.
    ADB::shared().setCandidatesForTesting({m_fixture->adbPath()});
}

void MainWindowTest::cleanup()
{
    // The window holds a raw pointer to the model, so it must go first; both go before the fixture
    // so nothing still uses the phones when they are removed.
    m_window.reset();
    m_model.reset();
    m_fixture.reset();
    qputenv("HOME", m_previousHome);
    m_home.reset();
}

void MainWindowTest::makeWindow()
{
    // Built only here, after a slot has added its phones and files, so the model finds them on its
    // first scan.
    m_model = std::make_unique<AppModel>();
    m_window = std::make_unique<MainWindow>(m_model.get());
    m_window->show();
    // Visibility checks below rely on the window being shown and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

QString MainWindowTest::addPhone(const PhoneOptions &options)
{
    // An empty serial means the phone failed to start; the warning logs why, and each caller then
    // fails on QVERIFY.
    const QString serial = m_fixture->addPhone(options);
    if (serial.isEmpty())
        qWarning("phone did not start: %s", qPrintable(m_fixture->errorString()));
    return serial;
}

void MainWindowTest::noPhoneShowsSetupGuide()
{
    makeWindow();
    QCOMPARE(m_model->adbMissing(), false);
    QCOMPARE(m_window->region(), MainWindow::Region::setupGuide);
    QVERIFY(m_window->setupGuide()->isVisible());
    QVERIFY(!m_window->devicePickerAction()->isVisible());
    // With no phone only these three actions show; the unauthorized-phone slot counts seven once a
    // phone is present.
    QCOMPARE(visibleActions(*m_window), (QStringList{"Show hidden files", "Connect over Wi-Fi",
                                                     "Rescan devices and refresh both panes (Ctrl+R)"}));
    QVERIFY(!m_window->transfersView()->isVisible());
    // The guide's Wi-Fi button opens the toolbar's Wi-Fi popover.
    m_window->setupGuide()->wirelessButton()->click();
    // The popover opens asynchronously after the click, so its visibility is polled.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->wirelessPopover()->isVisible(), kPatienceMs);
    m_window->wirelessPopover()->hide();
}

void MainWindowTest::rescanShortcutReloadsWithoutPhone()
{
    makeWindow();
    const QString downloads = m_home->filePath("Downloads");
    QCOMPARE(m_model->macPath(), downloads);
    // Waits for the first listing of the empty Downloads to finish, so the count of one later can
    // only come from the reload.
    QTRY_VERIFY_WITH_TIMEOUT(m_model->macItems().isEmpty(), kPatienceMs);
    QFile fresh(downloads + "/fresh.txt");
    QVERIFY(fresh.open(QIODevice::WriteOnly));
    fresh.close();
    // A file created after the listing stays unseen until something reloads.
    QVERIFY(m_model->macItems().isEmpty());
    // The window must be active for the Ctrl+R key click to reach its shortcut.
    m_window->activateWindow();
    QTest::keyClick(m_window.get(), Qt::Key_R, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(m_model->macItems().size(), 1, kPatienceMs);
    QCOMPARE(m_window->macPane()->shownNames(), QStringList{"fresh.txt"});
    // Rescanning reloads the computer pane but leaves the guide up, since there is still no phone.
    QCOMPARE(m_window->region(), MainWindow::Region::setupGuide);
}

void MainWindowTest::windowHasItsSizes()
{
    makeWindow();
    QCOMPARE(m_window->windowTitle(), QString("Tessary"));
    QCOMPARE(m_window->minimumSize(), QSize(860, 520));
    QCOMPARE(m_window->size(), QSize(1000, 640));
    m_window->resize(500, 300);
    // Resizing below the minimum clamps to it: 500×300 becomes 860×520.
    QCOMPARE(m_window->size(), QSize(860, 520));
}

void MainWindowTest::unauthorizedPhoneExplainsAndDisablesTransfers()
{
    PhoneOptions options;
    options.rejectAuth = true;
    const QString serial = addPhone(options);
    QVERIFY(!serial.isEmpty());
    makeWindow();
    // An unauthorized phone still switches the window to the browser; only its pane explains the
    // problem.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->region(), MainWindow::Region::browser, kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->phonePane()->title().endsWith("(unauthorized)"), kPatienceMs);
    // adb lists no model for a phone that has not allowed this computer: the serial stands in.
    QCOMPARE(m_window->phonePane()->title(), serial + " (unauthorized)");
    QCOMPARE(m_window->phonePane()->overlayTitle(), std::optional<QString>("Can't open folder"));
    QVERIFY(m_window->phonePane()->overlay()->description().contains("tap “Allow”"));
    QVERIFY(m_window->devicePickerAction()->isVisible());
    QVERIFY(m_window->devicePicker()->minimumWidth() >= 180);
    QCOMPARE(m_window->devicePicker()->currentText(), serial + " (unauthorized)");

    // Even with rows selected on both sides nothing can move while the phone is not authorized.
    QFile file(m_model->macPath() + "/a.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Reloading lists a.txt before it is selected by path.
    m_model->reloadMac();
    m_model->setMacSelection({m_model->macPath() + "/a.txt"});
    // The same computer selection that enables the first two buttons in
    // selectionEnablesOneDirection enables none here, because the phone is not authorized.
    QCOMPARE(enabledStates(*m_window), (QList<bool>{false, false, false, false}));
    QCOMPARE(visibleActions(*m_window).size(), 7);
}

void MainWindowTest::selectionEnablesOneDirection()
{
    const QString serial = addPhone();
    QVERIFY(!serial.isEmpty());
    // hostPath maps a path on the emulated phone to the host folder behind it, so files can be
    // placed on the phone directly.
    QVERIFY(QDir().mkpath(m_fixture->hostPath(serial, "/storage/emulated/0/DCIM")));
    QFile phoneFile(m_fixture->hostPath(serial, "/storage/emulated/0/photo.jpg"));
    QVERIFY(phoneFile.open(QIODevice::WriteOnly));
    phoneFile.write("jpeg");
    phoneFile.close();
    QFile macFile(m_home->filePath("Downloads/notes.txt"));
    QVERIFY(macFile.open(QIODevice::WriteOnly));
    macFile.close();

    makeWindow();
    // Transfers need a ready device, so the slot waits for one before checking buttons.
    QTRY_VERIFY_WITH_TIMEOUT(m_model->readyDevice().has_value(), kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->phonePane()->shownNames().contains("photo.jpg"), kPatienceMs);
    QCOMPARE(m_window->phonePane()->title(), QString("EmuPhone 1"));
    // With nothing selected on either side, every transfer button is off.
    QCOMPARE(enabledStates(*m_window), (QList<bool>{false, false, false, false}));

    // Selecting a computer row in the table enables copy and move to the phone.
    FilePane *mac = m_window->macPane();
    QTRY_COMPARE_WITH_TIMEOUT(mac->shownNames(), QStringList{"notes.txt"}, kPatienceMs);
    // Selecting in the table updates the model's selection, which holds full paths.
    mac->table()->selectRow(0);
    QCOMPARE(m_model->macSelection(), QSet<QString>{m_home->filePath("Downloads/notes.txt")});
    QCOMPARE(enabledStates(*m_window), (QList<bool>{true, true, false, false}));

    FilePane *phone = m_window->phonePane();
    // The row is found by name because the phone listing also holds other entries, such as the
    // DCIM folder made above.
    const int row = phone->shownNames().indexOf("photo.jpg");
    phone->table()->selectRow(row);
    QCOMPARE(m_model->androidSelection(), QSet<QString>{"/storage/emulated/0/photo.jpg"});
    QCOMPARE(enabledStates(*m_window), (QList<bool>{true, true, true, true}));

    // Clearing the selection in the model also clears the table, so the link works both ways.
    m_model->setMacSelection({});
    QCOMPARE(enabledStates(*m_window), (QList<bool>{false, false, true, true}));
    QVERIFY(m_window->macPane()->table()->selectionModel()->selectedRows().isEmpty());
    // The phone side offers no "Show in Folder".
    QCOMPARE(phone->revealButton(), nullptr);
    QVERIFY(mac->revealButton());
}

void MainWindowTest::backupScanShowsSpinner()
{
    const QString serial = addPhone();
    QVERIFY(!serial.isEmpty());
    makeWindow();
    QTRY_VERIFY_WITH_TIMEOUT(m_model->selectedDevice().has_value(), kPatienceMs);
    // The first toolbar action is the backup action.
    QAction *backup = m_window->toolbarActions().first();
    QTRY_VERIFY_WITH_TIMEOUT(backup->isVisible(), kPatienceMs);
    QVERIFY(backup->isEnabled());
    QVERIFY(!m_window->backupSpinnerAction()->isVisible());
    // While a backup scan runs the spinner replaces the backup action, which is also disabled;
    // ending the scan shows the action again.
    m_model->setScanningBackup(true);
    QVERIFY(m_window->backupSpinnerAction()->isVisible());
    QVERIFY(!backup->isVisible());
    QVERIFY(!backup->isEnabled());
    m_model->setScanningBackup(false);
    QVERIFY(backup->isVisible());
    QVERIFY(!m_window->backupSpinnerAction()->isVisible());
}

void MainWindowTest::transfersPanelFollowsTheList()
{
    makeWindow();
    QVERIFY(!m_window->transfersView()->isVisible());
    // One running job is enough to show the transfers panel.
    TransferJob running;
    running.id = QUuid::createUuid();
    running.name = "movie.mp4";
    running.kind = TransferKind::toMac;
    running.state = TransferJob::State::running();
    running.progress = 0.42;
    m_model->setTransfers({running});
    QVERIFY(m_window->transfersView()->isVisible());
    QVERIFY(m_window->transfersView()->cancelAllButton()->isVisible());
    // Once nothing is running, "cancel all" hides while the panel stays.
    running.state = TransferJob::State::done();
    m_model->setTransfers({running});
    QVERIFY(!m_window->transfersView()->cancelAllButton()->isVisible());
    // "Clear finished" removes the done job, which empties the list and hides the panel.
    m_window->transfersView()->clearFinishedButton()->click();
    QVERIFY(m_model->transfers().isEmpty());
    QVERIFY(!m_window->transfersView()->isVisible());
}

// 2,000 small files copied in one go: the row that runs is the one in view, the summary line
// counts the whole batch, and rows that finish neither push the running row away nor move the
// finished rows the user has scrolled to.
void MainWindowTest::longBatchKeepsItsRunningRowInView()
{
    makeWindow();
    // The model keeps its rows newest first: photo 0 is the first to run, at the end of the list.
    QList<TransferJob> jobs;
    // Built from 1999 down to 0, so jobs[0] is photo 1999 and jobs[1999] is photo 0.
    for (int i = 1999; i >= 0; --i) {
        TransferJob job;
        job.id = QUuid::createUuid();
        job.name = QStringLiteral("photo %1.jpg").arg(i);
        job.kind = TransferKind::toAndroid;
        job.state = TransferJob::State::queued();
        // 2,000 files of 1,000 bytes make the 2,000,000-byte total shown as "2 MB".
        job.size = 1000;
        jobs << job;
    }
    // Maps a photo number to its index: photo 312 is jobs[1999 - 312], that is jobs[1687].
    const auto photo = [&jobs](int i) -> TransferJob & { return jobs[1999 - i]; };
    photo(0).state = TransferJob::State::running();
    // Half of photo 0 has moved, which the byte line shows as "500 bytes".
    photo(0).moved = 500;
    m_model->setTransfers(jobs);

    QListView *list = m_window->transfersView()->list();
    const QAbstractItemModel *rows = list->model();
    // Linear search by display text; a name not in the list gives an invalid index.
    const auto rowOf = [rows](const QString &name) {
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (rows->index(row, 0).data().toString() == name)
                return rows->index(row, 0);
        }
        return QModelIndex();
    };
    const auto inView = [&](const QString &name) {
        // A row counts as in view when its rectangle overlaps the viewport at all.
        return list->viewport()->rect().intersects(list->visualRect(rowOf(name)));
    };
    // The row under a point just inside the viewport's top-left corner is the first visible row.
    const auto topRow = [&] { return list->indexAt(QPoint(4, 4)).data().toString(); };
    TransferSummaryLine *summary = m_window->transfersView()->summaryLine();
    QTRY_VERIFY_WITH_TIMEOUT(summary->isVisible(), kPatienceMs);
    QVERIFY(inView("photo 0.jpg"));
    QCOMPARE(summary->countText(), QString("0 of 2,000"));
    // Only the start of the byte line is pinned; the rest is printed if the check fails.
    QVERIFY2(summary->bytesText().startsWith("500 bytes of 2 MB"), qPrintable(summary->bytesText()));

    // 312 finish, one of them failed; the 313th runs.
    for (int i = 0; i < 312; ++i)
        photo(i).state = i == 7 ? TransferJob::State::failed("adb: error: failed to copy") : TransferJob::State::done();
    photo(312).state = TransferJob::State::running();
    m_model->setTransfers(jobs);
    // Lets the list lay itself out and scroll before the top row is read.
    QCoreApplication::processEvents();
    QCOMPARE(topRow(), QString("photo 312.jpg"));
    // Failed rows count as finished in "312 of 2,000" and are also reported apart as "1 failed".
    QCOMPARE(summary->countText(), QString("312 of 2,000 \u00B7 1 failed"));
    // 311 kB is 311 successful files × 1,000 bytes; the failed photo 7 and the running photo 312
    // add nothing.
    QVERIFY2(summary->bytesText().startsWith("311 kB of 2 MB"), qPrintable(summary->bytesText()));

    // The user scrolls down to the finished rows; the next row to finish leaves them where they are.
    list->scrollTo(rowOf("photo 100.jpg"), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    QCOMPARE(topRow(), QString("photo 100.jpg"));
    photo(312).state = TransferJob::State::done();
    photo(313).state = TransferJob::State::running();
    m_model->setTransfers(jobs);
    QCoreApplication::processEvents();
    // The view keeps the user's place when the next row finishes, so the new running row stays out
    // of view.
    QCOMPARE(topRow(), QString("photo 100.jpg"));
    QVERIFY(!inView("photo 313.jpg"));

    // Back at the top, the running row is there.
    list->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    QCOMPARE(topRow(), QString("photo 313.jpg"));
    // Photo 312 is now done, so the count rises to 313 while the failure count stays at one.
    QCOMPARE(summary->countText(), QString("313 of 2,000 \u00B7 1 failed"));
}

void MainWindowTest::conflictPromptAnswersAndCloses_data()
{
    // An empty button name means the prompt is closed with Escape instead of a click.
    QTest::addColumn<QString>("button");
    // The number of transfer jobs the answer should create: one for answers that go ahead, none
    // for Skip, Cancel or Escape.
    QTest::addColumn<int>("jobs");
    QTest::newRow("Replace") << "Replace" << 1;
    QTest::newRow("Update") << "Update" << 1;
    QTest::newRow("Keep Both") << "Keep Both" << 1;
    QTest::newRow("Skip") << "Skip" << 0;
    QTest::newRow("Cancel") << "Cancel" << 0;
    QTest::newRow("Escape") << "" << 0;
}

void MainWindowTest::conflictPromptAnswersAndCloses()
{
    QFETCH(QString, button);
    QFETCH(int, jobs);
    const QString serial = addPhone();
    QVERIFY(!serial.isEmpty());
    QFile onPhone(m_fixture->hostPath(serial, "/storage/emulated/0/report.pdf"));
    QVERIFY(onPhone.open(QIODevice::WriteOnly));
    onPhone.close();
    // The same name on both sides makes the copy to the phone's folder run into a conflict.
    const QString local = m_home->filePath("Downloads/report.pdf");
    QFile onComputer(local);
    QVERIFY(onComputer.open(QIODevice::WriteOnly));
    onComputer.write("pdf");
    onComputer.close();
    makeWindow();
    QTRY_VERIFY_WITH_TIMEOUT(m_model->readyDevice().has_value(), kPatienceMs);

    m_model->enqueue({local}, TransferJob::Kind::toAndroid, "/storage/emulated/0", false);
    // The alert is created asynchronously, so the slot waits for it before using it.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->prompts()->conflictAlert(), kPatienceMs);
    QMessageBox *box = m_window->prompts()->conflictAlert();
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), kPatienceMs);
    QCOMPARE(box->windowTitle(), QString("Already exists"));
    QCOMPARE(box->informativeText(), QString("report.pdf already exists on your phone. What should happen?"));
    QStringList labels;
    for (QAbstractButton *b : box->buttons())
        labels << b->text();
    // Compared as sets, so the buttons' order is not pinned.
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()),
             (QSet<QString>{"Replace", "Update", "Keep Both", "Skip", "Cancel"}));
    QCOMPARE(buttonLabelled(box, "Update")->toolTip(),
             QString("Copies only what is newer or missing there, and keeps what is the same or newer."));
    if (button.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Escape);
    } else {
        QAbstractButton *answer = buttonLabelled(box, button);
        QVERIFY(answer);
        answer->click();
    }
    // Any answer, Escape included, clears the model's conflict and releases the alert.
    QTRY_COMPARE_WITH_TIMEOUT(m_model->conflict(), std::nullopt, kPatienceMs);
    QCOMPARE(m_window->prompts()->conflictAlert(), nullptr);
    // The answer reached the waiting batch: only an item that goes ahead becomes a job.
    if (jobs > 0) {
        QTRY_COMPARE_WITH_TIMEOUT(m_model->transfers().size(), jobs, kPatienceMs);
        // A job that goes ahead also brings up the transfers panel.
        QVERIFY(m_window->transfersView()->isVisible());
        // The model is not torn down under a running copy.
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->hasActiveTransfers(), kPatienceMs);
    } else {
        // The batch resumes from the event loop; let it run, then nothing may have been queued.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(m_model->transfers().size(), 0);
    }
}

void MainWindowTest::conflictTextsAndClearing()
{
    makeWindow();
    // Six names show as the first four plus "and 2 more"; the third field true gives the phone
    // wording, false the computer wording below.
    m_model->setConflict(ConflictPrompt{QUuid::createUuid(), {"a", "b", "c", "d", "e", "f"}, true});
    // Guarded because clearing the conflict may delete the alert, which the wait below allows for.
    QPointer<QMessageBox> box = m_window->prompts()->conflictAlert();
    QVERIFY(box);
    QCOMPARE(box->informativeText(), QString("a, b, c, d and 2 more already exist on your phone. What should happen?"));
    m_model->setConflict(ConflictPrompt{QUuid::createUuid(), {"a", "b", "c"}, false});
    // A new conflict reuses the open alert and rewrites its text; three names are all listed.
    QCOMPARE(m_window->prompts()->conflictAlert(), box.data());
    QCOMPARE(box->informativeText(), QString("a, b, c already exist in this folder on the computer. What should happen?"));
    // Cleared elsewhere: the alert closes without answering.
    m_model->setConflict(std::nullopt);
    QTRY_VERIFY_WITH_TIMEOUT(!box || !box->isVisible(), kPatienceMs);
    QCOMPARE(m_window->prompts()->conflictAlert(), nullptr);
}

void MainWindowTest::moveAndBackupPromptTexts()
{
    makeWindow();
    // One computer path moving to the phone yields "1 item" and the Trash wording.
    m_model->setMoveRequest(MoveRequest{{"/home/u/a.txt"}, true, "/storage/emulated/0"});
    QMessageBox *move = m_window->prompts()->moveAlert();
    QVERIFY(move);
    QCOMPARE(move->windowTitle(), QString("Move files?"));
    QCOMPARE(move->informativeText(),
             QString("1 item will be copied to your phone, then the originals on this computer go to the Trash."));
    buttonLabelled(move, "Cancel")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_model->moveRequest(), std::nullopt, kPatienceMs);

    BackupPlan plan;
    // A single zero-byte file; its size text comes from formatByteCount, so the check does not
    // depend on how zero bytes are written.
    plan.files = {BackupFile{"/storage/emulated/0/DCIM/empty.jpg", "DCIM/empty.jpg", 0}};
    plan.scanned = 1;
    plan.destination = m_home->filePath("Pictures/Tessary Backup/EmuPhone 1");
    m_model->setBackupPlan(plan);
    QMessageBox *backup = m_window->prompts()->backupAlert();
    QVERIFY(backup);
    QCOMPARE(backup->windowTitle(), QString("Back up photos?"));
    // Only the text up to the line break is pinned; the destination follows it.
    QVERIFY(backup->informativeText().startsWith("1 new photo/video file (" + formatByteCount(0) + ") will be copied to:\n"));
    QVERIFY(buttonLabelled(backup, "Back Up"));
    buttonLabelled(backup, "Cancel")->click();
    // Cancelling clears the plan in the model.
    QTRY_COMPARE_WITH_TIMEOUT(m_model->backupPlan(), std::nullopt, kPatienceMs);
}

void MainWindowTest::messageAlertClearsOnOK()
{
    makeWindow();
    m_model->setMessage(QString("Connect and authorize an Android device first."));
    QMessageBox *box = m_window->prompts()->messageAlert();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QString("Tessary"));
    QCOMPARE(box->informativeText(), QString("Connect and authorize an Android device first."));
    // A newer notice replaces the unread one in the same alert.
    m_model->setMessage(QString("Second notice."));
    // A newer message rewrites the open alert instead of opening a second one.
    QCOMPARE(m_window->prompts()->messageAlert(), box);
    QCOMPARE(box->informativeText(), QString("Second notice."));
    buttonLabelled(box, "OK")->click();
    // OK clears the message in the model.
    QTRY_COMPARE_WITH_TIMEOUT(m_model->message(), std::nullopt, kPatienceMs);
}

// The window runs on Linux: nothing it shows names another system's computer, file browser
// or keys, and the computer pane's read error offers no settings that do not exist.
void MainWindowTest::textsSpeakOfThisComputer()
{
    makeWindow();
    // Texts from the bare window first, then from the Wi-Fi popover while it is open.
    QStringList texts = shownTexts(m_window.get());
    m_window->showWireless();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->wirelessPopover()->isVisible(), kPatienceMs);
    texts << shownTexts(m_window->wirelessPopover());
    m_window->wirelessPopover()->hide();

    // The phone is added after the window exists, and the slot waits until its Download folder is
    // listed so phone texts are included.
    QVERIFY(!addPhone().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(m_window->phonePane()->shownNames().contains("Download"), kPatienceMs);
    // The computer pane is given a read error, so its overlay text is among those collected.
    m_model->setMacError(fullDiskAccessExplanation());
    texts << shownTexts(m_window.get());
    for (QAction *action : m_window->toolbarActions())
        texts << action->text() << action->toolTip();
    for (FilePane *pane : {m_window->macPane(), m_window->phonePane()}) {
        // Context menus for a sample path; each one is deleted here once its texts are read.
        QMenu *menu = pane->buildContextMenu({"/x"});
        for (QAction *action : menu->actions())
            texts << action->text();
        delete menu;
    }
    for (const QuickLink &link : QuickLinks::computerForCurrentUser())
        texts << link.title;

    // \b keeps "Mac" from matching inside longer words: "Mac" alone matches, "Machine" does not.
    static const QRegularExpression otherSystem(
        QStringLiteral("\\bMac\\b|macOS|Finder|Quick Look|Disk Utility|First Aid|Full Disk Access|Macintosh|⌘"));
    for (const QString &text : std::as_const(texts))
        QVERIFY2(!otherSystem.match(text).hasMatch(), qPrintable(text));
    // Each expected text must appear whole, not as part of a longer string.
    for (const char *expected : {"This Computer", "Show in Folder", "Preview", "Copy to Computer", "File System",
                                 "Rescan devices and refresh both panes (Ctrl+R)",
                                 "Plug the phone into the computer with a USB cable."})
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
    UnavailablePanel *overlay = m_window->macPane()->overlay();
    QCOMPARE(overlay->description(), QString("Your user account doesn't have permission to read this folder. Its "
                                             "owner or an administrator can give you access."));
    // The read error offers no action button.
    QVERIFY(!overlay->actionButton()->isVisible());
}

namespace {

// What the window system sends when the user closes the window (its button or key).
bool userCloses(QWidget *window)
{
    // A close event marked spontaneous, so the window treats it as the user's.
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    // sendEvent() would mark it as the program's own.
    QCoreApplication::instance()->notify(window, &close);
    // Accepted means the window agreed to close while handling the event itself.
    return close.isAccepted();
}

} // namespace

void MainWindowTest::userCloseWithoutTray_data()
{
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("inFlight");
    // When a question is asked, the window is closed only after this button is clicked, so it is
    // checked as hidden rather than through the event.
    QTest::addColumn<QString>("answer"); // the question's button; empty: no question is asked
    QTest::addColumn<bool>("closes");
    // Quit calls counted right after the close and again after the job finishes; the second count
    // includes the first.
    QTest::addColumn<int>("quitsAtOnce");
    QTest::addColumn<int>("quitsWhenDone");
    QTest::newRow("tray, idle: stays in the tray") << true << false << "" << true << 0 << 0;
    QTest::newRow("tray, copying: stays in the tray") << true << true << "" << true << 0 << 0;
    QTest::newRow("no tray, idle: quits") << false << false << "" << true << 1 << 1;
    QTest::newRow("no tray, copying, cancel") << false << true << "Cancel" << false << 0 << 0;
    // Keep Running closes the window but quits only when the transfer ends: 0 at once, 1
    // afterwards.
    QTest::newRow("no tray, copying, keep running") << false << true << "Keep Running" << true << 0 << 1;
}

void MainWindowTest::userCloseWithoutTray()
{
    QFETCH(bool, tray);
    QFETCH(bool, inFlight);
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    QFETCH(int, quitsAtOnce);
    QFETCH(int, quitsWhenDone);
    makeWindow();
    int quits = 0;
    // The callback only counts quits, so a quit does not end the run.
    auto *guard = new CloseGuard(m_window.get(), m_model.get(), tray, [&quits] { ++quits; });
    TransferJob job;
    job.id = QUuid::createUuid();
    job.name = "big.bin";
    job.kind = TransferJob::Kind::toAndroid;
    // inFlight decides whether a running transfer can trigger the question.
    job.state = inFlight ? TransferJob::State::running() : TransferJob::State::done();
    m_model->setTransfers({job});

    const bool accepted = userCloses(m_window.get());
    if (answer.isEmpty()) {
        QCOMPARE(guard->question(), nullptr);
    } else {
        QVERIFY(guard->question());
        QTRY_VERIFY_WITH_TIMEOUT(guard->question()->isVisible(), kPatienceMs);
        QCOMPARE(guard->question()->text(), QString("Transfers are still running."));
        QAbstractButton *button = buttonLabelled(guard->question(), answer);
        QVERIFY(button);
        button->click();
    }
    // Closed either by accepting the event or, after an answer, by hiding the window.
    QCOMPARE(accepted || !m_window->isVisible(), closes);
    QCOMPARE(quits, quitsAtOnce);

    // Finishing the job is what a Keep Running answer waits for before quitting.
    job.state = TransferJob::State::done();
    job.progress = 1.0;
    m_model->setTransfers({job});
    QCOMPARE(quits, quitsWhenDone);
}

// Asked while a copy runs, "Stop and Quit" stops it and quits once it has ended.
void MainWindowTest::stopAndQuitCancelsTheTransfers()
{
    PhoneOptions options;
    // At 0.5 MB/s the 16,000,000-byte file takes about 32 seconds, so the copy is surely still
    // running when the close comes.
    options.throttleMBps = 0.5;
    QVERIFY(!addPhone(options).isEmpty());
    const QString local = m_home->filePath("Downloads/big.bin");
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(16 * 1000 * 1000, 'x'));
    file.close();
    makeWindow();
    int quits = 0;
    auto *guard = new CloseGuard(m_window.get(), m_model.get(), false, [&quits] { ++quits; });
    QTRY_VERIFY_WITH_TIMEOUT(m_model->readyDevice().has_value(), kPatienceMs);
    m_model->enqueue({local}, TransferJob::Kind::toAndroid, "/storage/emulated/0", false);
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->transfers().isEmpty()
                                 && m_model->transfers().first().state == TransferJob::State::running(),
                             kPatienceMs);

    // The close is refused while the question waits for an answer.
    QVERIFY(!userCloses(m_window.get()));
    QVERIFY(guard->question());
    QAbstractButton *stop = buttonLabelled(guard->question(), "Stop and Quit");
    QVERIFY(stop);
    stop->click();
    // The quit comes only after the stopped transfer has ended, so the count is polled.
    QTRY_COMPARE_WITH_TIMEOUT(quits, 1, kPatienceMs);
    // The running copy ends as cancelled, not done.
    QCOMPARE(m_model->transfers().first().state, TransferJob::State::cancelled());
    QVERIFY(!m_window->isVisible());
}

int runMainWindowTests(int argc, char **argv)
{
    // Runs every private slot with init before and cleanup after each; the result is QTest's exit
    // code.
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindowTest.moc"
