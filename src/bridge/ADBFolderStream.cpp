#include "bridge/ADB.h"
#include "bridge/AdbVersion.h"
#include "bridge/ShellQuote.h"

QCoro::Task<bool> ADB::streamsFolders(QString serial)
{
    const auto known = m_streamsFolders.constFind(serial);
    if (known != m_streamsFolders.constEnd())
        co_return *known;
    // A round trip through the phone's tar, both ways: a tar that is missing, or one that
    // cannot write or read a stream, fails it.
    const QString probe = QStringLiteral("cd / && tar -cf - --no-recursion . | tar -tf -");
    try {
        const ProcessResult result = co_await shell(serial, probe);
        const QStringList names = result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const bool works = result.status == 0 && (names == QStringList(QStringLiteral("./")) || names == QStringList(QStringLiteral(".")));
        // adb's own complaint ("adb: device offline", "error: …") says nothing of the phone's tar.
        if (works || !(result.error.startsWith(QLatin1String("adb:")) || result.error.startsWith(QLatin1String("error:"))))
            m_streamsFolders.insert(serial, works);
        co_return works;
    } catch (const std::exception &) {
        co_return false;
    }
}

QStringList ADB::folderStreamArgs(const QString &serial, const QString &folder)
{
    // -h follows links: adb pull copies a link as what it points at, a folder's as a folder.
    return {QStringLiteral("-s"), serial, QStringLiteral("shell"), QStringLiteral("-T"),
            QStringLiteral("cd ") + shellQuote(folder) + QStringLiteral(" && tar -chf - .")};
}

QStringList ADB::listedStreamArgs(const QString &serial, const QString &folder)
{
    return {QStringLiteral("-s"), serial, QStringLiteral("shell"), QStringLiteral("-T"),
            QStringLiteral("cd ") + shellQuote(folder) + QStringLiteral(" && tar -chf - -T -")};
}

QStringList ADB::folderUnpackArgs(const QString &serial, const QString &folder, bool exists)
{
    // -o: the computer's owners mean nothing on the phone.
    return {QStringLiteral("-s"), serial, QStringLiteral("shell"), QStringLiteral("-T"),
            (exists ? QString() : QStringLiteral("mkdir ") + shellQuote(folder) + QStringLiteral(" && ")) + QStringLiteral("cd ")
                + shellQuote(folder) + QStringLiteral(" && tar -xof -")};
}

QCoro::Task<bool> ADB::pipelinesPushes()
{
    if (m_pipelinesPushes)
        co_return *m_pipelinesPushes;
    try {
        const QStringList args{QStringLiteral("version")};
        const ProcessResult result = co_await run(args);
        if (result.status != 0)
            co_return true;
        // "29.0.6-debian"; an adb that prints only its protocol ("1.0.39") is older still.
        const QString version = adbVersion(result.output);
        bool ok = false;
        const int major = version.section(QLatin1Char('.'), 0, 0).toInt(&ok);
        m_pipelinesPushes = ok && major >= 30;
        co_return *m_pipelinesPushes;
    } catch (const std::exception &) {
        co_return true;
    }
}
