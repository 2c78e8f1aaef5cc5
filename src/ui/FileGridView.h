#pragma once

#include "ui/PaneViewEvents.h"

#include <QListView>


// A pane's rows as a grid of thumbnails with their names under them, over the same sorted and
// filtered rows and the same selection as its table: keys, drags and drops go to the pane as
// the table's do.
class FileGridView : public QListView
{
    Q_OBJECT

public:
    explicit FileGridView(QWidget *parent = nullptr);

    static constexpr int thumbnailSize = 96;

    PaneDragMaker makeDrag;
    PaneDropTaker drop;

signals:
    void openRequested();
    void renameRequested();
    void upRequested();
    void previewRequested();
    void deleteRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
