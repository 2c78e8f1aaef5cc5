// The phone side of Update and of keeping folders' times: one walk with times, and shell
// commands run in turn.
#include "bridge/ADB.h"

namespace {

// Prefixes the exit status that each wrapped command echoes, so the status can be found at the end
// of the combined output.
const QString statusMarker = QStringLiteral("tessary-status ");

} // namespace

QCoro::Task<StampedInventory> ADB::stampedInventory(QString serial, QString root, bool foldersOnly)
{
    try {
        // A single shell run; the parser gets both streams and the root, and any exception yields
        // an empty StampedInventory.
        const ProcessResult result = co_await shell(serial, stampedInventoryCommand(root, foldersOnly));
        co_return parseStampedInventory(result.output, result.error, root);
    } catch (const std::exception &) {
        co_return StampedInventory();
    }
}

QCoro::Task<std::optional<QString>> ADB::runCommands(QString serial, QStringList commands)
{
    // The same run with the output dropped: nullopt when every command succeeded, otherwise the
    // failing command's reason.
    const CommandsRun run = co_await runCommandsReading(serial, commands);
    co_return run.failure;
}

QCoro::Task<ADB::CommandsRun> ADB::runCommandsReading(QString serial, QStringList commands)
{
    // Commands run in order, one shell call each, stopping at the first failure; run.output
    // gathers each command's text before its marker.
    CommandsRun run;
    for (const QString &command : std::as_const(commands)) {
        try {
            // The status is printed, not taken from adb: a phone without the shell protocol
            // always reports 0.
            const QString wrapped = QStringLiteral("( ") + command + QStringLiteral(" ) 2>&1; echo \"") + statusMarker
                + QStringLiteral("$?\"");
            const ProcessResult result = co_await shell(serial, wrapped);
            const QString output = result.output;
            // lastIndexOf, because a command's own output may contain the marker text, and the
            // echo always comes last.
            const qsizetype marker = output.lastIndexOf(statusMarker);
            run.output += marker < 0 ? output : output.left(marker);
            // A missing marker, as when the shell was cut off, counts as failure, as does any
            // status but "0": "foo\ntessary-status 1\n" adds "foo\n" to output and fails on "1".
            if (marker < 0 || output.mid(marker + statusMarker.size()).trimmed() != QLatin1String("0")) {
                const QString trimmed = output.trimmed();
                const qsizetype end = trimmed.lastIndexOf(statusMarker);
                // Without a marker, standard error is added, since the 2>&1 inside the wrapper may
                // never have run.
                run.failure = lastMeaningfulLine(end < 0 ? trimmed + result.error : trimmed.left(end));
                co_return run;
            }
        } catch (const ADBError &error) {
            run.failure = error.message();
            co_return run;
        } catch (const ProcessStartError &error) {
            run.failure = error.message();
            co_return run;
        }
    }
    co_return run;
}
