/*
 * Maps key presses to the action they mean in a pane, and tells whether a drag's data holds paths,
 * in the app's own path format or as URLs.
 */
#include "ui/PaneKeys.h"

#include "model/transfer/DroppedPaths.h"

#include <QKeyEvent>
#include <QMimeData>

PaneKey paneKey(const QKeyEvent *event, int selectedRows)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return PaneKey::open;
    case Qt::Key_Space:
        return selectedRows == 1 ? PaneKey::preview : PaneKey::none;
    case Qt::Key_Delete:
        return PaneKey::remove;
    case Qt::Key_F2:
        return PaneKey::rename;
    case Qt::Key_Backspace:
        return PaneKey::up;
    case Qt::Key_Up:
        // Plain Up is left to the view for moving the selection; only Alt+Up goes to the parent
        // folder.
        return (event->modifiers() & Qt::AltModifier) ? PaneKey::up : PaneKey::none;
    default:
        return PaneKey::none;
    }
}

bool carriesPaths(const QMimeData *data)
{
    return data->hasFormat(QLatin1String(dragPathsMimeType)) || data->hasUrls();
}
