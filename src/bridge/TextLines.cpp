/*
 * Splits and trims text taken from a phone's answers: at any line break, at line feeds only, or at
 * runs of spaces and tabs; blanks are trimmed from both ends.
 */
#include "bridge/TextLines.h"

#include <QRegularExpression>

QStringList splitLines(const QString &text, Qt::SplitBehavior behavior)
{
    // "\r\n" comes first in the alternation, so the pair is one break and not two with an empty
    // line between. The expression is compiled once.
    static const QRegularExpression lineBreak(
        QStringLiteral("\\r\\n|[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    return text.split(lineBreak, behavior);
}

namespace {
bool isBlank(QChar c)
{
    // A tab is a control character, not a space separator, so it is named by hand; no-break spaces
    // count as blanks.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QStringList splitFields(const QString &line)
{
    static const QRegularExpression separator(QStringLiteral("[ \\t]+"));
    return line.split(separator, Qt::SkipEmptyParts);
}

QStringList lineFeedLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // Only empty lines at the end go; empty lines in the middle stay.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
