#include "bridge/ADB.h"
#include "bridge/CopyFailure.h"
#include "bridge/TextLines.h"

QCoro::Task<QString> ADB::copyFailure(QString serial, QString output)
{
    // A pull cut off mid-file prints only progress; adb then lists the phone as offline (or
    // no longer at all) until it comes back.
    PhoneAfterCopy phone = PhoneAfterCopy::unknown;
    if (copyOutputHasNoReason(output))
        phone = co_await phoneState(serial);
    co_return copyFailureReason(output, phone);
}

QCoro::Task<PhoneAfterCopy> ADB::phoneState(QString serial)
{
    try {
        const QStringList args{QStringLiteral("-s"), serial, QStringLiteral("get-state")};
        const ProcessResult state = co_await run(args);
        co_return state.status == 0 && trimBlanks(state.output.trimmed()) == QLatin1String("device")
            ? PhoneAfterCopy::ready
            : PhoneAfterCopy::gone;
    } catch (const std::exception &) {
        // No adb to ask.
        co_return PhoneAfterCopy::unknown;
    }
}
