/*
 * Wraps adb's device commands: listing attached phones, connecting to an address and pairing with
 * a code, each one run of adb. A failed pairing may take one more run of adb, or a connection to
 * the address, to find which reason to give.
 */
#include "bridge/ADB.h"
#include "bridge/AddressProbe.h"
#include "bridge/AdbVersion.h"
#include "bridge/DeviceList.h"
#include "bridge/PairingFailure.h"
#include "bridge/PairingSupport.h"

QCoro::Task<QList<AndroidDevice>> ADB::listDevices()
{
    const QStringList args{QStringLiteral("devices"), QStringLiteral("-l")};
    const ProcessResult result = co_await run(args);
    co_return parseDeviceList(result.output);
}

QCoro::Task<QString> ADB::connect(QString address)
{
    const QStringList args{QStringLiteral("connect"), address};
    const ProcessResult result = co_await run(args);
    // The status is not checked: both streams' trimmed text is returned whatever happened, so a
    // refused connection comes back as text, not as a throw.
    co_return (result.output + result.error).trimmed();
}

QCoro::Task<QString> ADB::pair(QString address, QString code)
{
    const QStringList args{QStringLiteral("pair"), address, code};
    const ProcessResult result = co_await run(args);
    const QString answer = (result.output + result.error).trimmed();
    if (answer.startsWith(QLatin1String("Successfully paired")))
        co_return answer;
    // When adb cannot pair at all, a version run lets the message name the adb that was found and
    // its version.
    if (adbLacksPairing(answer)) {
        const QStringList versionArgs{QStringLiteral("version")};
        const ProcessResult version = co_await run(versionArgs);
        throw ADBError::failed(pairingNeedsNewerAdb(executable().value_or(QStringLiteral("adb")),
                                                    adbVersion(version.output)));
    }
    // The answer rarely says why; a plain connection to the address tells the cases apart.
    PairingReach reach = PairingReach::answered;
    if (!pairingAnswerNamesWrongCode(answer))
        reach = co_await probeAddress(address);
    throw ADBError::failed(pairingFailure(address, answer, reach));
}
