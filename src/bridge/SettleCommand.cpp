#include "bridge/SettleCommand.h"

#include "bridge/ShellQuote.h"

#include <QUuid>

#include <algorithm>

namespace {

// adb of older phones takes a shell command of at most 4 KiB, its service prefix included.
constexpr qsizetype mostCommandBytes = 4000;
// A script on standard input is held whole by the phone's shell: a bound well above a batch
// of a thousand long names.
constexpr qsizetype mostInputBytes = 4 * 1024 * 1024;

const QString markerPrefix = QStringLiteral("tessary-settle-");

// put: rename $1 to $2 unless $2 is a folder (mv would put $1 inside it).
// claim: rename $1 to $2 unless anything has the name $2; then print "taken" as the status.
// merge: merge folder $1 into folder $2, then remove the emptied $1.
// file, folder: one step ($3 "replace" or "claim"), its messages, then the line with the
// marker and its status (a folder step first makes the empty folder a push of an empty
// folder did not create).
// each: files that keep their names from folder $1 into folder $2 go by one `mv -n` (one
// process for a thousand photos, where a shell spawns one per mv); whatever it left behind,
// a name taken meanwhile or a phone whose mv lacks -n, takes the one-by-one step.
// (mksh has built-in aliases with short names such as "r", hence the long ones.)
QString functions(const QString &marker)
{
    return QStringLiteral(
        "tessary_put() { if [ -d \"$2\" ]; then echo \"mv: $2: Is a directory\" >&2; return 1; fi; mv -f \"$1\" \"$2\"; }; "
        "tessary_merge() { typeset e n; for e in \"$1\"/* \"$1\"/.[!.]* \"$1\"/..?*; do "
        "if [ ! -e \"$e\" ] && [ ! -L \"$e\" ]; then continue; fi; n=${e##*/}; "
        "if [ -d \"$e\" ] && [ ! -L \"$e\" ] && [ -d \"$2/$n\" ] && [ ! -L \"$2/$n\" ]; "
        "then tessary_merge \"$e\" \"$2/$n\" || return 1; "
        "else tessary_put \"$e\" \"$2/$n\" || return 1; fi; done; rmdir \"$1\"; }; "
        "tessary_replace() { if [ -d \"$1\" ] && [ ! -L \"$1\" ] && [ -d \"$2\" ] && [ ! -L \"$2\" ]; "
        "then tessary_merge \"$1\" \"$2\"; else tessary_put \"$1\" \"$2\"; fi; }; "
        "tessary_claim() { if [ -e \"$2\" ] || [ -L \"$2\" ]; then return 200; fi; mv \"$1\" \"$2\"; }; "
        "tessary_end() { if [ $1 = 200 ]; then echo \"") + marker + QStringLiteral(" taken\"; else echo \"") + marker
        + QStringLiteral(" $1\"; fi; }; "
        "tessary_file() { { tessary_$3 \"$1\" \"$2\"; } 2>&1; tessary_end $?; }; "
        "tessary_folder() { { if [ ! -e \"$1\" ] && [ ! -L \"$1\" ]; then mkdir \"$1\"; fi; "
        "tessary_$3 \"$1\" \"$2\"; } 2>&1; tessary_end $?; }; "
        "tessary_each() { tessary_from=$1; tessary_to=$2; shift 2; "
        "(cd \"$tessary_from\" && exec mv -n -- \"$@\" \"$tessary_to/\") >/dev/null 2>&1; for tessary_name; do "
        "if [ -e \"$tessary_from/$tessary_name\" ] || [ -L \"$tessary_from/$tessary_name\" ]; "
        "then tessary_file \"$tessary_from/$tessary_name\" \"$tessary_to/$tessary_name\" claim; "
        "else tessary_end 0; fi; done; }; ");
}

QString folderOf(const QString &path)
{
    return path.left(std::max<qsizetype>(path.lastIndexOf(QLatin1Char('/')), 0));
}

QString nameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A file that keeps its name from one folder into another (the items of a batch, from their
// staging folder): such steps in a row share one tessary_each, which names each file once.
bool keepsItsName(const SettleStep &step)
{
    return !step.isFolder && !step.replace && step.temporary.contains(QLatin1Char('/'))
        && step.destination.contains(QLatin1Char('/')) && !folderOf(step.temporary).isEmpty()
        && !folderOf(step.destination).isEmpty() && nameOf(step.temporary) == nameOf(step.destination);
}

bool continuesGroup(const SettleStep *previous, const SettleStep &step)
{
    return previous && keepsItsName(*previous) && keepsItsName(step)
        && folderOf(previous->temporary) == folderOf(step.temporary)
        && folderOf(previous->destination) == folderOf(step.destination);
}

// The text `step` adds after `previous`: a step of its own, the start of a tessary_each, or
// one more name of the one before. A tessary_each is closed by the step after it, or at the
// end by closeGroup.
QString stepCommand(const SettleStep *previous, const SettleStep &step)
{
    const bool previousOpen = previous && keepsItsName(*previous);
    if (continuesGroup(previous, step))
        return QLatin1Char(' ') + shellQuote(nameOf(step.temporary));
    QString text = previousOpen ? QStringLiteral("; ") : QString();
    if (keepsItsName(step))
        return text + QStringLiteral("tessary_each ") + shellQuote(folderOf(step.temporary)) + QLatin1Char(' ')
            + shellQuote(folderOf(step.destination)) + QLatin1Char(' ') + shellQuote(nameOf(step.temporary));
    return text + (step.isFolder ? QStringLiteral("tessary_folder ") : QStringLiteral("tessary_file "))
        + shellQuote(step.temporary) + QLatin1Char(' ') + shellQuote(step.destination)
        + (step.replace ? QStringLiteral(" replace; ") : QStringLiteral(" claim; "));
}

QString closeGroup(const SettleStep *last)
{
    return last && keepsItsName(*last) ? QStringLiteral("; ") : QString();
}

} // namespace

QString newSettleMarker()
{
    return markerPrefix + QUuid::createUuid().toString(QUuid::Id128);
}

QString settleCommand(const QList<SettleStep> &steps, const QString &marker, const QStringList &thenRemoveEmpty)
{
    QString command = functions(marker);
    const SettleStep *previous = nullptr;
    for (const SettleStep &step : steps) {
        command += stepCommand(previous, step);
        previous = &step;
    }
    command += closeGroup(previous);
    for (const QString &folder : thenRemoveEmpty)
        command += QStringLiteral("rmdir ") + shellQuote(folder) + QStringLiteral(" 2>/dev/null; ");
    return command;
}

QString settleInputCommand()
{
    return QStringLiteral("eval \"$(cat)\"");
}

qsizetype settleStepsPerRun(const QList<SettleStep> &steps, SettleVia via)
{
    const qsizetype most = via == SettleVia::input ? mostInputBytes : mostCommandBytes;
    // A marker of the same length as newSettleMarker's: the prefix and 32 hexadecimal digits.
    const QString sameLength(markerPrefix.size() + 32, QLatin1Char('x'));
    qsizetype bytes = functions(sameLength).toUtf8().size();
    qsizetype taken = 0;
    const SettleStep *previous = nullptr;
    for (const SettleStep &step : steps) {
        bytes += stepCommand(previous, step).toUtf8().size();
        if (taken > 0 && bytes + closeGroup(&step).toUtf8().size() > most)
            break;
        ++taken;
        previous = &step;
    }
    return taken;
}

QList<SettleOutcome> settleOutcomes(const QString &output, qsizetype count, const QString &marker)
{
    const QString prefix = marker + QLatin1Char(' ');
    QList<SettleOutcome> outcomes;
    QString printed;
    for (QString line : output.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(prefix) && outcomes.size() < count) {
            const QString status = line.mid(prefix.size());
            const bool number = !status.isEmpty()
                && std::all_of(status.cbegin(), status.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
            if (status == QLatin1String("taken")) {
                outcomes << SettleOutcome::nameTaken();
                printed.clear();
                continue;
            }
            if (number) {
                outcomes << (status == QLatin1String("0") ? SettleOutcome::settled() : SettleOutcome::failed(printed));
                printed.clear();
                continue;
            }
        }
        if (!printed.isEmpty())
            printed += QLatin1Char('\n');
        printed += line;
    }
    while (outcomes.size() < count) {
        outcomes << SettleOutcome::failed(printed);
        printed.clear();
    }
    return outcomes;
}
