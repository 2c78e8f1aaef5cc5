#include "ui/TransferSummaryLine.h"

#include "ui/TransferRowDelegate.h"

#include <QPainter>

namespace {

constexpr int kMargin = 8;
constexpr int kGap = 8;

} // namespace

TransferSummaryLine::TransferSummaryLine(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Transfers in progress"));
}

void TransferSummaryLine::setSummary(const QString &count, const QString &bytes, double progress)
{
    // Most changes of the list leave the summary's picture as it was (a bar moves by a
    // thousandth at most as often as the rows do).
    const bool sameBar = int(progress * 1000) == int(m_progress * 1000);
    if (count == m_count && bytes == m_bytes && sameBar)
        return;
    m_count = count;
    m_bytes = bytes;
    m_progress = progress;
    setAccessibleDescription(count + QStringLiteral(" \u00B7 ") + bytes);
    setToolTip(accessibleDescription());
    update();
}

QSize TransferSummaryLine::sizeHint() const
{
    return {400, qMax(26, QFontMetrics(TransferRowDelegate::rowFont(font())).height() + 12)};
}

void TransferSummaryLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    const QRect line = contentsRect();
    p.setFont(TransferRowDelegate::rowFont(font()));

    const QRect status = TransferRowDelegate::statusRect(line);
    const int barLeft = TransferRowDelegate::paintBar(&p, status, m_progress, pal);

    // The count where the rows show their names, in their weight; the bytes beside the bar,
    // as a running row shows its own.
    QFont bold = p.font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(pal.color(QPalette::Text));
    const QRect countRect(line.left() + kMargin, line.top(), status.left() - kGap - kMargin, line.height());
    p.drawText(countRect, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(m_count, Qt::ElideRight, countRect.width()));
    p.setFont(TransferRowDelegate::rowFont(font()));
    p.setPen(pal.color(QPalette::PlaceholderText));
    const QRect bytesRect(status.left(), line.top(), barLeft - kGap - status.left(), line.height());
    p.drawText(bytesRect, Qt::AlignVCenter | Qt::AlignRight,
               p.fontMetrics().elidedText(m_bytes, Qt::ElideLeft, bytesRect.width()));
}
