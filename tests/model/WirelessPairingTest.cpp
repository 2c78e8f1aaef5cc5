#include "ModelTests.h"

#include "PhoneFixture.h"

#include "bridge/ADB.h"
#include "model/AppModel.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

// The release of the adb the fixture runs ("29.0.6-debian"), empty when unreadable.
QString adbRelease(const PhoneFixture &fixture)
{
    const AdbRun version = fixture.adb({QStringLiteral("version")});
    return QRegularExpression(QStringLiteral("^Version (\\S+)"), QRegularExpression::MultilineOption)
        .match(version.output)
        .captured(1);
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

// Pairing with the adb this computer has. Debian's adb 29 predates wireless pairing and only
// answers "adb: unknown command pair"; the user is told what is missing instead. A newer adb
// pairs, and when it cannot, the notice says why in plain words.
class WirelessPairingTest : public QObject
{
    Q_OBJECT
private slots:
    void tooOldAdbIsNamedWithItsVersion();
    void failedPairingSaysWhy_data();
    void failedPairingSaysWhy();
};

void WirelessPairingTest::tooOldAdbIsNamedWithItsVersion()
{
    PhoneFixture fixture;
    QVERIFY2(fixture.start(), qPrintable(fixture.errorString()));
    ADB::shared().setCandidatesForTesting({fixture.adbPath()});
    const QString release = adbRelease(fixture);
    QVERIFY(!release.isEmpty());
    if (release.section(QLatin1Char('.'), 0, 0).toInt() >= 30)
        QSKIP("this adb knows how to pair");

    AppModel model;
    QCoro::waitFor(model.pairWireless(QStringLiteral("127.0.0.1:1"), QStringLiteral("123456")));
    QCOMPARE(model.message(),
             QStringLiteral("Pairing needs adb 30 or newer, and the adb found at ") + fixture.adbPath()
                 + QStringLiteral(" is version ") + release
                 + QStringLiteral(". Install a newer adb (Android SDK Platform-Tools) to pair a phone; "
                                  "connecting to an address still works with this one."));
}

void WirelessPairingTest::failedPairingSaysWhy_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("reason"); // what follows "Couldn't pair with ADDRESS: "
    QTest::newRow("nothing listens") << "closed port" << "the phone is not in pairing mode at that address.";
    QTest::newRow("something else answers") << "open port" << "the phone did not accept the pairing code.";
    QTest::newRow("no port") << "no port" << "the address needs the port the phone shows for pairing";
}

void WirelessPairingTest::failedPairingSaysWhy()
{
    QFETCH(QString, where);
    QFETCH(QString, reason);
    PhoneFixture fixture;
    QVERIFY2(fixture.start(), qPrintable(fixture.errorString()));
    ADB::shared().setCandidatesForTesting({fixture.adbPath()});
    if (adbRelease(fixture).section(QLatin1Char('.'), 0, 0).toInt() < 30)
        QSKIP("this adb cannot pair");

    // A listener that is no phone in pairing mode: it hangs up on whatever connects.
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    QObject::connect(&listener, &QTcpServer::newConnection, &listener, [&listener] {
        while (QTcpSocket *socket = listener.nextPendingConnection()) {
            socket->abort();
            socket->deleteLater();
        }
    });
    QString address = QStringLiteral("127.0.0.1");
    if (where == QLatin1String("closed port"))
        address += QLatin1Char(':') + QString::number(closedPort());
    else if (where == QLatin1String("open port"))
        address += QLatin1Char(':') + QString::number(listener.serverPort());

    AppModel model;
    QCoro::waitFor(model.pairWireless(address, QStringLiteral("123456")));
    const QString notice = model.message().value_or(QString());
    QVERIFY2(notice.startsWith(QStringLiteral("Couldn't pair with ") + address + QStringLiteral(": ") + reason),
             qPrintable(notice));
    QVERIFY2(!notice.contains(QStringLiteral("protocol fault")), qPrintable(notice));
}

int runWirelessPairingTests(int argc, char **argv)
{
    WirelessPairingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WirelessPairingTest.moc"
