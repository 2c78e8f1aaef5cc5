#include "ui/FileGridView.h"

#include "ui/GridCellDelegate.h"
#include "ui/PaneKeys.h"

#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>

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
    setLayoutMode(QListView::Batched);
    setBatchSize(500);
    setIconSize(QSize(thumbnailSize, thumbnailSize));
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
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        rows += index.column() == modelColumn() ? 1 : 0;
    switch (paneKey(event, rows)) {
    case PaneKey::open:
        emit openRequested();
        return;
    case PaneKey::preview:
        emit previewRequested();
        return;
    case PaneKey::remove:
        emit deleteRequested();
        return;
    case PaneKey::rename:
        emit renameRequested();
        return;
    case PaneKey::up:
        emit upRequested();
        return;
    case PaneKey::none:
        if (event->key() == Qt::Key_Space) {
            event->ignore();
            return;
        }
        QListView::keyPressEvent(event);
    }
}

void FileGridView::startDrag(Qt::DropActions)
{
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !makeDrag)
        return;
    QMimeData *data = makeDrag(index);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void FileGridView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == this || !carriesPaths(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FileGridView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() == this || !carriesPaths(event->mimeData())) {
        event->ignore();
        return;
    }
    QListView::dragMoveEvent(event);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FileGridView::dropEvent(QDropEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (drop && drop(event->mimeData(), index)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}
