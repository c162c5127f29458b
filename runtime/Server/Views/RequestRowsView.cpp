/*
 * Paints a list of requests as rows of equal height, without a widget for each. setRows swaps in
 * the list and the moment the ages are counted from, and the size hint grows with the number of
 * rows, so a scroll area can move over the whole list. A paint event turns the exposed rectangle
 * into a range of positions and paints only those rows. The size hint and the painting both rely
 * on rowHeight and have to agree, or rows would be cut off.
 */
#include "Server/Views/RequestRowsView.h"

#include "Server/ServerStatusFigures.h"
#include "Server/Views/StatusViewKit.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace brevastol {

namespace {

using Style = LookFont::TextStyle;
namespace Figures = ServerStatusFigures;

constexpr double sidePadding = 16;
constexpr double itemSpacing = 10;
constexpr double listPadding = 4;

} // namespace

RequestRowsView::RequestRowsView(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void RequestRowsView::setRows(const QList<Row> &rows, const QDateTime &now)
{
    const bool heightChanges = rows.size() != m_rows.size();
    m_rows = rows;
    m_now = now;
    // The height depends on the number of rows alone, so the layout is asked again only when that
    // changes. The repaint below is needed either way, because the ages move on with the new time.
    if (heightChanges)
        updateGeometry();
    update();
}

double RequestRowsView::rowHeight() const
{
    const double verticalPadding = m_kind == Kind::activity ? 4 : 5;
    const double badge = QFontMetricsF(StatusViewKit::font(Style::caption2)).height() + 4;
    const double text = QFontMetricsF(StatusViewKit::font(Style::callout)).height();
    // With a badge of 17 and text of 16 the taller one counts: 17 + 8 gives 25 in the activity
    // pane, 17 + 10 gives 27 for a client.
    return std::ceil(std::max(badge, text) + 2 * verticalPadding);
}

QSize RequestRowsView::sizeHint() const
{
    return QSize(420, int(std::ceil(2 * listPadding + rowHeight() * double(m_rows.size()))));
}

QSize RequestRowsView::minimumSizeHint() const
{
    return QSize(300, sizeHint().height());
}

void RequestRowsView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const double height = rowHeight();
    // Rows start below the list padding, so it comes off first. With rows of 24 and an exposed
    // strip from 100 to 199, 96 / 24 gives row 4 and 195 / 24 gives row 8. An empty list makes the
    // last position -1 and nothing is painted.
    const double top = double(event->rect().top()) - listPadding;
    const double bottom = double(event->rect().bottom()) - listPadding;
    const auto first = qsizetype(std::max(0.0, std::floor(top / height)));
    const auto last = std::min(m_rows.size() - 1, qsizetype(std::floor(bottom / height)));
    for (qsizetype position = first; position <= last; ++position)
        paintRow(painter, position, QRectF(0, listPadding + double(position) * height, width(), height));
}

void RequestRowsView::paintRow(QPainter &painter, qsizetype position, const QRectF &rect)
{
    const Row &row = m_rows[position];
    const LookColors colors = StatusViewKit::colors(this);
    if (position % 2 == 1) {
        QColor stripe = colors.quaternaryLabel;
        stripe.setAlphaF(stripe.alphaF() * 0.25f);
        painter.fillRect(rect, stripe);
    }
    QRectF line = rect.adjusted(sidePadding, 0, -sidePadding, 0);

    // The time badge, the newest one tinted.
    const double badgeFrame = m_kind == Kind::activity ? 52 : 64;
    QColor badgeFill = colors.quaternaryLabel;
    badgeFill.setAlphaF(badgeFill.alphaF() * 0.6f);
    StatusViewKit::paintBadge(painter, QRectF(line.left(), line.top(), badgeFrame, line.height()),
                              Figures::ago(row.at, m_now), StatusViewKit::font(Style::caption2),
                              position == 0 ? QColor(Qt::white) : colors.secondaryLabel,
                              position == 0 ? StatusViewKit::tint() : badgeFill);
    line.setLeft(line.left() + badgeFrame + itemSpacing);

    // The two figures at the right edge.
    const QFont caption = StatusViewKit::font(Style::caption);
    painter.setFont(caption);
    const QRectF milliseconds(line.right() - 64, line.top(), 64, line.height());
    const bool slow = m_kind == Kind::activity && Figures::isSlow(row.milliseconds);
    painter.setPen(slow ? StatusViewKit::orange(colors) : colors.secondaryLabel);
    painter.drawText(milliseconds, Qt::AlignRight | Qt::AlignVCenter, Figures::millisecondsText(row.milliseconds));
    const QRectF bytes(milliseconds.left() - itemSpacing - 70, line.top(), 70, line.height());
    painter.setPen(colors.tertiaryLabel);
    painter.drawText(bytes, Qt::AlignRight | Qt::AlignVCenter, Figures::byteCountText(row.bytes));
    line.setRight(bytes.left() - std::max(8.0, itemSpacing));

    if (m_kind == Kind::activity) {
        const QFont callout = StatusViewKit::font(Style::callout);
        painter.setFont(callout);
        painter.setPen(colors.label);
        const QRectF name(line.left(), line.top(), std::min(150.0, line.width()), line.height());
        painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(callout).elidedText(row.name, Qt::ElideRight, name.width()));
        line.setLeft(name.right() + itemSpacing);
    }
    const QFont command = StatusViewKit::monospaced(Style::callout);
    painter.setFont(command);
    painter.setPen(m_kind == Kind::activity ? colors.secondaryLabel : colors.label);
    // The command gets what is left, which can be less than nothing: 300 wide in the activity
    // pane, the name ends at 130 and the command would start at 140, hence the floor of zero.
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(command).elidedText(row.command, Qt::ElideRight, std::max(0.0, line.width())));
}

} // namespace brevastol

#include "moc_RequestRowsView.cpp"
