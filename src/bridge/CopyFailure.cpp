#include "bridge/CopyFailure.h"

#include "bridge/ADB.h"
#include "bridge/TextLines.h"

namespace {

// Lines that mean the link to the phone broke, in the words of adb 29 and adb 34. Their
// endings are matched, so that a file's name inside an error line cannot pass for one.
bool reportsDisconnection(QString line)
{
    static const QLatin1String endings[] = {
        QLatin1String(": couldn't read from device"), // adb 29, push
        QLatin1String("failed to read copy response"), // adb 34, push
        QLatin1String("device offline"),
        QLatin1String("error: closed"),
        QLatin1String("no devices/emulators found"),
    };
    for (const QLatin1String &ending : endings) {
        if (line.endsWith(ending))
            return true;
    }
    for (const QLatin1String prefix : {QLatin1String("adb: "), QLatin1String("error: ")}) {
        if (line.startsWith(prefix))
            line.remove(0, prefix.size());
    }
    // "protocol fault: failed to read stat response" (either adb, a reply cut off);
    // "error: device '127.0.0.1:6001' not found".
    return line.startsWith(QLatin1String("protocol fault"))
        || (line.startsWith(QLatin1String("device '")) && line.endsWith(QLatin1String("' not found")));
}

// The last line that names a disconnection or an error, if any.
std::optional<QString> reasonLine(const QString &output)
{
    const QStringList lines = splitLines(output);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = trimBlanks(*it);
        if (reportsDisconnection(line))
            return line;
    }
    return ADB::errorLine(output);
}

} // namespace

bool copyOutputHasNoReason(const QString &output)
{
    return !reasonLine(output).has_value();
}

QString copyFailureReason(const QString &output, PhoneAfterCopy phone)
{
    if (const std::optional<QString> line = reasonLine(output)) {
        if (reportsDisconnection(*line))
            return phoneDisconnectedDuringCopy(*line);
        return *line;
    }
    if (phone == PhoneAfterCopy::gone)
        return phoneDisconnectedDuringCopy();
    return ADB::lastMeaningfulLine(output);
}

QString phoneDisconnectedDuringCopy(const QString &adbLine)
{
    const QString sentence = QStringLiteral("The phone disconnected during the copy.");
    if (adbLine.isEmpty())
        return sentence;
    return sentence + QStringLiteral(" adb said: \u201C%1\u201D").arg(adbLine);
}
