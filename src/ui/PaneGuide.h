#pragma once

#include <QString>
#include <QStringList>

// What a pane shows in place of its rows when the user has something to do first: a title, a
// sentence and numbered steps, in the look of the setup guide.
struct PaneGuide
{
    QString title;
    QString text;
    QStringList steps;

    bool operator==(const PaneGuide &) const = default;
};
