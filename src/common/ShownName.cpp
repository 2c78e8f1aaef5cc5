/*
 * Swaps line breaks for "⏎" and back, so names show on one line.
 */
#include "common/ShownName.h"

namespace {

const QChar kLineBreakSign(0x23CE); // ⏎

} // namespace

QString shownName(const QString &name)
{
    return QString(name).replace(QLatin1Char('\n'), kLineBreakSign);
}

QString nameFromShown(const QString &typed, const QString &original)
{
    // Where the original had no break, a typed "⏎" stays a literal sign.
    if (!original.contains(QLatin1Char('\n')))
        return typed;
    return QString(typed).replace(kLineBreakSign, QLatin1Char('\n'));
}
