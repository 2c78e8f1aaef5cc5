/*
 * Shows a pane's rows as a wrapping grid of equal cells drawn by GridCellDelegate. The owner sets
 * the model, column and shared selection model from outside. Keys, drags and drops go through the
 * shared pane helpers. The makeDrag and drop callbacks, set by the owner, carry them to the pane.
 * The shown drop action is always a copy.
 */
#include "ui/FileGridView.h"

#include "ui/GridCellDelegate.h"
#include "ui/PaneViewEvents.h"

#include <QDropEvent>
#include <QKeyEvent>

FileGridView::FileGridView(QWidget *parent) : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    // Every cell is the same size: a folder of 20,000 photos lays out without measuring each.
    auto *cells = new GridCellDelegate(thumbnailSize, this);
    setItemDelegate(cells);
    setUniformItemSizes(true);
    // Batched layout places items in runs of 500, so a large folder is laid out over several
    // passes.
    setLayoutMode(QListView::Batched);
    setBatchSize(500);
    setIconSize(QSize(thumbnailSize, thumbnailSize));
    // Each grid slot is the delegate's cell size plus 8 pixels in each direction, which leaves a
    // gap between cells.
    setGridSize(cells->cellSize(fontMetrics()) + QSize(8, 8));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionRectVisible(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
}

void FileGridView::keyPressEvent(QKeyEvent *event)
{
    // A selection made in the table holds every column of its rows: rows are counted by name.
    int rows = 0;
    // For example, three rows selected in the table give nine indexes over three columns, and only
    // the three in this view's column are counted.
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        rows += index.column() == modelColumn() ? 1 : 0;
    // Keys takePaneKey does not take get the list view's usual handling.
    if (!takePaneKey(this, event, rows))
        QListView::keyPressEvent(event);
}

void FileGridView::startDrag(Qt::DropActions)
{
    // The supported actions are not used; the drag is built through makeDrag.
    startPaneDrag(this, makeDrag);
}

void FileGridView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptsPaneDrag(event, this)) {
        event->ignore();
        return;
    }
    // Any accepted drag is shown as a copy, whatever the source proposed.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FileGridView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptsPaneDrag(event, this)) {
        event->ignore();
        return;
    }
    // The base handler runs for auto-scroll and the drop indicator, then the action is forced back
    // to copy and the event accepted.
    QListView::dragMoveEvent(event);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FileGridView::dropEvent(QDropEvent *event)
{
    // A drop on empty space gives an invalid index, which the pane treats as a drop on the folder
    // itself.
    dropOnPane(event, indexAt(event->position().toPoint()), drop);
    // The base dropEvent is not called, so the view's drag state is reset here: auto-scroll
    // stopped, state cleared, and the viewport repainted to remove the indicator.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}
