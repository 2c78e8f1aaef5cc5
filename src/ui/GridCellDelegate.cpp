/*
 * Draws each grid cell as the style's selection panel, then the icon or thumbnail scaled into a
 * fixed square, then the middle-elided name on one line below it. sizeHint ignores the index, so
 * every cell has the size cellSize computes from the square's side and the font height.
 */
#include "ui/GridCellDelegate.h"

#include <QApplication>
#include <QPainter>

namespace {

// Width uses four margins (two per side). Height uses three: above the square, between the square
// and the name, and below the name.
constexpr int margin = 6;

} // namespace

GridCellDelegate::GridCellDelegate(int side, QObject *parent) : QStyledItemDelegate(parent), m_side(side) {}

QSize GridCellDelegate::cellSize(const QFontMetrics &metrics) const
{
    // For example, a side of 96 and a font height of 16 give 120 × 130.
    return QSize(m_side + 4 * margin, m_side + 3 * margin + metrics.height());
}

QSize GridCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return cellSize(option.fontMetrics);
}

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The selection and focus look of the style, then our own layout inside the cell.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    const QRect cell = opt.rect;
    const QRect square(cell.x() + (cell.width() - m_side) / 2, cell.y() + margin, m_side, m_side);
    // The pixmap is requested at the square's size and the widget's device pixel ratio, so it
    // stays sharp on high-density screens.
    const QPixmap pixmap = opt.icon.pixmap(square.size(), widget ? widget->devicePixelRatioF() : 1.0);
    QSize shown = pixmap.deviceIndependentSize().toSize();
    // Pictures are only ever shrunk. A 200×100 image in a 96 square becomes 96×48, while a 32×32
    // icon stays 32×32.
    shown.scale(square.size().boundedTo(shown), Qt::KeepAspectRatio);
    // Thumbnails sit on the square's bottom edge, so the names under them line up.
    const QRect picture(square.x() + (square.width() - shown.width()) / 2, square.bottom() + 1 - shown.height(),
                        shown.width(), shown.height());
    painter->drawPixmap(picture, pixmap);

    // The text box starts one margin below the square and is inset by half a margin (3 pixels) on
    // each side.
    const QRect text(cell.x() + margin / 2, square.bottom() + 1 + margin, cell.width() - margin, opt.fontMetrics.height());
    const bool selected = opt.state & QStyle::State_Selected;
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(text, Qt::AlignHCenter | Qt::AlignVCenter,
                      opt.fontMetrics.elidedText(opt.text, Qt::ElideMiddle, text.width()));
    painter->restore();
}
