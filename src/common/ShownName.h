#pragma once

#include <QString>

// A name as the window shows it: each line break as "⏎", so a name of two lines stays one
// line and its break stays in sight (a one-line cell would cut it to its first line).
QString shownName(const QString &name);

// The name a user typed over the shown form of `original`: there "⏎" stands for a line
// break again, as long as the original held one.
QString nameFromShown(const QString &typed, const QString &original);
