// The phone side of Update and of keeping folders' times: one walk with times, and shell
// commands run in turn.
#include "bridge/ADB.h"

namespace {

const QString statusMarker = QStringLiteral("tessary-status ");

} // namespace

QCoro::Task<StampedInventory> ADB::stampedInventory(QString serial, QString root, bool foldersOnly)
{
    try {
        const ProcessResult result = co_await shell(serial, stampedInventoryCommand(root, foldersOnly));
        co_return parseStampedInventory(result.output, result.error, root);
    } catch (const std::exception &) {
        co_return StampedInventory();
    }
}

QCoro::Task<std::optional<QString>> ADB::runCommands(QString serial, QStringList commands)
{
    for (const QString &command : std::as_const(commands)) {
        try {
            // The status is printed, not taken from adb: a phone without the shell protocol
            // always reports 0.
            const QString wrapped = QStringLiteral("( ") + command + QStringLiteral(" ) 2>&1; echo \"") + statusMarker
                + QStringLiteral("$?\"");
            const ProcessResult result = co_await shell(serial, wrapped);
            QString output = result.output.trimmed();
            const qsizetype marker = output.lastIndexOf(statusMarker);
            if (marker < 0 || output.mid(marker + statusMarker.size()).trimmed() != QLatin1String("0"))
                co_return lastMeaningfulLine(marker < 0 ? output + result.error : output.left(marker));
        } catch (const ADBError &error) {
            co_return error.message();
        } catch (const ProcessStartError &error) {
            co_return error.message();
        }
    }
    co_return std::nullopt;
}
