/*
 * Builds the shell loop run on the phone and splits paths into batches that keep each command
 * within headCommandBytes. headCommand and headsPerRun share prologue and loop, so the size
 * measured is the size sent.
 */
#include "thumbnails/HeadBatch.h"

#include "bridge/ShellQuote.h"

namespace {

QString prologue()
{
    return QStringLiteral("n=0; for f in");
}

// toybox's stat and head; the padding from /dev/zero keeps every record its promised length.
QString loop(qint64 limit)
{
    const QString l = QString::number(limit);
    // c is the smaller of the size and the limit, or 0 when stat fails or the path is not a
    // regular file.
    return QStringLiteral("; do s=$(stat -L -c %s -- \"$f\" 2>/dev/null) && [ -f \"$f\" ] || s=-1; "
                          "if [ \"$s\" -lt 0 ]; then c=0; elif [ \"$s\" -lt %1 ]; then c=$s; else c=%1; fi; "
                          "echo \"%2 $n $s $c\"; "
                          "if [ \"$c\" -gt 0 ]; then { head -c \"$c\" -- \"$f\" 2>/dev/null; head -c \"$c\" /dev/zero; } | head -c \"$c\"; fi; "
                          "n=$((n+1)); done")
        .arg(l, QLatin1String(headMarker));
}

} // namespace

QString headCommand(const QStringList &paths, qint64 limit)
{
    QString command = prologue();
    for (const QString &path : paths)
        command += QLatin1Char(' ') + shellQuote(path);
    return command + loop(limit);
}

qsizetype headsPerRun(const QStringList &paths, qint64 limit)
{
    qsizetype bytes = (prologue() + loop(limit)).toUtf8().size();
    qsizetype taken = 0;
    for (const QString &path : paths) {
        bytes += 1 + shellQuote(path).toUtf8().size();
        // The first path is always taken, even when it alone is too long, so a batch is never
        // empty: a single 5000-byte path still gives 1.
        if (taken > 0 && bytes > headCommandBytes)
            break;
        ++taken;
    }
    return taken;
}
