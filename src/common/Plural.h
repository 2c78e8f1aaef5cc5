#pragma once

#include <QString>

// A count with its noun in the matching number: "1 item", "0 items", "3 items".
QString countOf(qint64 count, const QString &one, const QString &many);
