/*
 * Drag and drop handling shared by a pane's views: starting a copy drag of the current row,
 * deciding whether a drop may land, and handing it to the pane's hook.
 */
#include "ui/PaneViewEvents.h"

#include <QAbstractItemView>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

void startPaneDrag(QAbstractItemView *view, const PaneDragMaker &makeDrag)
{
    const QModelIndex index = view->currentIndex();
    if (!index.isValid() || !makeDrag)
        return;
    QMimeData *data = makeDrag(index);
    if (!data)
        return;
    auto *drag = new QDrag(view);
    drag->setMimeData(data);
    // Copy is the only action offered and also the default, so no other drop action can come back
    // from the target.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

bool acceptsPaneDrag(const QDropEvent *event, const QAbstractItemView *view)
{
    // A drag that started in this same view is refused, so rows cannot be dropped back onto their
    // own view.
    return event->source() != view && carriesPaths(event->mimeData());
}

void dropOnPane(QDropEvent *event, const QModelIndex &index, const PaneDropTaker &drop)
{
    if (drop && drop(event->mimeData(), index)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
