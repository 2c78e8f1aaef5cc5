#pragma once

#include "ui/PaneKeys.h"

#include <QKeyEvent>
#include <QModelIndex>

#include <functional>

class QAbstractItemView;
class QDropEvent;
class QMimeData;

// What a pane's table and its grid do alike with keys, drags and drops: both hand them to the
// pane as the same signals and hooks.

// What a drag of the row at a proxy index carries (null refuses the drag), and a drop on a row
// (valid index) or the empty area (invalid index), returning whether it was taken.
using PaneDragMaker = std::function<QMimeData *(const QModelIndex &)>;
using PaneDropTaker = std::function<bool(const QMimeData *, const QModelIndex &)>;

// Emits `view`'s signal for a pane key (`selectedRows` rows selected) and tells whether the
// key was the pane's; Space with other than one row is ignored, for the window to take.
template <class View>
bool takePaneKey(View *view, QKeyEvent *event, int selectedRows)
{
    switch (paneKey(event, selectedRows)) {
    case PaneKey::open:
        emit view->openRequested();
        return true;
    case PaneKey::preview:
        emit view->previewRequested();
        return true;
    case PaneKey::remove:
        emit view->deleteRequested();
        return true;
    case PaneKey::rename:
        emit view->renameRequested();
        return true;
    case PaneKey::up:
        emit view->upRequested();
        return true;
    case PaneKey::none:
        if (event->key() == Qt::Key_Space) {
            event->ignore();
            return true;
        }
        return false;
    }
    return false;
}

// Drags the current row of `view` as `makeDrag` makes it, as a copy.
void startPaneDrag(QAbstractItemView *view, const PaneDragMaker &makeDrag);

// Whether a drag over `view` may drop: paths from elsewhere than the view itself.
bool acceptsPaneDrag(const QDropEvent *event, const QAbstractItemView *view);

// Hands a drop to `drop` and accepts it as a copy when taken.
void dropOnPane(QDropEvent *event, const QModelIndex &index, const PaneDropTaker &drop);
