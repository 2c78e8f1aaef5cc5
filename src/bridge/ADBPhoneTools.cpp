/*
 * Asks a phone, through adb, for facts and actions: one combined property and battery report
 * parsed into PhoneInfo, the hardware serial, a PNG screenshot, and an APK install. The two
 * queries catch exceptions and answer with an empty value, keeping the serial where they can,
 * while screenshot and install throw ADBError when they fail.
 */
#include "bridge/ADB.h"
#include "bridge/InstallOutcome.h"
#include "bridge/PhoneReport.h"

QCoro::Task<PhoneInfo> ADB::phoneInfo(QString serial)
{
    try {
        // The four commands are joined with ";" so one shell round trip serves them all, and each
        // runs even if an earlier one fails; parsePhoneReport splits the combined output.
        const ProcessResult result = co_await shell(serial, QStringLiteral(
            "getprop ro.product.manufacturer; getprop ro.product.model; "
            "getprop ro.build.version.release; dumpsys battery"));
        co_return parsePhoneReport(result.output, serial);
    } catch (const std::exception &) {
        // Even on failure the serial is kept, so the caller can still match the empty info to its
        // device.
        PhoneInfo empty;
        empty.serial = serial;
        co_return empty;
    }
}

QCoro::Task<QString> ADB::hardwareSerial(QString serial)
{
    try {
        const ProcessResult result = co_await shell(serial, QStringLiteral("getprop ro.serialno"));
        // Only the first output line, trimmed, is kept; a nonzero status gives an empty string, as
        // an exception does.
        co_return result.status == 0 ? result.output.section(QLatin1Char('\n'), 0, 0).trimmed() : QString();
    } catch (const std::exception &) {
        co_return QString();
    }
}

QCoro::Task<QByteArray> ADB::screenshot(QString serial)
{
    // exec-out hands screencap's PNG bytes over raw, so result.data holds the image unchanged.
    const QStringList args{QStringLiteral("-s"), serial, QStringLiteral("exec-out"), QStringLiteral("screencap"),
                           QStringLiteral("-p")};
    const ProcessResult result = co_await run(args);
    // Anything shorter cannot be an image; a locked phone answers with next to nothing.
    if (result.data.size() < 101)
        throw ADBError::failed(QStringLiteral("Could not capture the screen (is it locked?)."));
    co_return result.data;
}

QCoro::Task<QString> ADB::install(QString serial, QString apkPath, CancelTokenPtr token)
{
    // -r replaces an app that is already installed.
    const QStringList args{QStringLiteral("-s"), serial, QStringLiteral("install"), QStringLiteral("-r"), apkPath};
    const ProcessResult result = co_await run(args, token);
    // Cancellation is checked before the output, so a killed install reports "Cancelled" rather
    // than whatever partial text it left.
    if (token && token->isCancelled())
        throw ADBError::failed(QStringLiteral("Cancelled"));
    // Both streams are searched, since a failure may be reported on either of them.
    const QString text = result.output + result.error;
    if (const std::optional<QString> failure = installFailure(text))
        throw ADBError::failed(*failure);
    co_return text;
}
