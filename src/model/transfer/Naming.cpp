/*
 * Makes a name acceptable to the phone's storage, finds the first free numbered variant of a name
 * (checked against a plain set, or against a folder's own name comparison through TakenNames), and
 * maps the internal storage's path aliases onto one spelling.
 */
#include "model/transfer/Naming.h"

#include <functional>

QString androidSafeName(const QString &name)
{
    static const QString refused = QStringLiteral("\"*:<>?\\|");
    QString result = name;
    // Each refused character is replaced in place, so the name keeps its length.
    for (QChar &c : result) {
        if (refused.contains(c))
            c = QLatin1Char('_');
    }
    return result;
}

namespace {

QString firstFreeNumbered(const QString &name, const std::function<bool(const QString &)> &isTaken)
{
    // The extension is the text after the last dot; a leading dot (".profile") or a
    // trailing one ("notes.") does not start one.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Examples: "clip.bin" gives "clip 2.bin", "a.tar.gz" gives "a.tar 2.gz", ".profile" gives
    // ".profile 2" and "notes." gives "notes. 2".
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString base = hasExtension ? name.left(dot) : name;
    const QString ext = hasExtension ? name.mid(dot + 1) : QString();
    // Numbering starts at 2 and goes up until isTaken refuses a candidate; a finite taken set
    // always lets the loop end.
    for (qint64 n = 2;; ++n) {
        QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!ext.isEmpty())
            candidate += QLatin1Char('.') + ext;
        if (!isTaken(candidate))
            return candidate;
    }
}

} // namespace

QString uniqueName(const QString &name, const QSet<QString> &taken)
{
    return firstFreeNumbered(name, [&taken](const QString &candidate) { return taken.contains(candidate); });
}

QString uniqueName(const QString &name, const TakenNames &taken)
{
    return firstFreeNumbered(name, [&taken](const QString &candidate) { return taken.contains(candidate); });
}

QString normalizedAndroid(const QString &path)
{
    QString result = path;
    // The size check keeps "/" as it is. "/sdcard/" becomes "/sdcard", then "/storage/emulated/0".
    if (result.size() >= 2 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    // Only the exact alias is mapped: "/sdcard/DCIM" stays as it is.
    if (result == QLatin1String("/sdcard") || result == QLatin1String("/storage/emulated")
        || result == QLatin1String("/storage/self/primary"))
        return QStringLiteral("/storage/emulated/0");
    return result;
}
