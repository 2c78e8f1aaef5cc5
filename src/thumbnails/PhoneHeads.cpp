/*
 * Reads the heads of several phone files in one adb exec-out run, keeping only as many paths as
 * headsPerRun allows, then splits the collected output with parseHeads.
 */
#include "thumbnails/PhoneHeads.h"

#include "bridge/ADB.h"

QCoro::Task<QList<FileHead>> readPhoneHeads(QString serial, QList<FileEntry> files, qint64 limit)
{
    QStringList paths;
    for (const FileEntry &file : std::as_const(files))
        paths << file.path;
    paths = paths.first(headsPerRun(paths, limit));
    // Whatever the phone prints, no more is kept than the heads asked for could take.
    const qsizetype most = paths.size() * (limit + 100);
    QByteArray answer;
    const auto stop = std::make_shared<CancelToken>();
    const auto take = [&answer, most, stop](QByteArrayView bytes) {
        // Output that would pass the cap cancels the run and is dropped, so parseHeads sees only
        // what came before it.
        if (answer.size() + bytes.size() > most) {
            stop->cancel();
            return;
        }
        answer.append(bytes);
    };
    const QStringList args{QStringLiteral("-s"), serial, QStringLiteral("exec-out"), headCommand(paths, limit)};
    ChildStreams streams;
    streams.onOutput = take;
    co_await ADB::shared().run(args, stop, {}, RunMode::Pipes, {}, std::move(streams));
    co_return parseHeads(answer, paths.size(), limit);
}
