/*
 * Turns a name the user typed into the sentence that refuses it, or nothing when it can be used:
 * typedNameRefusal refuses empty names, names holding a slash, and "." and "..", and
 * phoneNameRefusal also refuses each character androidSafeName would change.
 */
#include "model/TypedName.h"

#include "model/transfer/Naming.h"

#include <QStringList>

std::optional<QString> typedNameRefusal(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("A name can't be empty.");
    const QString quoted = QStringLiteral("\u201C") + name + QStringLiteral("\u201D");
    if (name.contains(QLatin1Char('/')))
        return quoted + QStringLiteral(" can't be used as a name, because a name can't contain \u201C/\u201D.");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return quoted + QStringLiteral(" can't be used as a name: \u201C.\u201D and \u201C..\u201D stand for "
                                       "the folder itself and the folder above it.");
    return std::nullopt;
}

std::optional<QString> phoneNameRefusal(const QString &name)
{
    // A name refused everywhere gets that general sentence before any phone check.
    if (std::optional<QString> refusal = typedNameRefusal(name))
        return refusal;
    // The characters a copy's Android-safe name would replace, in the order the name holds them.
    QStringList held;
    // Each character is tried alone through androidSafeName; one it changes is listed once, in
    // first-seen order, so "a?b?" names “?” a single time.
    for (const QChar c : name) {
        const QString quoted = QStringLiteral("\u201C") + c + QStringLiteral("\u201D");
        if (androidSafeName(QString(c)) != QString(c) && !held.contains(quoted))
            held << quoted;
    }
    if (held.isEmpty())
        return std::nullopt;
    return QStringLiteral("\u201C") + name + QStringLiteral("\u201D can't be used as a name on the phone, because its "
                                                         "storage doesn't accept ")
        + held.join(QStringLiteral(", ")) + QStringLiteral(" in a name.");
}
