/*
 * Sets up a sortable, row-selecting, read-only table with drag and drop, then passes key presses,
 * drag starts and drops to the pane helper functions instead of letting QTableView handle them. A
 * key goes to QTableView only when takePaneKey declines it. Accepted drags always show as copies.
 * The delegate's remembered sizes are discarded whenever the font or style changes.
 */
#include "ui/FileTableView.h"

#include "ui/PaneViewEvents.h"
#include "ui/RememberedSizeDelegate.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

// The delegate gets the view as its parent, so the view owns it.
FileTableView::FileTableView(QWidget *parent) : QTableView(parent), m_delegate(new RememberedSizeDelegate(this))
{
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(true);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    verticalHeader()->hide();
    // The default row height is the font height plus 8 pixels, so a 16-pixel font gives 24-pixel
    // rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    setTextElideMode(Qt::ElideMiddle);
}

int FileTableView::contentWidth(int column) const
{
    // sizeHintForColumn measures only the rows in view. For example, a header hint of 80 and rows
    // needing 120 give 120.
    return std::max(horizontalHeader()->sectionSizeHint(column), sizeHintForColumn(column));
}

void FileTableView::changeEvent(QEvent *event)
{
    // Sizes measured with the old font or style would be wrong, so they are discarded before the
    // base class handles the change.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_delegate->forgetSizes();
    QTableView::changeEvent(event);
}

void FileTableView::keyPressEvent(QKeyEvent *event)
{
    // The selected row count goes to the helper. A false result leaves the key, such as arrow
    // navigation, to QTableView.
    if (!takePaneKey(this, event, int(selectionModel()->selectedRows().size())))
        QTableView::keyPressEvent(event);
}

void FileTableView::startDrag(Qt::DropActions)
{
    // QTableView's own drag is never started, and supportedActions is ignored. The makeDrag hook
    // decides what is dragged.
    startPaneDrag(this, makeDrag);
}

void FileTableView::dragEnterEvent(QDragEnterEvent *event)
{
    // An ignored enter event means no move or drop events follow for this drag.
    if (!acceptsPaneDrag(event, this)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FileTableView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptsPaneDrag(event, this)) {
        event->ignore();
        return;
    }
    // The base call does the auto-scroll and the drop indicator but may change the action or the
    // acceptance, so both are set again afterwards.
    QTableView::dragMoveEvent(event);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FileTableView::dropEvent(QDropEvent *event)
{
    // QTableView::dropEvent is skipped, so the model is never asked to insert rows. The index is
    // invalid when the drop lands on the empty area.
    dropOnPane(event, indexAt(event->position().toPoint()), drop);
    // Because the base drop handling was skipped, its cleanup happens here: stop auto-scroll,
    // leave the dragging state and repaint so the drop indicator disappears.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}
