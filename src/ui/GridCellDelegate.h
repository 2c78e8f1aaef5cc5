#pragma once

#include <QStyledItemDelegate>

// One cell of a pane's grid: the thumbnail (or the row's icon) centred in a square, the name on
// one line under it. Every cell has the same size, so a grid of 20,000 rows lays out without
// asking each row.
class GridCellDelegate : public QStyledItemDelegate
{
public:
    GridCellDelegate(int side, QObject *parent = nullptr);

    QSize cellSize(const QFontMetrics &metrics) const;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_side;
};
