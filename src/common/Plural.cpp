/*
 * Only a count of exactly 1 takes the singular.
 */
#include "common/Plural.h"

QString countOf(qint64 count, const QString &one, const QString &many)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}
