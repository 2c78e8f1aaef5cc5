// The phone's side of continuing a broken copy: the source's state, the checksums, and the
// runs that send or read the rest of a file.
#include "bridge/ADB.h"
#include "bridge/ResumeReplies.h"
#include "bridge/ShellQuote.h"

QCoro::Task<std::optional<FileStamp>> ADB::fileStamp(QString serial, QString path)
{
    try {
        const ProcessResult result = co_await shell(serial, fileStampCommand(shellQuote(path)));
        if (result.status != 0)
            co_return std::nullopt;
        co_return parseFileStamp(result.output);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<PartialStamp>> ADB::partialStamp(QString serial, QString path)
{
    try {
        const ProcessResult result = co_await shell(serial, partialStampCommand(shellQuote(path)));
        if (result.status != 0)
            co_return std::nullopt;
        co_return parsePartialStamp(result.output);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QByteArray>> ADB::rangeMd5(QString serial, QString path, qint64 begin,
                                                     std::optional<qint64> end, CancelTokenPtr token)
{
    try {
        const ProcessResult result = co_await shell(serial, rangeDigestCommand(shellQuote(path), begin, end), {}, token);
        if (result.status != 0 || !result.error.trimmed().isEmpty())
            co_return std::nullopt;
        co_return parseDigest(result.output);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

namespace {

// Without a terminal (-T) the shell protocol keeps standard output, standard error and the
// exit status apart, and adb ends the command's input when its own input ends.
QStringList shellWithInput(const QString &serial, const QString &command)
{
    return {QStringLiteral("-s"), serial, QStringLiteral("shell"), QStringLiteral("-T"), command};
}

// The command's input into `target` (a redirection, "> F" or ">> F"). A shell's cat moves 4 KiB
// a write, a cost the phone's storage feels on every one; dd takes what the link brings (up
// to 1 MiB) in each. A phone whose dd lacks status=none, or has no dd, takes cat: the trial run
// reads nothing.
QString inputInto(const QString &target)
{
    return QStringLiteral("if dd bs=1 count=0 status=none </dev/null 2>/dev/null; "
                          "then dd bs=1048576 status=none; else cat; fi ") + target;
}

QString dated(const QString &quoted, qint64 modified)
{
    return QStringLiteral(" && touch -m -d @") + QString::number(modified) + QLatin1Char(' ') + quoted;
}

} // namespace

QStringList ADB::writeArguments(const QString &serial, const QString &path, qint64 modified)
{
    const QString quoted = shellQuote(path);
    return shellWithInput(serial, inputInto(QStringLiteral("> ") + quoted) + dated(quoted, modified));
}

QStringList ADB::appendArguments(const QString &serial, const QString &partial, qint64 modified, qint64 offset)
{
    const QString quoted = shellQuote(partial);
    return shellWithInput(serial, inputInto(QStringLiteral(">> ") + quoted) + dated(quoted, modified) + QStringLiteral(" && ")
                                      + partialStampCommand(quoted) + QStringLiteral(" && ")
                                      + rangeDigestCommand(quoted, offset, std::nullopt));
}

std::optional<AppendedCheck> ADB::appendedCheck(const ProcessResult &result)
{
    if (result.status != 0)
        return std::nullopt;
    return parseAppendedCheck(result.output);
}

QStringList ADB::restArguments(const QString &serial, const QString &source, qint64 offset)
{
    // exec-out passes the bytes through untouched (no terminal, no line-end translation).
    return {QStringLiteral("-s"), serial, QStringLiteral("exec-out"),
            QStringLiteral("tail -c +") + QString::number(offset + 1) + QLatin1Char(' ') + shellQuote(source)};
}
