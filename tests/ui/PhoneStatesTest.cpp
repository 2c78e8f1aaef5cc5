// What the window shows when the phone cannot answer: the information popover says why
// instead of waiting, and a pane whose phone went away shows the reason alone.
#include "UiTests.h"
#include "Patience.h"

#include "PhoneFixture.h"
#include "ShownText.h"
#include "bridge/ADB.h"
#include "model/AppModel.h"
#include "ui/FilePane.h"
#include "ui/FileTableView.h"
#include "ui/MainWindow.h"
#include "ui/PhoneInfoView.h"
#include "ui/Popover.h"
#include "ui/UnavailablePanel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kPhoneWaitMs = 60000;

} // namespace

class PhoneStatesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void infoOfAnUnauthorizedPhoneSaysWhy();
    void paneOfAPhoneThatWentAwayShowsTheReasonAlone();
    void usbPhoneWithoutPermissionShowsTheSteps();

private:
    void makeWindow();

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<PhoneFixture> m_fixture;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<MainWindow> m_window;
    QByteArray m_previousHome;
};

void PhoneStatesTest::initTestCase()
{
    m_previousHome = qgetenv("HOME");
}

void PhoneStatesTest::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    QVERIFY(QDir(m_home->path()).mkpath("Downloads"));
    qputenv("HOME", m_home->path().toUtf8());
    m_fixture = std::make_unique<PhoneFixture>();
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->errorString()));
    ADB::shared().setCandidatesForTesting({m_fixture->adbPath()});
}

void PhoneStatesTest::cleanup()
{
    m_window.reset();
    m_model.reset();
    m_fixture.reset();
    qputenv("HOME", m_previousHome);
    m_home.reset();
}

void PhoneStatesTest::makeWindow()
{
    m_model = std::make_unique<AppModel>();
    m_window = std::make_unique<MainWindow>(m_model.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void PhoneStatesTest::infoOfAnUnauthorizedPhoneSaysWhy()
{
    PhoneOptions options;
    options.rejectAuth = true;
    QVERIFY2(!m_fixture->addPhone(options).isEmpty(), qPrintable(m_fixture->errorString()));
    makeWindow();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->phonePane()->title().endsWith("(unauthorized)"), kPhoneWaitMs);

    m_window->showInfo();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->infoPopover()->isVisible(), kPatienceMs);
    auto *view = qobject_cast<PhoneInfoView *>(m_window->infoPopover()->content());
    QVERIFY(view);
    // The emulated phone is reached over the network, as a phone over Wi-Fi is.
    const QString why = QStringLiteral("Unlock your phone and tap “Allow” on the debugging prompt (tick “Always allow”). "
                                       "If none appears, pair the phone again: Developer options → Wireless debugging → "
                                       "Pair device with pairing code.");
    QTRY_VERIFY_WITH_TIMEOUT(shownTexts(view).contains(why), kPhoneWaitMs);
    QVERIFY(!shownTexts(view).contains(QStringLiteral("Reading phone info…")));
    QCOMPARE(view->notice(), why);
    QVERIFY(view->rows().isEmpty());
}

void PhoneStatesTest::paneOfAPhoneThatWentAwayShowsTheReasonAlone()
{
    const QString serial = m_fixture->addPhone();
    QVERIFY2(!serial.isEmpty(), qPrintable(m_fixture->errorString()));
    makeWindow();
    FilePane *phone = m_window->phonePane();
    QTRY_VERIFY_WITH_TIMEOUT(phone->shownNames().contains("Download"), kPhoneWaitMs);
    QVERIFY(phone->footerText().endsWith(" items"));

    m_fixture->stopPhone(serial);
    QTRY_COMPARE_WITH_TIMEOUT(phone->overlayTitle(), std::optional<QString>("Can't open folder"), kPhoneWaitMs);
    // A phone reached over the network has no cable to re-plug.
    const QString why = phone->overlay()->description();
    QVERIFY2(why.startsWith("Device is offline") && why.contains("Wi-Fi") && !why.contains("cable"), qPrintable(why));
    // The rows of before are neither drawn nor counted.
    QCOMPARE(phone->shownNames(), QStringList());
    QCOMPARE(phone->table()->model()->rowCount(), 0);
    QCOMPARE(phone->footerText(), QString());

    // Back again, the folder is shown and counted as before.
    QVERIFY2(m_fixture->restartPhone(serial), qPrintable(m_fixture->errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(phone->shownNames().contains("Download"), kPhoneWaitMs);
    QCOMPARE(phone->overlayTitle(), std::nullopt);
    QVERIFY(phone->footerText().endsWith(" items"));
}

// adb lists a USB phone that the user's account may not open as "no permissions" (an emulated
// phone is reached over the network and never is): the phone pane says how to allow it.
void PhoneStatesTest::usbPhoneWithoutPermissionShowsTheSteps()
{
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString adb = bin.filePath("adb");
    QFile script(adb);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "[ \"$1\" = devices ] && printf '%s\\n' 'List of devices attached' '0123456789ABCDEF       no "
                 "permissions (missing udev rules? user is in the plugdev group); see "
                 "[http://developer.android.com/tools/device.html] usb:1-1 transport_id:1' ''\n"
                 "exit 0\n");
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ADB::shared().setCandidatesForTesting({adb});

    makeWindow();
    FilePane *phone = m_window->phonePane();
    QTRY_COMPARE_WITH_TIMEOUT(phone->title(), QString("0123456789ABCDEF (no permissions)"), kPhoneWaitMs);
    QCOMPARE(phone->overlayTitle(), std::optional<QString>("USB access needed"));
    const QStringList steps = phone->overlay()->steps();
    QCOMPARE(steps.size(), 2);
    QVERIFY2(steps.at(0).endsWith("sudo apt install android-sdk-platform-tools-common"), qPrintable(steps.at(0)));
    QVERIFY2(steps.at(1).endsWith("sudo usermod -aG plugdev $USER") && steps.at(1).contains("log out and in again"),
             qPrintable(steps.at(1)));
    // On screen, each step beside its number, as in the setup guide.
    const QStringList shown = shownTexts(phone->overlay());
    for (const QString &text : {QString("1"), steps.at(0), QString("2"), steps.at(1)})
        QVERIFY2(shown.contains(text), qPrintable(text));
    QCOMPARE(phone->footerText(), QString());
}

int runPhoneStatesTests(int argc, char **argv)
{
    PhoneStatesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PhoneStatesTest.moc"
