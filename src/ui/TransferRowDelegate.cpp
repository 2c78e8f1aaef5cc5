/*
 * Paints each row of the transfer list and handles clicks and tooltips on it, fetching the row's
 * TransferJob through the jobAt callback rather than from model data. A row is laid out from the
 * right: a control button, then a status area sized by statusRect, then the name in the space left
 * after the kind icon. Indeterminate progress is animated by a timer that repaints the view's
 * viewport each frame, but only while paint keeps reporting such a bar through animate. buttonFor
 * chooses the control for painting, clicks and tooltips alike, so the drawn button and the
 * clickable one agree.
 */
#include "ui/TransferRowDelegate.h"

#include "common/ShownName.h"
#include "ui/Colors.h"
#include "ui/Icons.h"
#include "ui/Texts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

// Layout sizes are in pixels. kFrameMs is the repaint interval (about 30 frames a second), and
// kSweepMs is the duration of one pass of the indeterminate segment.
constexpr int kMargin = 8;
constexpr int kIconFrame = 18;
constexpr int kBarWidth = 140;
constexpr int kPercentWidth = 40;
constexpr int kButton = 20;
constexpr int kGap = 8;
constexpr int kFrameMs = 33;
constexpr int kSweepMs = 1400;

QString kindSymbol(TransferKind kind)
{
    switch (kind) {
    case TransferKind::toAndroid:
        return QStringLiteral("arrow.right");
    case TransferKind::toMac:
        return QStringLiteral("arrow.left");
    case TransferKind::install:
        return QStringLiteral("square.and.arrow.down.on.square");
    case TransferKind::backup:
        return QStringLiteral("photo.on.rectangle.angled");
    }
    // Reached only if kind holds a value outside its enumerators; it yields an empty symbol name.
    return {};
}

QColor barTrack(const QPalette &pal)
{
    QColor track = pal.color(QPalette::Text);
    // The text colour at 12% opacity, so the track follows light and dark palettes alike.
    track.setAlphaF(0.12f);
    return track;
}

QFont captionFont(const QFont &base)
{
    QFont f = base;
    // For example, a 13-point base becomes 11.7 points.
    f.setPointSizeF(base.pointSizeF() * 0.9);
    return f;
}

// An icon and a text, left-aligned in rect, in one colour.
void drawLabel(QPainter *p, const QRect &rect, const QString &symbol, const QString &text, const QColor &color)
{
    // A 14-pixel icon is centred vertically. The text starts 20 pixels in, leaving a 6-pixel gap
    // after the icon, and is elided on the right to fit.
    const QRect iconRect(rect.left(), rect.center().y() - 7, 14, 14);
    p->drawPixmap(iconRect, Icons::icon(symbol).pixmap(14, 14));
    p->setPen(color);
    const QRect textRect = rect.adjusted(20, 0, 0, 0);
    p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                p->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
}

} // namespace

TransferRowDelegate::TransferRowDelegate(std::function<TransferJob(const QModelIndex &)> jobAt, QObject *parent)
    : QStyledItemDelegate(parent), m_jobAt(std::move(jobAt))
{
    // The elapsed clock sets the sweep position, so the animation phase follows time rather than
    // frame count.
    m_clock.start();
    m_frames.setInterval(kFrameMs);
    connect(&m_frames, &QTimer::timeout, this, &TransferRowDelegate::nextFrame);
}

void TransferRowDelegate::animate(const QWidget *view) const
{
    // Records that an indeterminate bar was drawn since the last tick; this state is written from
    // the const paint path.
    m_paintedIndeterminate = true;
    m_animatedView = qobject_cast<QAbstractItemView *>(const_cast<QWidget *>(view));
    if (!m_frames.isActive())
        m_frames.start();
}

void TransferRowDelegate::nextFrame()
{
    // If no indeterminate bar was painted since the last tick, or the view is gone, the timer
    // stops until paint calls animate again.
    if (!m_paintedIndeterminate || !m_animatedView) {
        m_frames.stop();
        return;
    }
    // Cleared before the repaint, so the next tick can tell whether paint drew an indeterminate
    // bar again.
    m_paintedIndeterminate = false;
    m_animatedView->viewport()->update();
}

TransferRowDelegate::Button TransferRowDelegate::buttonFor(const TransferJob &job)
{
    using Case = TransferJob::State::Case;
    switch (job.state.value()) {
    case Case::queued:
    case Case::running:
        return Button::cancel;
    case Case::failed:
    case Case::cancelled:
        // A failed or cancelled job can be retried only while it still has its spec; a done job
        // gets no button.
        return job.spec ? Button::retry : Button::none;
    case Case::done:
        break;
    }
    return Button::none;
}

int TransferRowDelegate::paintBar(QPainter *p, const QRect &status, double progress, const QPalette &pal)
{
    // The percent text fills the rightmost 40 pixels of the status area, and the bar ends 4 pixels
    // to its left.
    const QRect pct(status.right() - kPercentWidth + 1, status.top(), kPercentWidth, status.height());
    p->setPen(pal.color(QPalette::Text));
    p->drawText(pct, Qt::AlignVCenter | Qt::AlignRight, Texts::percent(progress));
    const QRect bar(pct.left() - 4 - kBarWidth + 1, status.center().y() - 3, kBarWidth, 6);
    // Progress is kept in thousandths, e.g. 0.25 gives 250 and a fill of 140*250/1000 = 35 pixels.
    const int permille = int(qBound(0.0, progress, 1.0) * 1000);
    // Thin rounded track and fill, like a linear progress view.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(barTrack(pal));
    p->drawRoundedRect(bar, 3, 3);
    if (permille > 0) {
        p->setBrush(pal.color(QPalette::Highlight));
        // The fill is at least 6 pixels wide, so a small nonzero progress still shows as a full
        // rounded cap.
        p->drawRoundedRect(QRect(bar.left(), bar.top(), qMax(6, bar.width() * permille / 1000), bar.height()), 3, 3);
    }
    p->restore();
    // Returned so the caller can end the detail text before the bar.
    return bar.left();
}

QFont TransferRowDelegate::rowFont(const QFont &base)
{
    return captionFont(base);
}

QRect TransferRowDelegate::statusRect(const QRect &row)
{
    // For example, a row from x 0 to 499 gives a button starting at 472, status ending at 464 and
    // the name starting at 33. The name width is then max(80, 431*2/5) = 172, so the status spans
    // 212 to 464.
    const int statusRight = buttonRect(row).left() - kGap;
    // This matches nameLeft in paint, where iconFrame.right() is left + kMargin + kIconFrame - 1.
    const int nameLeft = row.left() + kMargin + kIconFrame - 1 + kGap;
    const int nameWidth = qMax(80, (statusRight - nameLeft) * 2 / 5);
    const int left = nameLeft + nameWidth - 1 + kGap;
    return {left, row.top(), statusRight - left, row.height()};
}

QRect TransferRowDelegate::buttonRect(const QRect &row)
{
    // A 20-pixel square ending kMargin from the right edge, centred vertically.
    return {row.right() - kMargin - kButton + 1, row.center().y() - kButton / 2, kButton, kButton};
}

QSize TransferRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height is the caption font's height plus 12, but never below 26; the width of 400 is
    // only a nominal hint.
    return {400, qMax(26, QFontMetrics(captionFont(option.font)).height() + 12)};
}

void TransferRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using Case = TransferJob::State::Case;
    // The job is fetched through the callback on every paint.
    const TransferJob job = m_jobAt(index);
    const QRect row = option.rect;
    const QPalette &pal = option.palette;
    const QColor secondary = pal.color(QPalette::PlaceholderText);

    p->save();
    // Odd rows are filled with the alternate background by hand.
    if (index.row() % 2 == 1)
        p->fillRect(row, pal.color(QPalette::AlternateBase));
    p->setFont(captionFont(option.font));

    // Kind icon in its 18-point frame.
    const QRect iconFrame(row.left() + kMargin, row.top(), kIconFrame, row.height());
    const QRect iconRect(iconFrame.center().x() - 7, iconFrame.center().y() - 7, 14, 14);
    p->drawPixmap(iconRect, Icons::icon(kindSymbol(job.kind)).pixmap(14, 14));

    // The control at the far right, then the status, then the name in what is left.
    const QRect button = buttonRect(row);
    const QRect status = statusRect(row);
    const int nameLeft = iconFrame.right() + kGap;
    // The name spans from just after the icon to kGap before the status area.
    const QRect nameRect(nameLeft, row.top(), status.left() - kGap - nameLeft + 1, row.height());

    p->setPen(pal.color(QPalette::Text));
    p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                p->fontMetrics().elidedText(shownName(job.name), Qt::ElideMiddle, nameRect.width()));

    switch (job.state.value()) {
    case Case::queued:
        p->setPen(secondary);
        p->drawText(status, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Waiting…"));
        break;
    case Case::running: {
        int barLeft = 0;
        if (job.indeterminate) {
            // The indeterminate bar is right-aligned in the status area, with no percent text
            // beside it.
            const QRect bar(status.right() - kBarWidth + 1, row.center().y() - 3, kBarWidth, 6);
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(barTrack(pal));
            p->drawRoundedRect(bar, 3, 3);
            p->setBrush(pal.color(QPalette::Highlight));
            // A third of the track sweeps across it, entering on the left and leaving on the right.
            const int segment = bar.width() / 3;
            const int travel = bar.width() + segment;
            // For example, a 140-pixel bar gives a segment of 46 and a travel of 186; at 700 ms
            // the offset is 700*186/1400 - 46 = 47. At phase 0 the segment sits fully off the left
            // edge, and at the end it sits fully off the right edge.
            const int offset = int(m_clock.elapsed() % kSweepMs * travel / kSweepMs) - segment;
            p->save();
            QPainterPath track;
            track.addRoundedRect(bar, 3, 3);
            // Clipping to the rounded track hides the parts of the segment that lie outside the
            // bar.
            p->setClipPath(track);
            p->drawRoundedRect(QRect(bar.left() + offset, bar.top(), segment, bar.height()), 3, 3);
            p->restore();
            // Keeps the frame timer running while this bar is on screen.
            animate(option.widget);
            barLeft = bar.left();
        } else {
            barLeft = paintBar(p, status, job.progress, pal);
        }
        if (!job.detail.isEmpty()) {
            // The detail is right-aligned in the space left of the bar and elided on the left, so
            // its end stays visible.
            const QRect detail(status.left(), row.top(), barLeft - kGap - status.left(), row.height());
            p->setPen(secondary);
            p->drawText(detail, Qt::AlignVCenter | Qt::AlignRight,
                        p->fontMetrics().elidedText(job.detail, Qt::ElideLeft, detail.width()));
        }
        break;
    }
    case Case::done:
        // A done row may tell more: the name its copy took, what a move left on the phone.
        drawLabel(p, status, QStringLiteral("checkmark.circle.fill"),
                  job.detail.isEmpty() ? QStringLiteral("Done") : job.detail, Colors::success());
        break;
    case Case::cancelled:
        drawLabel(p, status, QStringLiteral("slash.circle"), QStringLiteral("Cancelled"), secondary);
        break;
    case Case::failed:
        // A long failure message is elided here; the tooltip shows all of it.
        drawLabel(p, status, QStringLiteral("xmark.octagon.fill"), job.state.message(), Colors::failure());
        break;
    }

    switch (buttonFor(job)) {
    case Button::cancel:
        p->drawPixmap(button.adjusted(2, 2, -2, -2), Icons::icon(QStringLiteral("xmark.circle.fill")).pixmap(16, 16));
        break;
    case Button::retry:
        p->drawPixmap(button.adjusted(2, 2, -2, -2), Icons::icon(QStringLiteral("arrow.clockwise.circle.fill")).pixmap(16, 16));
        break;
    case Button::none:
        break;
    }
    p->restore();
}

bool TransferRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Clicks in the control area go through the same buttonFor as painting. On a row without a
        // button, such a click falls through to the check below.
        if (mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint())) {
            const TransferJob job = m_jobAt(index);
            switch (buttonFor(job)) {
            case Button::cancel:
                emit cancelRequested(job.id);
                return true;
            case Button::retry:
                emit retryRequested(job.id);
                return true;
            case Button::none:
                break;
            }
        }
        // Any other left release inside a failed row emits failureClicked with that row's index.
        if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())
            && m_jobAt(index).state.value() == TransferJob::State::Case::failed) {
            emit failureClicked(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool TransferRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    // Over the control area, the tooltip names the button's action.
    if (buttonRect(option.rect).contains(event->pos())) {
        switch (buttonFor(m_jobAt(index))) {
        case Button::cancel:
            QToolTip::showText(event->globalPos(), QStringLiteral("Cancel"), view);
            return true;
        case Button::retry:
            QToolTip::showText(event->globalPos(), QStringLiteral("Retry"), view);
            return true;
        case Button::none:
            break;
        }
    }
    // The row has room for the start of a failure's reason or a done row's note only; its
    // tooltip holds all of it.
    const TransferJob job = m_jobAt(index);
    const bool done = job.state.value() == TransferJob::State::Case::done;
    // A failed row shows its name and message, a done row with a detail shows its name and that
    // detail, and any other row shows just its name, escaped only if it looks like markup.
    const QString tip = job.state.value() == TransferJob::State::Case::failed
        ? Texts::wrappedToolTip(job.name + QLatin1Char('\n') + job.state.message())
        : done && !job.detail.isEmpty() ? Texts::wrappedToolTip(job.name + QLatin1Char('\n') + job.detail)
                                        : Texts::plainToolTip(job.name);
    QToolTip::showText(event->globalPos(), tip, view);
    // Returns true in every case, so the base implementation's tooltip handling is never reached.
    return true;
}
